// What the debugger keeps beside the breakpoint map: each breakpoint's
// condition, switch and hit count, the memory watchpoints, and why the machine
// stopped last. Breakpoints stay in BreakpointAt (uBreakpoints); a disabled one
// is kept here with its map entry cleared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uStopCondition.h"

struct BreakpointEntry {
  explicit BreakpointEntry(uint16_t at = 0) : address(at) {}
  uint16_t address;
  bool enabled = true;
  uint32_t hits = 0;
  StopCondition condition;
  // What the user named it by when that was a label or a source line
  // ("Draw+2", "game.asm:40"): it is found there again after a rebuild.
  std::string where;
};

enum WatchKind : uint8_t { WatchRead = 1, WatchWrite = 2, WatchReadWrite = 3 };

struct Watchpoint {
  uint16_t start;
  uint32_t length;  // 1..65536, wrapping past 0xFFFF
  uint8_t kind;     // WatchKind
};

constexpr size_t MaxWatchpoints = 16;

// IN and OUT on a port or a range of them: WatchRead is IN, WatchWrite OUT.
struct IoWatchpoint {
  uint8_t first, last;
  uint8_t kind;
};

// Sets (or replaces) a breakpoint with a condition; false with the reason when
// the condition is not one (nothing changes then).
bool SetBreakpoint(uint16_t address, const std::string& condition, std::string& error);
// The same at an address field's text (uDebugAddress.h): a label or a line is
// kept with the breakpoint.
bool SetBreakpointAt(const std::string& where, const std::string& condition, std::string& error);
// After the program was rebuilt: every breakpoint set by label or line moves
// to where that names now (its condition's labels too). Returns how many
// could not be placed (their name is gone); they are dropped.
int ReResolveBreakpoints();
// "8000", "0x8000", "8000h" that names no label.
bool IsPlainAddress(const std::string& text);
void RemoveBreakpoint(uint16_t address);
void ClearBreakpointEntries();  // with ClearBreakpoints
void EnableBreakpoint(uint16_t address, bool enabled);
// The breakpoints in address order (also those set by ToggleBreakpoint).
std::vector<BreakpointEntry> BreakpointList();

bool AddWatchpoint(uint16_t start, uint32_t length, uint8_t kind, std::string& error);
// Stops after an IN (kind 1), an OUT (2) or either (3) on a port first..last;
// the stop reason gives the value: "I/O: out C2 <- FD at PC 8014". At most 16.
bool AddIoWatchpoint(uint8_t first, uint8_t last, uint8_t kind, std::string& error);
void ClearIoWatchpoints();
const std::vector<IoWatchpoint>& IoWatchpoints();
void ClearWatchpoints();
const std::vector<Watchpoint>& Watchpoints();

// Why the machine stopped last: "" none yet, else e.g. "breakpoint C000",
// "watchpoint: write 9000 00->FF at PC 0105".
extern std::string StopReason;

// Asked by the stop check: a breakpoint at `address` counts (enabled, its
// condition holds); a hit is counted then.
bool BreakpointTakes(uint16_t address);
// Asked before every instruction while watchpoints exist: true when the
// instruction that ran since the last call touched a watched byte as watched
// (StopReason then names it). Remembers what the instruction at RgPC will touch.
bool WatchpointHit();
// Only the remembering half: before an instruction the run loop sends through
// the single step because it touches a watched page (core/uWatchPages.h).
void NoteWatchedAccess();
bool WatchpointsSet();
// I/O watchpoints need every instruction looked at; memory ones do not.
bool IoWatchpointsSet();
// Forget the remembered instruction (after a load or a jump by hand).
void ForgetWatchedAccess();
