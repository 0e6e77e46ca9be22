// Runs a KolibriOS program image under an x86 processor emulator (unicorn),
// loaded at address 0 as KolibriOS loads it, and answers the system calls it
// makes from a script: window, events, keys, time, sleep, drawing, exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kostest {

// One event the script delivers at the start of a pass of the program's loop.
// A pass begins with the program's first "check for event" call after the
// previous pass; pass 0 begins with the first call.
struct ScriptEvent {
  int pass;
  uint32_t event;        // 1 redraw, 2 key, 3 button
  uint32_t code = 0;     // key: the scan code; button: the button's identifier
};

struct DrawnText {
  int pass;
  uint32_t x, y, colour;  // colour without the flag bits
  std::string text;
};

struct RunResult {
  std::string error;          // empty when the run ended as the script asked
  bool exited = false;        // the program ended itself (function -1)
  int passes = 0;             // passes begun
  std::vector<uint8_t> memory;
  // The window as function 0 defined it last.
  int windows = 0;            // how many times it was defined
  uint32_t windowStyle = 0;
  int clientWidth = 0, clientHeight = 0;
  std::string caption;
  uint32_t keyboardMode = 0;  // set by function 66.1
  std::vector<uint32_t> frame;  // clientWidth x clientHeight pixels, 0x00RRGGBB
  uint64_t imagePixels = 0;     // pixels put by function 7 in all
  std::vector<uint64_t> pixelsAtPass;  // imagePixels as each pass began
  std::vector<DrawnText> texts;
  std::vector<uint32_t> sleeps;  // arguments of function 5, in order
  // The time the program last asked for (function 26.9) before each sleep.
  std::vector<uint32_t> timeBeforeSleep;
  std::vector<uint32_t> waits;   // timeouts of function 23, in order
  uint32_t clock = 0;            // hundredths of a second at the end
};

struct RunOptions {
  int stopAtPass = 1;            // stop when this pass would begin
  std::vector<ScriptEvent> script;
  uint32_t startClock = 1000;    // hundredths since boot at start
  // Added after each time query: the program's own work takes time, so a loop
  // that asks the time sees it pass. With longerEveryThird, every third query
  // adds one hundredth more (a block that took longer), so the answers meet
  // odd and even times alike.
  uint32_t clockPerQuery = 1;
  bool longerEveryThird = true;
  uint32_t skinHeight = 20;
};

RunResult RunKosImage(const std::string& image, const RunOptions& options);

// Field offsets of the image's state block (addresses once loaded).
uint32_t Read32(const std::vector<uint8_t>& memory, uint32_t address);

}  // namespace kostest
