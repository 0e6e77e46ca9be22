/*
 * Keeps the view settings of the debugger's tool windows and offers the C functions that change
 * them. A setter asks HostCallAllowed, stores the value and then runs the matching hook through
 * Call. The hooks take no arguments, so a value must be stored before its hook runs. The
 * menu-style toggles go through the same setters and so share this path.
 */
#include "uToolWindows.h"

#include <QInputDialog>

#include "uDebugCommands.h"
#include "uFormGenerateToKOS.h"
#include "uMainFormEmu.h"
#include "core/uHostBoundary.h"
#include "debug/uDebugAddress.h"

uint8_t AsmViewMode = 0;
uint8_t MemoryViewMode = 0;
uint8_t MemoryViewFps = 0;
uint8_t RegViewMode = 0;
uint8_t RegViewFps = 0;
std::string RegViewInfo;

ToolWindowHookTable ToolWindowHooks;

void CreateToolWindows(bool withKosDialog) {
  CreateDebuggerWindows();  // memory, registers, assembler
  if (withKosDialog) CreateFormGenerateToKOS();  // then the KolibriOS dialog, once
}

// Cancelling or entering only blanks returns empty without a word; text that does not resolve
// shows the resolver's reason first and then returns empty too.
std::optional<uint16_t> AskGoToAddress(QWidget* parent) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, TMainFormEmu::tr("Go to address"),
                                             TMainFormEmu::tr("Address (hexadecimal), a label, label+offset or file.asm:line:"),
                                             QLineEdit::Normal, QString(), &ok);
  if (!ok || text.trimmed().isEmpty()) return std::nullopt;
  std::string error;
  const std::optional<uint16_t> address = ResolveDebugAddress(text.toStdString(), error);
  if (!address) ShowUserMessage(QString::fromStdString(error), MessageKind::Warning);
  return address;
}

namespace {
// An empty hook is skipped; the others run inside HostCall under the common name "view".
void Call(void (*hook)()) {
  if (hook) HostCall("view", false, hook);
}
}  // namespace

extern "C" {

void SetAsmView(uint8_t mode) {
  if (!HostCallAllowed("SetAsmView", false)) return;
  AsmViewMode = mode;
  Call(ToolWindowHooks.ApplyAsmView);
}

void SetMemoryView(uint8_t mode) {
  if (!HostCallAllowed("SetMemoryView", false)) return;
  MemoryViewMode = mode;
  Call(ToolWindowHooks.ApplyMemoryView);
}

void SetFPSMemoryView(uint8_t fps) {
  if (!HostCallAllowed("SetFPSMemoryView", false)) return;
  MemoryViewFps = fps;
  Call(ToolWindowHooks.ApplyMemoryViewFps);
}

// A refused call gives 0, which the caller cannot tell from a stored rate of 0.
uint8_t GetFPSMemoryView() {
  if (!HostCallAllowed("GetFPSMemoryView", false)) return 0;
  return MemoryViewFps;
}

void SetRegisterAndFlagsView(uint8_t mode) {
  if (!HostCallAllowed("SetRegisterAndFlagsView", false)) return;
  RegViewMode = mode;
  Call(ToolWindowHooks.ApplyRegisterView);
}

// A null text clears the line. The length is bounded by RegViewInfoMax, so a longer text is cut
// there and needs no terminator within that range.
void SetInfo(const char* text) {
  if (!HostCallAllowed("SetInfo", false)) return;
  // Only the shown part is read: the host's text may be of any length.
  RegViewInfo = text ? std::string(text, ::strnlen(text, RegViewInfoMax)) : std::string();
  Call(ToolWindowHooks.ApplyRegViewInfo);
}

void SetFPSregView(uint8_t fps) {
  if (!HostCallAllowed("SetFPSregView", false)) return;
  RegViewFps = fps;
  Call(ToolWindowHooks.ApplyRegViewFps);
}

uint8_t GetFPSregView() {
  if (!HostCallAllowed("GetFPSregView", false)) return 0;
  return RegViewFps;
}

void RefreshRegView() {
  if (!HostCallAllowed("RefreshRegView", true)) return;
  Call(ToolWindowHooks.RefreshRegisterValues);
}

void mAssembler() {
  if (!HostCallAllowed("mAssembler", true)) return;
  // Flips the lowest bit, so 0 and 1 alternate. Another value stays outside that pair: 2 becomes 3
  // and then 2 again. SetAsmView makes its own check before it stores anything.
  SetAsmView(AsmViewMode ^ 1);
}
void mRegistersAndFlags() {
  if (!HostCallAllowed("mRegistersAndFlags", true)) return;
  SetRegisterAndFlagsView(RegViewMode ^ 1);
}
void mMemory() {
  if (!HostCallAllowed("mMemory", true)) return;
  SetMemoryView(MemoryViewMode ^ 1);
}
void mGenerateToKOS() {
  if (!HostCallAllowed("mGenerateToKOS", true)) return;
  // No value is stored here, so the command does nothing until a hook has been installed.
  Call(ToolWindowHooks.GenerateToKOS);
}
}
