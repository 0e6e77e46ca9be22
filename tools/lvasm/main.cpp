// lvasm: the 8080 assembler of the PK-01 Lvov workbench.
//   lvasm [-o OUT.bin] SOURCE.asm          the binary, as TASM -b writes it
//   lvasm --lvt OUT.lvt SOURCE.asm         a tape image the emulator loads,
//                                          with OUT.debug.json beside it
// Messages go to standard error as FILE:LINE: ...; any error exits with 1 and
// writes nothing; a wrong command line exits with 2.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/IoError.h"
#include "files/uCommandLine.h"
#include "io/uFileIo.h"
#include "uAsmDebugInfo.h"
#include "uAsmExpression.h"
#include "uAsmOutput.h"
#include "uAssembler.h"
#include "texts/uTextCatalogue.h"

namespace {

const char Usage[] =
    "Usage: lvasm [options] SOURCE.asm\n"
    "Assembles 8080 source in the TASM dialect (the tape listers' output included)\n"
    "for the PK-01 Lvov.\n"
    "\n"
    "  -o, --output OUT      write the binary, as TASM -b does (default: SOURCE.bin)\n"
    "      --lvt OUT.lvt     write a tape image instead (the listers' header at the\n"
    "                        end of the source is taken as the image's header)\n"
    "      --name NAME       tape name (default: the source's file name), up to 6\n"
    "                        characters\n"
    "      --run ADDR        run address, a number or a label (default: .end LABEL,\n"
    "                        else the start of the code)\n"
    "  -l, --listing FILE    write a listing: line, address, bytes, source\n"
    "  -s, --symbols FILE    write the symbols, one \"NAME ADDR\" a line\n"
    "  -g, --debug-info FILE write the debug information (labels and the source line\n"
    "                        of every byte, JSON); with --lvt it is written beside\n"
    "                        the image as NAME.debug.json unless given\n"
    "      --no-debug-info   write none beside the image\n"
    "  -D, --define NAME[=VALUE]  #define NAME VALUE (1 without a value) before the\n"
    "                        source\n"
    "  -I, --include-dir DIR look for #include and INCBIN files in DIR too (after\n"
    "                        the folder of the file that names them); repeatable\n"
    "      --tasm-precedence binary operators left to right, as TASM does\n"
    "                        (default: the precedence of C)\n"
    "  -h, --help            show this text and exit\n"
    "  -V, --version         show the version and exit\n"
    "Exit status: 0 done, 1 errors in the source or a file that cannot be read or\n"
    "written (nothing is written then), 2 a wrong command line.\n";

// Gives back the exit status so that a failing step can report and leave main in one return
// statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "lvasm: %s\n", message.c_str());
  return 1;
}

int UsageError(const std::string& message) {
  std::fputs(UsageErrorText("lvasm", message).c_str(), stderr);
  return UsageErrorStatus;
}

// Each id ties a row of Options to a case in main's take, so a new option needs an entry in all
// three places.
enum OptionId {
  Output, Lvt, Name, Run, Listing, Symbols, DebugInfo, NoDebugInfo, Define, IncludeDir, TasmPrecedence, Help, Version
};
// The columns are the long name, the short letter or 0 for none, whether a value follows, and the
// id handed to take.
constexpr CommandOption Options[] = {
    {"output", 'o', true, Output},         {"lvt", 0, true, Lvt},
    {"name", 0, true, Name},               {"run", 0, true, Run},
    {"listing", 'l', true, Listing},       {"symbols", 's', true, Symbols},
    {"debug-info", 'g', true, DebugInfo},  {"no-debug-info", 0, false, NoDebugInfo},
    {"define", 'D', true, Define},         {"include-dir", 'I', true, IncludeDir},
    {"tasm-precedence", 0, false, TasmPrecedence},
    {"help", 'h', false, Help},            {"version", 'V', false, Version},
};

