// Keys pressed by a script at given frames ("space@100+5 left@200+50": the key
// space pressed at frame 100 and held 5 frames), so that a run without a window
// can start and play a game. Keys are named after the host keys of the key
// tables and reach the matrix as those keys do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptedKey {
  uint8_t key;   // host virtual-key code
  long frame;    // pressed before this frame runs
  long hold;     // frames held, at least 1
};

// The largest frame and hold a script may name (more than a year of frames).
constexpr long KeyScriptMaxFrame = 1'000'000'000;

// The host key of a name of the scripts ("space", "left", "a", "7", ...), in
// any case; false for an unknown name.
bool KeyByName(const std::string& name, uint8_t& key);

// Parses the script; on a bad item returns false with a one-line reason.
bool ParseKeyScript(const std::string& text, std::vector<ScriptedKey>& keys, std::string& error);

// Before frame `frame` runs: releases the keys whose hold ends there, then
// presses those that begin there.
void ApplyKeyScript(const std::vector<ScriptedKey>& keys, long frame);
