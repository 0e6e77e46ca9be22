/*
 * Runs a KolibriOS program image inside a Unicorn x86 machine and answers its int 0x40 system
 * calls from a script instead of a real system. The run loads the image into guest memory and
 * starts it; each call then lands in one handler, which reads the registers, records what the
 * program did in the result and writes the answer back to eax. Time is simulated: the clock moves
 * only when the program sleeps, waits or asks for it. A run ends at the requested pass, at the
 * program's exit, on the first error or at the time limit.
 */
#include "KosHarness.h"

#include <unicorn/unicorn.h>

#include <cstring>
#include <deque>

namespace kostest {
namespace {

constexpr uint32_t HeaderSize = 36;

struct Machine {
  uc_engine* uc = nullptr;
  const RunOptions* options = nullptr;
  RunResult* result = nullptr;
  uint32_t memorySize = 0;
  size_t nextEvent = 0;          // index into the script
  uint32_t lastTimeAnswer = 0;   // what the last time query returned
  uint32_t timeQueries = 0;
  std::deque<uint32_t> keys;     // scan codes of delivered key events, not yet read
  std::deque<uint32_t> buttons;  // identifiers of delivered button events
  bool passOpen = false;         // the current pass has had its first check
};

uint32_t Reg(uc_engine* uc, int id) {
  uint32_t v = 0;
  uc_reg_read(uc, id, &v);
  return v;
}
void SetReg(uc_engine* uc, int id, uint32_t v) { uc_reg_write(uc, id, &v); }

// Keeps the first reason only, so a later failure cannot hide the one that caused it. The emulator
// is asked to stop, but the caller still has to return by itself.
void Fail(Machine& m, const std::string& why) {
  if (m.result->error.empty()) m.result->error = why;
  uc_emu_stop(m.uc);
}

bool ReadGuest(Machine& m, uint32_t address, void* out, size_t size) {
  // Comparing against the remaining space avoids address + size, which could wrap past 32 bits and
  // pass for a small number.
  if (address > m.memorySize || size > m.memorySize - address) return false;
  return uc_mem_read(m.uc, address, out, size) == UC_ERR_OK;
}

// Ends at the zero byte, at 4096 characters or at the edge of guest memory, and returns what was
// read up to there.
std::string ReadString(Machine& m, uint32_t address) {
  std::string s;
  for (uint32_t a = address; s.size() < 4096; ++a) {
    char c = 0;
    if (!ReadGuest(m, a, &c, 1) || c == 0) break;
    s += c;
  }
  return s;
}

// Function 11: begins passes and hands out the script's events.
uint32_t CheckEvent(Machine& m) {
  RunResult& r = *m.result;
  if (!m.passOpen) {
    // Checked before the pass is opened, so stopAtPass = 3 lets passes 0, 1 and 2 finish and stops
    // on the check that would begin the fourth.
    if (r.passes == m.options->stopAtPass) {
      uc_emu_stop(m.uc);
      return 0;
    }
    m.passOpen = true;
    ++r.passes;
    // Taken before the pass draws anything: the difference between neighbouring entries is what
    // one pass drew.
    r.pixelsAtPass.push_back(r.imagePixels);
  }
  // Script passes count from 0. Events must be sorted by pass, since the index only moves forward
  // and entries for earlier passes are dropped.
  const int pass = r.passes - 1;
  const auto& script = m.options->script;
  while (m.nextEvent < script.size() && script[m.nextEvent].pass < pass) ++m.nextEvent;
  if (m.nextEvent < script.size() && script[m.nextEvent].pass == pass) {
    const ScriptEvent& e = script[m.nextEvent++];
    // The event number only tells the program that something happened; the code waits here until
    // function 2 or 17 fetches it.
    if (e.event == 2) m.keys.push_back(e.code);
    if (e.event == 3) m.buttons.push_back(e.code);
    return e.event;
  }
  m.passOpen = false;  // the next check begins the next pass
  return 0;
}

// Size and position each pack two 16-bit halves, horizontal in the upper: size 0x00400020 is 64
// wide and 32 high.
void PutImage(Machine& m, uint32_t data, uint32_t size, uint32_t at) {
  RunResult& r = *m.result;
  const uint32_t w = size >> 16, h = size & 0xFFFF, x0 = at >> 16, y0 = at & 0xFFFF;
  if (x0 + w > static_cast<uint32_t>(r.clientWidth) || y0 + h > static_cast<uint32_t>(r.clientHeight)) {
    Fail(m, "image outside the drawing area");
    return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 3);
  if (!ReadGuest(m, data, bytes.data(), bytes.size())) {
    Fail(m, "image data outside memory");
    return;
  }
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // Guest pixels are three bytes, blue first: 11 22 33 (hex) is stored as 0x332211.
      const uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 3];
      r.frame[static_cast<size_t>(y0 + y) * r.clientWidth + x0 + x] =
          static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
  r.imagePixels += static_cast<uint64_t>(w) * h;
}

void SystemCall(uc_engine* uc, uint32_t intno, void* user) {
  Machine& m = *static_cast<Machine*>(user);
  RunResult& r = *m.result;
  if (intno != 0x40) {
    Fail(m, "processor exception " + std::to_string(intno));
    return;
  }
  const uint32_t eax = Reg(uc, UC_X86_REG_EAX), ebx = Reg(uc, UC_X86_REG_EBX),
                 ecx = Reg(uc, UC_X86_REG_ECX), edx = Reg(uc, UC_X86_REG_EDX),
                 edi = Reg(uc, UC_X86_REG_EDI);
  // Calls that set no answer give eax back unchanged.
  uint32_t ret = eax;
  switch (eax) {
    case 0: {  // define the window
      ++r.windows;
      r.windowStyle = edx;
      // The frame is subtracted to get the drawing area: 329 in the low half of ebx gives a width
      // of 320, and 208 in ecx with a skin of 24 gives a height of 180.
      const int width = static_cast<int>(ebx & 0xFFFF) - 9;
      const int height = static_cast<int>(ecx & 0xFFFF) - 4 - static_cast<int>(m.options->skinHeight);
      if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        Fail(m, "window size");
        return;
      }
      // Defining the window again at the same size keeps the picture; a new size starts from
      // black.
      if (width != r.clientWidth || height != r.clientHeight) {
        r.clientWidth = width;
        r.clientHeight = height;
        r.frame.assign(static_cast<size_t>(width) * height, 0);
      }
      if ((edx >> 28) & 1) r.caption = ReadString(m, edi);
      break;
    }
    case 2:  // get key: scan code in ah
      if (m.keys.empty()) {
        ret = 1;
      } else {
        // A scan code of 0x1C is answered as 0x1C00; the zero in al sets it apart from the 1 of an
        // empty buffer.
        ret = (m.keys.front() & 0xFF) << 8;
        m.keys.pop_front();
      }
      break;
    case 4:  // text: bit 31 of ecx says edx is zero-terminated, bits 28..29 the font
      if (!(ecx & 0x80000000u)) {
        Fail(m, "function 4 without the zero-terminated flag: KolibriOS would read the length from esi");
        return;
      }
      if ((ecx >> 28) & 3) {
        Fail(m, "function 4 with another font than the 6 x 9 one the text is centred for");
        return;
      }
      r.texts.push_back({r.passes - 1, ebx >> 16, ebx & 0xFFFF, ecx & 0xFFFFFF, ReadString(m, edx)});
      break;
    case 5:
      r.sleeps.push_back(ebx);
      // Kept in step with sleeps, so entry i is the time the program last saw before sleep i.
      r.timeBeforeSleep.push_back(m.lastTimeAnswer);
      r.clock += ebx;
      break;
    case 7:
      PutImage(m, ebx, ecx, edx);
      break;
    case 11:
      ret = CheckEvent(m);
      break;
    case 12:
      break;
    case 17:
      if (m.buttons.empty()) {
        ret = 1;
      } else {
        ret = m.buttons.front() << 8;
        m.buttons.pop_front();
      }
      break;
    case 23:
      // The wait always runs its full length and reports no event; scripted events come through
      // function 11 only.
      r.waits.push_back(ebx);
      r.clock += ebx;
      ret = 0;
      break;
    case 26:
      if (ebx != 9) {
        Fail(m, "function 26." + std::to_string(ebx));
        return;
      }
      // The answer is taken before the clock advances. From 0 with clockPerQuery 1 and
      // longerEveryThird set, the answers run 0, 1, 2, 4.
      ret = r.clock;
      m.lastTimeAnswer = ret;
      r.clock += m.options->clockPerQuery;
      if (m.options->longerEveryThird && ++m.timeQueries % 3 == 0) ++r.clock;
      break;
    case 48:
      if (ebx != 4) {
        Fail(m, "function 48." + std::to_string(ebx));
        return;
      }
      ret = m.options->skinHeight;
      break;
    case 66:
      if (ebx != 1) {
        Fail(m, "function 66." + std::to_string(ebx));
        return;
      }
      r.keyboardMode = ecx;
      break;
    case 0xFFFFFFFF:
      r.exited = true;
      uc_emu_stop(uc);
      return;
    default:
      Fail(m, "unexpected system function " + std::to_string(static_cast<int32_t>(eax)));
      return;
  }
  SetReg(uc, UC_X86_REG_EAX, ret);
}

}  // namespace

