// The state of the assembler, register and memory windows and of the KolibriOS
// dialog, as the exports and the menu set it. The exports store their values
// here even before a window exists; each window, once created, installs its
// hooks and from then on shows what the values say. A hook left empty means
// that window does not exist (yet): the value is stored and nothing opens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vokemu.h"

extern uint8_t AsmViewMode;     // 0 hidden, 1 shown; other values mean neither
extern uint8_t MemoryViewMode;  // 0 hidden, 1 shown
extern uint8_t MemoryViewFps;   // stored and returned only
extern uint8_t RegViewMode;     // 0 hidden, 1 shown
extern uint8_t RegViewFps;      // stored and returned only
extern std::string RegViewInfo; // the register window's bottom line, at most 255 characters

constexpr size_t RegViewInfoMax = 255;

struct ToolWindowHookTable {
  // Called after the mode or rate value above has been stored.
  void (*ApplyAsmView)() = nullptr;
  void (*ApplyMemoryView)() = nullptr;
  void (*ApplyMemoryViewFps)() = nullptr;
  void (*ApplyRegisterView)() = nullptr;
  void (*ApplyRegViewFps)() = nullptr;
  void (*ApplyRegViewInfo)() = nullptr;
  // One recolouring refresh of the register window now.
  void (*RefreshRegisterValues)() = nullptr;
  // The whole "Generate to KOS" command: pause bracket and modal dialog.
  void (*GenerateToKOS)() = nullptr;
};

extern ToolWindowHookTable ToolWindowHooks;

class QWidget;

// Asks for a hexadecimal address; empty when cancelled or not an address.
std::optional<uint16_t> AskGoToAddress(QWidget* parent);

// Creates the tool windows once, after the main window, in the start's order:
// the memory, register and assembler windows, then (stand-alone only) the
// KolibriOS dialog. Each window's constructor installs its hooks.
void CreateToolWindows(bool withKosDialog);
