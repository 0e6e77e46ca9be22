/*
 * Turns an argument list into option callbacks and a list of remaining arguments by driving
 * getopt_long over a private argv. The option table is translated into getopt's long and short
 * forms, and each answer is mapped back to its table row, whose Id goes to the callback. Callbacks
 * run while parsing is under way, so a later error does not undo earlier ones. getopt_long keeps
 * its position in globals, so two parses must not overlap, not even from within a callback.
 */
#include "uCommandLine.h"

#include <getopt.h>

#include <cstring>

#include "texts/uTextCatalogue.h"

bool ParseCommandLine(const std::vector<std::string>& args, std::span<const CommandOption> options,
                      const std::function<bool(int id, const std::string& value, std::string& error)>& onOption,
                      std::vector<std::string>& files, std::string& error) {
  files.clear();
  error.clear();
  // getopt_long permutes and may keep pointers into argv: it gets copies.
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.emplace_back("program");
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings' own buffers, so storage must not grow or change from
  // here on.
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Long options answer with their index + 256, short ones with their letter.
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // a missing value is told apart from an unknown option
  for (size_t i = 0; i < options.size(); ++i) {
    longOptions.push_back({options[i].Long, options[i].HasValue ? required_argument : no_argument,
                           nullptr, static_cast<int>(256 + i)});
    if (options[i].Short) {
      shortOptions += options[i].Short;
      if (options[i].HasValue) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});
  auto findShort = [&](int c) -> const CommandOption* {
    for (const CommandOption& o : options)
      if (o.Short && o.Short == c) return &o;
    return nullptr;
  };

  const int argc = static_cast<int>(storage.size());
  optind = 0;  // glibc: start afresh, also after an earlier parse
  opterr = 0;
  for (;;) {
    const int c = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (c == -1) break;
    if (c == '?' || c == ':') {
      // optopt tells the cases apart: 0 an unknown long option, a long
      // option's code (256 and up), or the letter of a short one.
      const std::string longName = optopt >= 256 ? std::string("--") + options[optopt - 256].Long : "";
      if (c == ':') {
        error = optopt >= 256 ? Text(TextId::OptionNeedsValue, {longName})
                              : Text(TextId::OptionLetterNeedsValue, {std::string(1, char(optopt))});
      } else if (optopt >= 256) {
        error = Text(TextId::OptionTakesNoValue, {longName});
      } else if (optopt == 0) {
        // optind has already moved past the rejected argument, so the one before it is named,
        // without its "=VALUE".
        std::string name = optind >= 1 && optind - 1 < argc ? argv[optind - 1] : "";
        if (const size_t eq = name.find('='); eq != std::string::npos) name.resize(eq);
        size_t matches = 0;
        // Unknown and ambiguous names both arrive with optopt 0; counting prefix matches separates
        // them. With "verbose" and "version" in the table, "--ver" gives 2 and is ambiguous,
        // "--vex" gives 0.
        for (const CommandOption& o : options)
          if (name.size() > 2 && std::strncmp(o.Long, name.c_str() + 2, name.size() - 2) == 0) ++matches;
        error = Text(matches > 1 ? TextId::OptionAmbiguous : TextId::OptionUnknown, {name});
      } else {
        error = Text(TextId::OptionLetterUnknown, {std::string(1, char(optopt))});
      }
      return false;
    }
    const CommandOption* o = c >= 256 ? &options[c - 256] : findShort(c);
    if (!o) {
      error = Text(TextId::OptionLetterUnknown, {std::string(1, char(c))});
      return false;
    }
    if (!onOption(o->Id, o->HasValue && optarg ? std::string(optarg) : std::string(), error)) return false;
  }
  // getopt_long has moved the other arguments behind the options by now: "a -v b" leaves a and b,
  // if -v takes no value. After an error files stays empty.
  for (int i = optind; i < argc; ++i) files.emplace_back(argv[i]);
  return true;
}

std::string UsageErrorText(const std::string& program, const std::string& error) {
  return program + ": " + error + "\n" + Text(TextId::UsageHint, {program}) + "\n";
}
