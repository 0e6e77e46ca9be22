// The fast execution loop: many instructions per call, with the registers, PC
// and counters in locals and one dispatch jump per instruction. It gives exactly
// what the single step gives (CheckPcTraps-style stops, PrefetchInstruction,
// ExecuteInstruction, cycles added), instruction for instruction: the opcodes
// come from the same Execute<op> (uI8080Ops.h), and the locals are written back
// to the globals before anything outside the loop can look at them (a port
// access, a stop action, the end of the run).
//
// A caller describes where to stop with a policy P:
//   static constexpr bool kCountsTime: the cycle count is CycleAccumulator (so a
//     port access sees EmulatedCycles() of its instruction), else a private one;
//   static constexpr bool kAsksStops (optional): RunCycles' policies; while
//     SlowPathWanted is set the single step asks StopBeforeInstruction before
//     every instruction, before IsStop;
//   bool IsStop(uint16_t pc) const: cheap test before every instruction, declared
//     VOK_INLINE (link-time optimisation otherwise leaves it a call in each of
//     the loop's 256 copies of the instruction's end);
//   bool Stop(): called with the machine in the globals when IsStop held; true
//     ends the run before this instruction, false executes the instruction at
//     RgPC (wherever Stop left it) without asking again;
//   static constexpr bool kWaits (optional): the Real machine's RAM wait states
//     are added before every instruction, after its stops (uRamWaits.h);
//   static constexpr bool kWatchesPages (optional): an instruction whose data
//     access reaches a watched page runs through the single step (uWatchPages.h);
//     the policy then offers StopAsked(), its Stop() for when the debugger has
//     been asked already.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "uI8080.h"
#include "uI8080Ops.h"
#include "uRamWaits.h"
#include "uRamWaitsFast.h"
#include "uRunCycles.h"
#include "uWatchPages.h"

#define VOK_LIKELY(x) __builtin_expect(!!(x), 1)
#define VOK_UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace i8080 {

// The loop takes the flag masks as constants; a machine whose masks differ (one
// that was never reset) runs through the single step.
inline bool StandardFlagMasks() {
  return FlagMaskS == 0x80 && FlagMaskZ == 0x40 && FlagMask5 == 0x20 && FlagMaskAc == 0x10 &&
         FlagMask3 == 0x08 && FlagMaskP == 0x04 && FlagMask1 == 0x02 && FlagMaskC == 0x01;
}

// Cycles of the instruction whose bytes are w, as Execute counts them: a
// conditional return or call whose condition holds costs CondTakenExtra more.
// Neither changes F, so the flags after it still tell.
VOK_INLINE int32_t CyclesOf(uint32_t w, int32_t f) {
  const uint32_t op = w & 0xFF;
  int32_t cycles = CycleTable[op];
  if ((op & 0xC7) == 0xC0 || (op & 0xC7) == 0xC4) {
    const int32_t mask = ((op >> 4) & 3) == 0 ? 0x40 : ((op >> 4) & 3) == 1 ? 0x01
                         : ((op >> 4) & 3) == 2 ? 0x04 : 0x80;  // Z, C, P, S
    const bool set = (f & mask) != 0;
    if (set == ((op & 8) != 0)) cycles += CondTakenExtra;
  }
  return cycles;
}

template <class P> constexpr bool CountsWaits() {
  if constexpr (requires { P::kWaits; }) return P::kWaits;
  else return false;
}

template <class P> constexpr bool WatchesPages() {
  if constexpr (requires { P::kWatchesPages; }) return P::kWatchesPages;
  else return false;
}

// The interpreter state in locals. `Video` is the memory map the loop runs in;
// a change of map ends the loop (see Run below). B..L are held as three pairs,
// and the budget and the instruction count share one value (`meter`), so that
// the registers, the counters and the two table bases fit the host's
// registers. `cycles` is only the executing instruction's count: InstrCycles is
// taken from the last instruction's bytes when the globals are written
// (CyclesOf).
template <bool Video, class P>
struct FastState {
  static constexpr bool kPairs = true;
  int32_t A, F, SP;
  uint32_t BC, DE, HL;
  uint16_t PC;
  uint32_t w;  // OpCode, OpByte2, OpByte3 in bits 0..23
  int32_t cycles;
  // (budget - acc - 1) * 2^kCountBits + instructions run since Load: negative
  // once the budget is used, and one subtraction per instruction keeps both.
  // The run's budget is cut into pieces of at most kMaxBudget cycles, so the
  // count stays below 2^kCountBits (every instruction takes 4 cycles or more).
  int64_t meter;
  int32_t budget;
  uint64_t countAtLoad;   // InstrCounter when the globals were read
  int32_t cyclesAtLoad;   // InstrCycles then: kept when nothing ran since
  int32_t* accHome;
  int32_t waitTenths;  // RamWaitTenthsCarried, when the policy counts waits

