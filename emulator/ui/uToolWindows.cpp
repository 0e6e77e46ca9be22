#include "uToolWindows.h"

#include <QInputDialog>

#include "uDebugCommands.h"
#include "uFormGenerateToKOS.h"
#include "uMainFormEmu.h"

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

std::optional<uint16_t> AskGoToAddress(QWidget* parent) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, "Go to address", "Address (hexadecimal):",
                                             QLineEdit::Normal, QString(), &ok);
  if (!ok) return std::nullopt;
  const uint address = text.trimmed().toUInt(&ok, 16);
  if (!ok || address > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(address);
}

namespace {
void Call(void (*hook)()) {
  if (hook) WithErrorReport(hook);
}
}  // namespace

extern "C" {

void SetAsmView(uint8_t mode) {
  AsmViewMode = mode;
  Call(ToolWindowHooks.ApplyAsmView);
}

void SetMemoryView(uint8_t mode) {
  MemoryViewMode = mode;
  Call(ToolWindowHooks.ApplyMemoryView);
}

void SetFPSMemoryView(uint8_t fps) {
  MemoryViewFps = fps;
  Call(ToolWindowHooks.ApplyMemoryViewFps);
}

uint8_t GetFPSMemoryView() { return MemoryViewFps; }

void SetRegisterAndFlagsView(uint8_t mode) {
  RegViewMode = mode;
  Call(ToolWindowHooks.ApplyRegisterView);
}

void SetInfo(const char* text) {
  RegViewInfo = text ? std::string(text) : std::string();
  if (RegViewInfo.size() > RegViewInfoMax) RegViewInfo.resize(RegViewInfoMax);
  Call(ToolWindowHooks.ApplyRegViewInfo);
}

void SetFPSregView(uint8_t fps) {
  RegViewFps = fps;
  Call(ToolWindowHooks.ApplyRegViewFps);
}

uint8_t GetFPSregView() { return RegViewFps; }

void RefreshRegView() { Call(ToolWindowHooks.RefreshRegisterValues); }

void mAssembler() { SetAsmView(AsmViewMode ^ 1); }
void mRegistersAndFlags() { SetRegisterAndFlagsView(RegViewMode ^ 1); }
void mMemory() { SetMemoryView(MemoryViewMode ^ 1); }
void mGenerateToKOS() { Call(ToolWindowHooks.GenerateToKOS); }
}
