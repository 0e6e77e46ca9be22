/*
 * Keeps the breakpoints with their conditions and hit counts, and the watchpoints on memory and
 * ports, and writes the reason for a stop to StopReason. Breakpoints live in two places: the
 * BreakpointAt flags, which other code may toggle, and the entries here; Adopt brings the two
 * together before the entries are listed or edited. A watchpoint needs two moments:
 * NoteWatchedAccess records what an instruction will touch, and WatchpointHit checks that record
 * after it ran.
 */
#include "uWatch.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "core/uWatchPages.h"
#include "uAsmListing.h"
#include "uBreakpoints.h"
#include "uDebugAddress.h"
#include "uDebugSymbols.h"
#include "uMemoryAccess.h"

std::string StopReason;

namespace {
// Ordered by address, so BreakpointList comes out sorted. A disabled breakpoint exists only here,
// as its flag is off.
std::map<uint16_t, BreakpointEntry> Entries;
std::vector<Watchpoint> Watches;

// The instruction that is about to run, what it touches and the bytes there before.
struct Pending {
  // Cleared whenever a watchpoint is added or the lists are emptied, so a record made under the
  // old set is not reported.
  bool valid = false;
  uint16_t pc = 0;
  MemoryAccess access;
  uint8_t before[2] = {};
  int port = -1;  // an IN's or OUT's port, -1 for any other instruction
  bool out = false;
  uint8_t value = 0;  // what an OUT writes
};
std::vector<IoWatchpoint> IoWatches;
Pending Last;

bool Watched(const Watchpoint& w, uint16_t address) {
  // The distance is taken in 16 bits, so a range may wrap past FFFF: with start FFF0 and length 20
  // (hex), address 0005 is at distance 15 and is watched.
  return static_cast<uint16_t>(address - w.start) < w.length || w.length >= 0x10000;
}

// The map entry of a breakpoint follows its switch.
void SyncMap(uint16_t address, bool set) {
  // ToggleBreakpoint flips the flag, so it is called only when the flag differs from what is
  // wanted.
  if ((BreakpointAt[address] != 0) != set) ToggleBreakpoint(address);
}

void Adopt() {
  // Breakpoints toggled by F2 or the export come in enabled, without a condition.
  for (int a = 0; a < 65536; ++a) {
    if (BreakpointAt[a] && !Entries.count(static_cast<uint16_t>(a))) {
      Entries[static_cast<uint16_t>(a)] = BreakpointEntry{static_cast<uint16_t>(a)};
    }
  }
  for (auto it = Entries.begin(); it != Entries.end();) {
    // A set flag enables the entry first; then an enabled entry whose flag is clear is dropped.
    // Disabled entries with a clear flag survive both steps.
    if (BreakpointAt[it->first]) it->second.enabled = true;  // set again by F2
    if (it->second.enabled && !BreakpointAt[it->first]) it = Entries.erase(it);  // cleared by F2
    else ++it;
  }
}
}  // namespace

bool SetBreakpoint(uint16_t address, const std::string& condition, std::string& error) {
  StopCondition parsed;
  // Parsed before anything changes, so a bad condition leaves an existing breakpoint as it was.
  if (!ParseStopCondition(condition, parsed, error)) return false;
  Adopt();
  BreakpointEntry entry{address};
  entry.condition = std::move(parsed);
  // Setting a breakpoint again replaces its condition but keeps the count of hits.
  if (auto it = Entries.find(address); it != Entries.end()) entry.hits = it->second.hits;
  // No Adopt may run between this and SyncMap: it would find an enabled entry without its flag and
  // erase it.
  Entries[address] = std::move(entry);
  SyncMap(address, true);
  return true;
}

bool SetBreakpointAt(const std::string& where, const std::string& condition, std::string& error) {
  const std::optional<uint16_t> address = ResolveDebugAddress(where, error);
  if (!address) return false;
  if (!SetBreakpoint(*address, condition, error)) return false;
  // A plain address stays where it is; a label or a line follows its program.
  error.clear();
  if (!IsPlainAddress(where)) Entries[*address].where = where;
  return true;
}