  static constexpr int kCountBits = 24;
  static constexpr int64_t kCountMask = (int64_t{1} << kCountBits) - 1;

  VOK_INLINE uint64_t Count() const { return static_cast<uint64_t>(meter & kCountMask); }
  VOK_INLINE int64_t Left() const { return (meter >> kCountBits) + 1; }
  VOK_INLINE int32_t Acc() const { return static_cast<int32_t>(budget - Left()); }
  // One executed instruction of `spent` cycles.
  VOK_INLINE void Spend(int32_t spent) { meter -= (static_cast<int64_t>(spent) << kCountBits) - 1; }
  VOK_INLINE bool BudgetUsed() const { return meter < 0; }
  // Cycles that are no instruction's: the RAM's wait states before one.
  VOK_INLINE void SpendWaits(int32_t waits) { meter -= static_cast<int64_t>(waits) << kCountBits; }

  VOK_INLINE void Load() {
    A = RgA; F = RgF; SP = RgSP;
    BC = static_cast<uint32_t>(RgB << 8 | RgC);
    DE = static_cast<uint32_t>(RgD << 8 | RgE);
    HL = static_cast<uint32_t>(RgH << 8 | RgL);
    PC = RgPC;
    w = static_cast<uint32_t>(OpCode | (OpByte2 << 8) | (OpByte3 << 16));
    cyclesAtLoad = InstrCycles;
    // Anything outside the loop may have written the first bytes.
    if constexpr (!Video) std::memcpy(MainMemoryStore.WrapCopy, MainMemory, 3);
    countAtLoad = InstrCounter;
    if constexpr (CountsWaits<P>()) waitTenths = RamWaitTenthsCarried;
    meter = (static_cast<int64_t>(budget) - *accHome - 1) * (int64_t{1} << kCountBits);
  }
  VOK_INLINE void Store() const {
    RgA = A; RgF = F; RgSP = SP;
    RgB = static_cast<int32_t>(BC >> 8); RgC = static_cast<int32_t>(BC & 0xFF);
    RgD = static_cast<int32_t>(DE >> 8); RgE = static_cast<int32_t>(DE & 0xFF);
    RgH = static_cast<int32_t>(HL >> 8); RgL = static_cast<int32_t>(HL & 0xFF);
    RgPC = PC;
    OpCode = static_cast<uint8_t>(w);
    OpByte2 = static_cast<uint8_t>(w >> 8);
    OpByte3 = static_cast<uint8_t>(w >> 16);
    InstrCycles = Count() != 0 ? CyclesOf(w, F) : cyclesAtLoad;
    InstrCounter = countAtLoad + Count();
    *accHome = Acc();
    if constexpr (CountsWaits<P>()) RamWaitTenthsCarried = waitTenths;
  }

  VOK_INLINE uint8_t B2() const { return static_cast<uint8_t>(w >> 8); }
  VOK_INLINE uint8_t B3() const { return static_cast<uint8_t>(w >> 16); }
  VOK_INLINE uint16_t Word() const { return static_cast<uint16_t>(w >> 8); }

  // The memory map rules of ReadMemory/WriteMemory with the map known.
  static VOK_INLINE uint8_t Read(uint16_t a) {
    if constexpr (!Video) {
      return MainMemory[a];
    } else {
      if (a >= 0x8000) return MainMemory[a];
      if (a < 0x4000) return 0;
      return VideoMemory[a - 0x4000];
    }
  }
  static VOK_INLINE void Write(uint16_t a, uint8_t v) {
    if constexpr (!Video) {
      if (VOK_LIKELY(a < RomBase)) {
        MainMemory[a] = v;
        if (VOK_UNLIKELY(a < 3)) MainMemoryStore.WrapCopy[a] = v;
      }
    } else {
      if (a >= RomBase) return;
      if (a >= 0x8000) MainMemory[a] = v;
      else if (a >= 0x4000) VideoMemory[a - 0x4000] = v;
    }
  }

  // Port functions see memory, the ports, the key matrix and EmulatedCycles() as of
  // the start of this instruction, and change only the ports and state of their
  // own (uRunCycles.h): the cycle count is all there is to write.
  VOK_INLINE void BeforePort() const {
    if constexpr (P::kCountsTime) *accHome = Acc();
  }
  VOK_INLINE uint8_t In(uint8_t p) {
    BeforePort();
    return ReadPortAt(p, PC);
  }
  VOK_INLINE void Out(uint8_t p, uint8_t v) {
    BeforePort();
    WritePort(p, v);
  }

  static constexpr uint8_t MaskS() { return 0x80; }
  static constexpr uint8_t MaskZ() { return 0x40; }
  static constexpr uint8_t MaskAc() { return 0x10; }
  static constexpr uint8_t MaskP() { return 0x04; }
  static constexpr uint8_t MaskC() { return 0x01; }