uint32_t Read32(const std::vector<uint8_t>& memory, uint32_t address) {
  uint32_t v = 0;
  if (address + 4 <= memory.size()) std::memcpy(&v, &memory[address], 4);
  return v;
}

RunResult RunKosImage(const std::string& image, const RunOptions& options) {
  RunResult result;
  result.clock = options.startClock;
  if (image.size() < HeaderSize || image.compare(0, 8, "MENUET01") != 0) {
    result.error = "not a KolibriOS program";
    return result;
  }
  std::vector<uint8_t> bytes(image.begin(), image.end());
  const uint32_t entry = Read32(bytes, 12), end = Read32(bytes, 16), memory = Read32(bytes, 20),
                 stack = Read32(bytes, 24);
  if (end > image.size() || memory < end || memory > 64u << 20 || stack > memory || entry >= end) {
    result.error = "header fields";
    return result;
  }
  Machine m;
  m.options = &options;
  m.result = &result;
  // Unicorn maps whole 4 KiB pages, so 0x12345 becomes 0x13000.
  m.memorySize = (memory + 0xFFF) & ~0xFFFu;
  if (uc_open(UC_ARCH_X86, UC_MODE_32, &m.uc) != UC_ERR_OK) {
    result.error = "unicorn";
    return result;
  }
  uc_mem_map(m.uc, 0, m.memorySize, UC_PROT_ALL);
  uc_mem_write(m.uc, 0, bytes.data(), bytes.size());  // the whole file, as KolibriOS reads it
  SetReg(m.uc, UC_X86_REG_ESP, stack);
  uc_hook hook;
  // A begin above the end makes the hook apply at every address. It keeps a pointer to m, which
  // has to live until the engine is closed.
  uc_hook_add(m.uc, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&SystemCall), &m, 1, 0);
  // The timeout is in microseconds, so this allows two minutes.
  const uc_err err = uc_emu_start(m.uc, entry, 0xFFFFFFFF, 120ull * 1000 * 1000, 0);
  if (err != UC_ERR_OK && result.error.empty())
    result.error = std::string("emulation stopped: ") + uc_strerror(err) + " at " +
                   std::to_string(Reg(m.uc, UC_X86_REG_EIP));
  // Unicorn reports a timeout as success, so it is recognised by the run having neither exited nor
  // reached its pass.
  if (!result.exited && result.passes < options.stopAtPass && result.error.empty())
    result.error = "the program stopped early (time limit?)";
  result.memory.resize(m.memorySize);
  uc_mem_read(m.uc, 0, result.memory.data(), result.memory.size());
  uc_close(m.uc);
  return result;
}

}  // namespace kostest
