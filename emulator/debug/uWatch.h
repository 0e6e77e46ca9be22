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
};

enum WatchKind : uint8_t { WatchRead = 1, WatchWrite = 2, WatchReadWrite = 3 };

struct Watchpoint {
  uint16_t start;
  uint32_t length;  // 1..65536, wrapping past 0xFFFF
  uint8_t kind;     // WatchKind
};

constexpr size_t MaxWatchpoints = 16;

// Sets (or replaces) a breakpoint with a condition; false with the reason when
// the condition is not one (nothing changes then).
bool SetBreakpoint(uint16_t address, const std::string& condition, std::string& error);
void RemoveBreakpoint(uint16_t address);
void ClearBreakpointEntries();  // with ClearBreakpoints
void EnableBreakpoint(uint16_t address, bool enabled);
// The breakpoints in address order (also those set by ToggleBreakpoint).
std::vector<BreakpointEntry> BreakpointList();

bool AddWatchpoint(uint16_t start, uint32_t length, uint8_t kind, std::string& error);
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
bool WatchpointsSet();
// Forget the remembered instruction (after a load or a jump by hand).
void ForgetWatchedAccess();