  // PrefetchInstruction: one 32-bit load when all three bytes lie in main memory,
  // which without the video memory they always do (MainMemoryBlock::WrapCopy).
  VOK_INLINE void Fetch() {
    const bool plain = Video ? static_cast<uint16_t>(PC - 0x8000) <= 0x7FFC : true;
    if (VOK_LIKELY(plain)) {
      std::memcpy(&w, reinterpret_cast<const uint8_t*>(&MainMemoryStore) + PC, 4);
      if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
    } else {
      w = static_cast<uint32_t>(Read(PC) | (Read(static_cast<uint16_t>(PC + 1)) << 8) |
                                (Read(static_cast<uint16_t>(PC + 2)) << 16));
    }
  }
};

// The most cycles one Loop call may be given (see FastState::meter).
constexpr int32_t kMaxLoopBudget = 1 << 25;
constexpr int FewestCycles() {
  int fewest = CycleTable[0];
  for (uint8_t c : CycleTable) fewest = c < fewest ? c : fewest;
  return fewest;
}
static_assert(kMaxLoopBudget / FewestCycles() + 1 < (1 << 24),
              "the loop's instruction count must not overflow");

// Watched: before an instruction whose access reaches a watched page, its stops
// asked; its bytes are in OpCode..OpByte3 (InstrCycles is not the last
// instruction's then: the single step that runs it at once sets both).
enum class LoopEnd { Budget, Stopped, MapChanged, MapChangedBeforeInstruction, Watched };

// Runs in one memory map while *acc < budget. The machine is in the globals on return.
template <bool Video, class P>
__attribute__((noinline)) LoopEnd Loop(P& policy, int32_t* accHome, int32_t budget, bool askFirst) {
  FastState<Video, P> s;
  s.accHome = accHome;
  s.budget = budget;
  s.Load();
  const P key = policy;  // a local copy the compiler can keep in registers
  LoopEnd end;

#define VOK_LABEL_ADDRESS(op) &&op_##op,
  static const void* const dispatch[256] = {VOK_EACH_OPCODE(VOK_LABEL_ADDRESS)};
#undef VOK_LABEL_ADDRESS

  // Before every instruction: the budget, the stops, the prefetch and the jump to
  // the opcode. Each opcode ends with its own copy, so that the processor learns
  // which opcode tends to follow which.
#define VOK_NEXT_INSTRUCTION()                      \
  do {                                              \
    if (VOK_UNLIKELY(s.BudgetUsed())) goto budget_used;  \
    if (VOK_UNLIKELY(key.IsStop(s.PC))) goto stop;  \
    s.Fetch();                                      \
    goto* dispatch[s.w & 0xFF];                     \
  } while (0)

  if (!askFirst) {
    s.Fetch();
    goto* dispatch[s.w & 0xFF];
  }
  VOK_NEXT_INSTRUCTION();

stop:
  s.Store();
  if (policy.Stop()) return LoopEnd::Stopped;
  if (VideoMapped() != Video || SlowPathWanted) return LoopEnd::MapChangedBeforeInstruction;
  s.Load();
  s.Fetch();
  goto* dispatch[s.w & 0xFF];

budget_used:
  end = LoopEnd::Budget;
  goto out;

  // After IN and OUT the map may have changed: the next instruction runs in the other loop.
  // The wait states come before the instruction, so that its port access sees them.
#define VOK_FAST_CASE(op)                                                   \
  op_##op : if constexpr (WatchesPages<P>()) {                              \
    if (VOK_UNLIKELY(TouchesWatchedPage<op>(s))) {                          \
      end = LoopEnd::Watched;                                               \
      goto out;                                                             \
    }                                                                       \
  }                                                                         \
  if constexpr (CountsWaits<P>())                                           \
    s.SpendWaits(RamWaitCyclesOf(RamAccesses<op>(s), s.waitTenths));        \
  Execute<op>(s);                                                           \
  s.Spend(s.cycles);                                                        \
  if constexpr (op == 0xD3 || op == 0xDB) {                                 \
    if (VideoMapped() != Video || SlowPathWanted) {                         \
      end = LoopEnd::MapChanged;                                            \
      goto out;                                                             \
    }                                                                       \
  }                                                                         \
  VOK_NEXT_INSTRUCTION();
  VOK_EACH_OPCODE(VOK_FAST_CASE)
#undef VOK_FAST_CASE
#undef VOK_NEXT_INSTRUCTION

out:
  s.Store();
  return end;
}

template <class P> constexpr bool AsksStops() {
  if constexpr (requires { P::kAsksStops; }) return P::kAsksStops;
  else return false;
}

