/*
 * Carries an assembled program's symbols and line ranges to a debugger, either directly as a line
 * map or through a JSON document. AsmDebugInfoText writes the document and ParseAsmDebugInfo reads
 * one back, checking every range itself instead of relying on the writer. Line ranges name their
 * source by index into the file list, so that list's order must be kept throughout.
 */
#include "uAsmDebugInfo.h"
#include "texts/uTextCatalogue.h"

#include <filesystem>
#include <nlohmann/json.hpp>

std::string AsmDebugInfoText(const AsmResult& result, const std::vector<std::string>& files) {
  nlohmann::ordered_json doc;
  doc["format"] = "lvasm-debug";
  doc["version"] = 1;
  doc["files"] = files.empty() ? result.Files : files;
  nlohmann::ordered_json symbols = nlohmann::ordered_json::array();
  for (const AsmSymbol& s : result.Symbols)
    symbols.push_back({{"name", s.Name}, {"address", s.Value & 0xFFFF}, {"label", s.IsAddress}});
  doc["symbols"] = std::move(symbols);
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const AsmLineRange& r : result.Lines)
    lines.push_back({{"address", r.Address}, {"length", r.Length}, {"file", r.File}, {"line", r.Line}});
  doc["lines"] = std::move(lines);
  // A path that is not UTF-8 gets U+FFFD in place of its odd bytes rather
  // than failing the whole file (symbol names are ASCII).
  return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

DebugLineMap AsmDebugLines(const AsmResult& result) {
  DebugLineMap map;
  map.Files = result.Files;
  for (const AsmLineRange& r : result.Lines) {
    // Bytes past 0xFFFF (a header after the program) are no place in memory.
    if (r.Address > 0xFFFF) continue;
    // A range crossing the top of memory is cut there: 5 bytes from FFFEh become 2.
    const uint32_t length = std::min<uint32_t>(r.Length, 0x10000 - r.Address);
    // The length is held in 16 bits, where a full 10000h would turn into 0, so it is capped at
    // FFFFh.
    map.Ranges.push_back({static_cast<uint16_t>(r.Address), static_cast<uint16_t>(std::min<uint32_t>(length, 0xFFFF)),
                          r.File, r.Line});
  }
  return map;
}

bool ParseAsmDebugInfo(const std::string& text, std::vector<DebugSymbol>& symbols, DebugLineMap& lines,
                       std::string& error) {
  // With exceptions turned off, malformed text yields a discarded value, which is tested before
  // anything is looked up in it.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || doc.value("format", std::string()) != "lvasm-debug") {
    error = ::Text(TextId::AsmNotDebugInfo);
    return false;
  }
  try {
    // Everything is collected in locals and moved out at the end, so damaged content leaves the
    // caller's symbols and lines as they were.
    std::vector<DebugSymbol> readSymbols;
    DebugLineMap readLines;
    for (const auto& f : doc.at("files")) readLines.Files.push_back(f.get<std::string>());
    for (const auto& s : doc.at("symbols")) {
      const int64_t a = s.at("address").get<int64_t>();
      if (a < 0 || a > 0xFFFF) throw std::out_of_range("an address past FFFF");
      readSymbols.push_back({s.at("name").get<std::string>(), static_cast<uint16_t>(a)});
    }
    for (const auto& r : doc.at("lines")) {
      const int64_t a = r.at("address").get<int64_t>(), n = r.at("length").get<int64_t>();
      const int64_t file = r.at("file").get<int64_t>(), line = r.at("line").get<int64_t>();
      // The start is checked first, so 10000h - a is at least 1; from FFFEh a length of 2 passes
      // and 3 does not. The file index is checked against the list read above, so "files" has to
      // be read before "lines".
      if (a < 0 || a > 0xFFFF || n < 1 || n > 0x10000 - a || file < 0 ||
          file >= static_cast<int64_t>(readLines.Files.size()) || line < 1 || line > 100000000)
        throw std::out_of_range("a line range out of bounds");
      readLines.Ranges.push_back({static_cast<uint16_t>(a), static_cast<uint16_t>(std::min<int64_t>(n, 0xFFFF)),
                                  static_cast<int>(file), static_cast<int>(line)});
    }
    symbols = std::move(readSymbols);
    lines = std::move(readLines);
    return true;
  } catch (const std::exception& e) {
    error = ::Text(TextId::AsmDebugInfoDamaged, {e.what()});
    return false;
  }
}

std::string DebugInfoPathFor(const std::string& programPath) {
  std::filesystem::path p(programPath);
  // Only the last extension is replaced: "game.v2.lvt" gives "game.v2.debug.json".
  p.replace_extension(".debug.json");
  return p.string();
}