int ReResolveBreakpoints() {
  Adopt();
  // Entries that move are all taken out first and put back in a second pass. If one moves from
  // 0100 to 0103 while that at 0103 moves to 0106, moving them one by one would overwrite the
  // second.
  std::vector<BreakpointEntry> moved;
  for (auto it = Entries.begin(); it != Entries.end();) {
    if (it->second.where.empty()) {
      ++it;
      continue;
    }
    std::string error;
    const std::optional<uint16_t> now = ResolveDebugAddress(it->second.where, error);
    if (now && *now == it->first) {
      // Labels in the condition may have moved too.
      std::string text = it->second.condition.text;
      // If the text no longer parses, the condition keeps its old code.
      ParseStopCondition(text, it->second.condition, error);
      ++it;
      continue;
    }
    moved.push_back(it->second);
    SyncMap(it->first, false);
    it = Entries.erase(it);
  }
  int lost = 0;
  for (BreakpointEntry& e : moved) {
    std::string error;
    const std::optional<uint16_t> now = ResolveDebugAddress(e.where, error);
    if (!now) {
      // A label or line that no longer resolves loses its breakpoint; the caller gets the number
      // of these.
      ++lost;
      continue;
    }
    StopCondition condition;
    if (!ParseStopCondition(e.condition.text, condition, error)) condition = e.condition;
    e.address = *now;
    e.condition = std::move(condition);
    // An entry already at the new address is replaced, and the flag then follows the moved entry's
    // own switch.
    Entries[*now] = e;
    SyncMap(*now, e.enabled);
  }
  return lost;
}