// The same run through the single step, for a machine the loop does not take.
template <class P>
bool RunSingleSteps(P& policy, int32_t* acc, int32_t budget, bool askFirst) {
  if (!askFirst) {  // the stop has been asked already: this instruction runs
    if constexpr (CountsWaits<P>()) *acc += RamWaitCycles();
    PrefetchInstruction();
    ExecuteInstruction();
    *acc += InstrCycles;
  }
  while (*acc < budget) {
    if constexpr (AsksStops<P>()) {
      if (SlowPathWanted && StopBeforeInstruction && StopBeforeInstruction()) return true;
    }
    if (policy.IsStop(RgPC) && policy.Stop()) return true;
    if constexpr (CountsWaits<P>()) *acc += RamWaitCycles();
    PrefetchInstruction();
    ExecuteInstruction();
    *acc += InstrCycles;
  }
  return false;
}

enum class WatchedEnd { Fast, Stopped, Budget };

// Instructions whose access reaches a watched page, one at a time, as the single
// step that asks before every instruction runs them: the debugger is told before
// each and asked after it. `asked`: the stops of the instruction at RgPC (its
// traps, its breakpoint) have been asked already. Ends before the first
// instruction that follows one with no such access (Fast), the check for the
// last one done.
template <class P>
WatchedEnd RunWatched(P& policy, int32_t* acc, int32_t budget, bool asked) {
  for (;;) {
    if (asked) {
      if (NoteWatchedInstruction) NoteWatchedInstruction();
    } else {
      if (*acc >= budget) {
        WatchCheckOwed = 1;
        return WatchedEnd::Budget;
      }
      WatchCheckOwed = 0;
      if (StopBeforeInstruction && StopBeforeInstruction()) return WatchedEnd::Stopped;
      if (policy.IsStop(RgPC) && policy.StopAsked()) return WatchedEnd::Stopped;
    }
    asked = false;
    if constexpr (CountsWaits<P>()) *acc += RamWaitCycles();
    PrefetchInstruction();
    const bool touches = PrefetchedTouchesWatchedPage();
    ExecuteInstruction();
    *acc += InstrCycles;
    if (!touches) return WatchedEnd::Fast;
    // A trap action or a stop hook may have asked for the single step.
    if (SlowPathWanted) {
      WatchCheckOwed = 1;
      return WatchedEnd::Fast;
    }
  }
}

// Runs instructions while *acc < budget (acc is CycleAccumulator when the policy
// counts time). Returns true when the policy stopped the run.
// The fuzzing build (clang with coverage and sanitizers) takes the single step
// everywhere: instrumenting the loop's one large function costs minutes of
// compile time there, and the results are the same either way.
#ifdef VOKEMU_SINGLE_STEP_ONLY
constexpr bool kSingleStepOnly = true;
#else
constexpr bool kSingleStepOnly = false;
#endif

template <class P>
bool Run(P& policy, int32_t budget, int32_t* privateAcc = nullptr) {
  int32_t* acc = P::kCountsTime ? &CycleAccumulator : privateAcc;
  bool askFirst = true;
  if constexpr (kSingleStepOnly) {
    WatchCheckOwed = 0;  // the single step asks before every instruction anyway
    return RunSingleSteps(policy, acc, budget, askFirst);
  } else {
    for (;;) {
      if (SlowPathWanted || !StandardFlagMasks()) {
        WatchCheckOwed = 0;
        return RunSingleSteps(policy, acc, budget, askFirst);
      }
      if constexpr (WatchesPages<P>()) {
        if (WatchCheckOwed && askFirst) {  // the last run ended after a watched access
          switch (RunWatched(policy, acc, budget, false)) {
            case WatchedEnd::Stopped: return true;
            case WatchedEnd::Budget: return false;
            case WatchedEnd::Fast: continue;
          }
        }
      }
      // The loop's instruction count has room for one piece of the budget.
      const int32_t piece =
          int64_t{budget} - *acc > kMaxLoopBudget ? *acc + kMaxLoopBudget : budget;
      const LoopEnd end = VideoMapped() ? Loop<true>(policy, acc, piece, askFirst)
                                        : Loop<false>(policy, acc, piece, askFirst);
      switch (end) {
        case LoopEnd::Budget:
          if (*acc >= budget) return false;
          askFirst = true;
          break;
        case LoopEnd::Stopped: return true;
        case LoopEnd::MapChanged: askFirst = true; break;
        case LoopEnd::MapChangedBeforeInstruction: askFirst = false; break;
        case LoopEnd::Watched:
          if constexpr (WatchesPages<P>()) {
            askFirst = true;
            switch (RunWatched(policy, acc, budget, true)) {
              case WatchedEnd::Stopped: return true;
              case WatchedEnd::Budget: return false;
              case WatchedEnd::Fast: break;
            }
            if (*acc >= budget) return false;
          }
          break;
      }
    }
  }
}

}  // namespace i8080