// The debug information names its sources by absolute path, so a debugger
// started elsewhere finds them.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& files) {
  std::vector<std::string> out;
  for (const std::string& f : files) {
    std::error_code ec;
    // The error_code form does not throw for a path it cannot resolve; that path is then kept as
    // given. Each input yields exactly one output in the same order, because the line ranges refer
    // to files by index. The normalising works on the text alone, so "a/../b" becomes "b" without
    // following links.
    const std::filesystem::path p = std::filesystem::absolute(f, ec);
    out.push_back(ec ? f : p.lexically_normal().string());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  std::string output, lvt, listing, symbols, runText, debugInfo;
  bool help = false, version = false, noDebugInfo = false;
  AsmOptions options;
  AsmTapeRequest tape;
  // Values are only stored here and judged after the whole line is parsed, so the order of options
  // does not matter. A repeated option replaces its earlier value, except that defines and include
  // folders add up.
  auto take = [&](int id, const std::string& value, std::string&) {
    switch (id) {
      case Output: output = value; break;
      case Lvt: lvt = value; break;
      case Name: tape.Name = value; break;
      case Run: runText = value; break;
      case Listing: listing = value; break;
      case Symbols: symbols = value; break;
      case DebugInfo: debugInfo = value; break;
      case NoDebugInfo: noDebugInfo = true; break;
      case Define: {
        const size_t eq = value.find('=');
        // Splits at the first equals sign: "A=5" defines A as 5, "A=B=C" defines A as "B=C", and
        // "A=" gives an empty value. Without a sign, substr with npos takes the whole text as the
        // name and the value becomes 1.
        options.Defines.push_back({value.substr(0, eq), eq == std::string::npos ? std::string("1") : value.substr(eq + 1)});
        break;
      }
      case IncludeDir: options.IncludePaths.push_back(value); break;
      case TasmPrecedence: options.TasmPrecedence = true; break;
      case Help: help = true; break;
      case Version: version = true; break;
    }
    return true;
  };
  std::vector<std::string> files;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), Options, take, files, error))
    return UsageError(error);
  // Help and version are answered before the files are counted, so they work without a source.
  // Help wins when both are given.
  if (help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (version) {
    std::puts("lvasm " VOKEMU_VERSION);
    return 0;
  }
  if (files.size() != 1) return UsageError(Text(files.empty() ? TextId::LvasmNoSource : TextId::LvasmOneSource));
  const std::string sourcePath = files[0];
  tape.SourcePath = sourcePath;
  // The default binary applies only when neither output is named; with --lvt alone no binary is
  // written.
  if (output.empty() && lvt.empty()) {
    output = std::filesystem::path(sourcePath).replace_extension(".bin").string();
    // A source that already ends in .bin would otherwise be replaced by its own output.
    if (output == sourcePath) return Fail(Text(TextId::LvasmNameOutput, {sourcePath}));
  }
  // The assembler is handed the same reader that loads the main source below.
  options.ReadFile = ReadSourceFile;
  options.Listing = !listing.empty();
  // The switch --no-debug-info only suppresses this default path; a path given with --debug-info
  // is still written.
  if (debugInfo.empty() && !lvt.empty() && !noDebugInfo) debugInfo = DebugInfoPathFor(lvt);

  try {
    std::string source;
    if (!ReadSourceFile(sourcePath, source, error)) return Fail(sourcePath + ": " + error);
    AsmResult result = Assemble(sourcePath, source, options);
    // Messages are printed before the result is tested, so those of a successful run are seen too.
    for (const AsmMessage& m : result.Messages) std::fprintf(stderr, "%s\n", m.Format().c_str());
    if (!result.Ok()) return 1;

    // The run address can name a label, so it can be evaluated only after assembly has given the
    // symbols their values.
    if (!runText.empty()) {
      AsmExpressionContext context;
      // Names must match in exact spelling. An empty answer does not throw: it makes the value
      // unknown, and the test below reports the name.
      context.Lookup = [&](const std::string& name) -> std::optional<int64_t> {
        for (const AsmSymbol& s : result.Symbols)
          if (s.Name == name) return s.Value;
        return std::nullopt;
      };
      try {
        const AsmValue v = EvaluateExpression(runText, context);
        if (!v.Known) return Fail(Text(TextId::LvasmRunUndefined, {v.FirstUnknown}));
        // The range is tested before the cast, which would otherwise silently turn 18000h into
        // 8000h.
        if (v.Value < 0 || v.Value > 0xFFFF) return Fail(Text(TextId::LvasmRunOutOfRange));
        tape.Run = static_cast<uint16_t>(v.Value);
      } catch (const AsmFault& f) {
        // A malformed expression throws AsmFault, which has to be caught here because the outer
        // handler takes only IoError.
        return Fail("--run: " + f.Text);
      }
    }
    // Everything is built before anything is written.
    std::vector<uint8_t> image;
    if (!lvt.empty()) {
      // The image is built before the first ReplaceFile, so a tape that cannot be made leaves the
      // existing outputs alone.
      const auto built = AsmTapeImage(result, tape, error);
      if (!built) return Fail(sourcePath + ": " + error);
      image = *built;
    }
    if (!output.empty()) ReplaceFile(output, result.Bytes.data(), result.Bytes.size());
    if (!lvt.empty()) ReplaceFile(lvt, image.data(), image.size());
    if (!listing.empty()) ReplaceFile(listing, result.Listing.data(), result.Listing.size());
    if (!symbols.empty()) {
      std::vector<DebugSymbol> byAddress = AsmDebugSymbols(result);
      // The stable sort keeps symbols that share an address in the order AsmDebugSymbols gave
      // them.
      std::stable_sort(byAddress.begin(), byAddress.end(),
                       [](const DebugSymbol& a, const DebugSymbol& b) { return a.Address < b.Address; });
      const std::string text = DebugSymbolFileText(byAddress);
      ReplaceFile(symbols, text.data(), text.size());
    }
    if (!debugInfo.empty()) {
      // The absolute paths take the place of result.Files one for one, so the file indices of the
      // line ranges stay valid.
      const std::string text = AsmDebugInfoText(result, AbsolutePaths(result.Files));
      ReplaceFile(debugInfo, text.data(), text.size());
    }
    return 0;
  } catch (const IoError& e) {
    // An IoError thrown while reading, assembling or writing ends here as a message and status 1.
    return Fail(e.what());
  }
}