bool IsPlainAddress(const std::string& text) {
  size_t from = 0, to = text.size();
  while (from < to && text[from] == ' ') ++from;
  while (to > from && text[to - 1] == ' ') --to;
  if (to - from > 2 && text[from] == '0' && (text[from + 1] == 'x' || text[from + 1] == 'X')) from += 2;
  else if (to - from > 1 && (text[to - 1] == 'h' || text[to - 1] == 'H')) --to;
  if (to <= from || to - from > 4) return false;
  for (size_t i = from; i < to; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  // A label wins over a number of the same spelling: FACE is plain only while no symbol has that
  // name.
  return !FindDebugSymbol(text.substr(from, to - from));
}

// The BreakpointAt flags are left alone. One still set comes back at the next Adopt as an enabled
// entry without a condition.
void ClearBreakpointEntries() { Entries.clear(); }

void RemoveBreakpoint(uint16_t address) {
  Entries.erase(address);
  SyncMap(address, false);
}

void EnableBreakpoint(uint16_t address, bool enabled) {
  // Needed first, so that a breakpoint known only by its flag has an entry to switch.
  Adopt();
  auto it = Entries.find(address);
  if (it == Entries.end()) return;
  it->second.enabled = enabled;
  SyncMap(address, enabled);
}

std::vector<BreakpointEntry> BreakpointList() {
  Adopt();
  std::vector<BreakpointEntry> list;
  for (const auto& [address, entry] : Entries) list.push_back(entry);
  return list;
}

bool AddWatchpoint(uint16_t start, uint32_t length, uint8_t kind, std::string& error) {
  if (length == 0 || length > 0x10000) {
    error = "the length must be 1 to 65536 bytes";
    return false;
  }
  // The kinds are bits, 1 for read and 2 for write, so 3 matches both tests in WatchpointHit.
  if (kind < WatchRead || kind > WatchReadWrite) {
    error = "the kind must be 1 (read), 2 (write) or 3 (both)";
    return false;
  }
  if (Watches.size() >= MaxWatchpoints) {
    error = "at most 16 watchpoints";
    return false;
  }
  Watches.push_back({start, length, kind});
  MarkWatchedPages(start, length);
  NoteWatchedInstruction = NoteWatchedAccess;
  Last.valid = false;
  RefreshDebugSeam();
  return true;
}

void ClearWatchpoints() {
  Watches.clear();
  ClearWatchedPages();
  Last.valid = false;
  RefreshDebugSeam();
}

const std::vector<Watchpoint>& Watchpoints() { return Watches; }
bool WatchpointsSet() { return !Watches.empty() || !IoWatches.empty(); }
bool IoWatchpointsSet() { return !IoWatches.empty(); }

bool AddIoWatchpoint(uint8_t first, uint8_t last, uint8_t kind, std::string& error) {
  if (last < first) {
    error = "the range of ports ends before it starts";
    return false;
  }
  if (kind < WatchRead || kind > WatchReadWrite) {
    error = "the kind must be 1 (in), 2 (out) or 3 (both)";
    return false;
  }
  if (IoWatches.size() >= MaxWatchpoints) {
    error = "at most 16 I/O watchpoints";
    return false;
  }
  IoWatches.push_back({first, last, kind});
  Last.valid = false;
  RefreshDebugSeam();
  return true;
}

void ClearIoWatchpoints() {
  IoWatches.clear();
  Last.valid = false;
  RefreshDebugSeam();
}

const std::vector<IoWatchpoint>& IoWatchpoints() { return IoWatches; }
void ForgetWatchedAccess() { Last.valid = false; }

// Not a plain query: when it answers true it has counted a hit and rewritten StopReason, so ask
// once per arrival at the address.
bool BreakpointTakes(uint16_t address) {
  auto it = Entries.find(address);
  if (it == Entries.end()) it = Entries.emplace(address, BreakpointEntry{address}).first;  // set by F2
  BreakpointEntry& entry = it->second;
  if (!entry.enabled) return false;
  if (EvaluateStopCondition(entry.condition) == 0) return false;
  ++entry.hits;
  StopReason = "breakpoint " + HexText(address, 4);
  if (const auto place = DebugLabelBefore(address)) {
    StopReason += ' ';
    StopReason += place->Name;
    if (place->Offset) {
      StopReason += '+';
      // The offset gets one, two or four digits: 5 reads +5, 1F reads +1F and 123 reads +0123.
      AppendHex(StopReason, place->Offset, place->Offset > 0xFF ? 4 : place->Offset > 0xF ? 2 : 1);
    }
  }
  if (!entry.condition.Empty()) StopReason += " (" + entry.condition.text + ")";
  return true;
}

// Reports on the instruction that has just run and then notes the one at the new RgPC, so a call
// after each instruction keeps the chain going. Only the first match is reported, and memory comes
// before ports.
bool WatchpointHit() {
  bool hit = false;
  if (Last.valid && Last.access.count > 0) {
    const MemoryAccess& m = Last.access;
    for (int i = 0; i < m.count && !hit; ++i) {
      for (const Watchpoint& w : Watches) {
        if (!Watched(w, m.address[i])) continue;
        const uint8_t now = ReadMemory(m.address[i]);
        // The kind of access decides, not a change of value: writing 05 over 05 is a hit too. When
        // an instruction both reads and writes a byte watched for both, it is reported as a write.
        const bool write = m.writes && (w.kind & WatchWrite);
        const bool read = m.reads && (w.kind & WatchRead);
        if (!write && !read) continue;
        StopReason = std::string("watchpoint: ") + (write ? "write " : "read ") + HexText(m.address[i], 4) +
                     " " + HexText(Last.before[i], 2) + "->" + HexText(now, 2) + " at PC " + HexText(Last.pc, 4);
        hit = true;
        break;
      }
    }
  }
  if (!hit && Last.valid && Last.port >= 0) {
    for (const IoWatchpoint& w : IoWatches) {
      if (Last.port < w.first || Last.port > w.last || !(w.kind & (Last.out ? WatchWrite : WatchRead))) continue;
      // The value written, or the value read (in A now).
      const uint8_t value = Last.out ? Last.value : static_cast<uint8_t>(RgA);
      StopReason = std::string("I/O: ") + (Last.out ? "out " : "in ") + HexText(static_cast<unsigned>(Last.port), 2) +
                   (Last.out ? " <- " : " -> ") + HexText(value, 2) + " at PC " + HexText(Last.pc, 4);
      hit = true;
      break;
    }
  }
  NoteWatchedAccess();
  return hit;
}

void NoteWatchedAccess() {
  Last.valid = true;
  Last.pc = RgPC;
  Last.access = InstructionMemoryAccess();
  const uint8_t opcode = ReadMemory(RgPC);
  // D3 is OUT and DB is IN; the port is the instruction's second byte.
  Last.port = opcode == 0xD3 || opcode == 0xDB ? ReadMemory(static_cast<uint16_t>(RgPC + 1)) : -1;
  Last.out = opcode == 0xD3;
  // Taken before the instruction runs, because this is the value an OUT sends.
  Last.value = static_cast<uint8_t>(RgA);
  // The old bytes must be read now, as the instruction may overwrite them; the report shows them
  // before the arrow.
  for (int i = 0; i < Last.access.count; ++i) Last.before[i] = ReadMemory(Last.access.address[i]);
}
