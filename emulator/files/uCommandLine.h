// Command lines as GNU programs take them (getopt_long): long options with
// "=VALUE" or the next argument, unambiguous abbreviations, short options,
// "--" ending the options, and the other arguments in their order.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

struct CommandOption {
  const char* Long;  // without the leading "--"
  char Short;        // 0: none
  bool HasValue;
  int Id;
};

// Calls onOption for every option in the order given; it may refuse a value by
// returning false with a reason in `error`. The other arguments go to `files`.
// On a usage error returns false with one line in `error`.
bool ParseCommandLine(const std::vector<std::string>& args, std::span<const CommandOption> options,
                      const std::function<bool(int id, const std::string& value, std::string& error)>& onOption,
                      std::vector<std::string>& files, std::string& error);

// The two lines a usage error prints on standard error:
// "PROGRAM: ERROR" and "Try 'PROGRAM --help' for more information."
std::string UsageErrorText(const std::string& program, const std::string& error);

// The exit status of a usage error, as GNU programs have it.
constexpr int UsageErrorStatus = 2;
