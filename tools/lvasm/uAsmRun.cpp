/*
 * Assembles a source and hands the program to the loader and its symbols to the debugger, or takes
 * debugger data from a file that already exists. AssembleAndLoad stops at the first stage that
 * fails (reading, assembling, making the tape image, loading) and sets the debugger's labels and
 * lines after the last one. ReadDebugLabels returns the labels to its caller but sets the source
 * lines itself, while LoadDebugInfoBeside sets both.
 */
#include "uAsmRun.h"

#include <filesystem>

#include "files/uLoadFromFile.h"
#include "uAsmDebugInfo.h"
#include "uAsmOutput.h"
#include "uAssembler.h"
#include "texts/uTextCatalogue.h"

AsmRunOutcome AssembleAndLoad(const std::string& sourcePath, const std::vector<std::string>& includePaths) {
  AsmRunOutcome outcome;
  std::string source, error;
  if (!ReadSourceFile(sourcePath, source, error)) {
    outcome.Messages.push_back(sourcePath + ": " + error);
    outcome.Errors = 1;
    return outcome;
  }
  AsmOptions options;
  options.ReadFile = ReadSourceFile;
  options.IncludePaths = includePaths;
  const AsmResult result = Assemble(sourcePath, source, options);
  for (const AsmMessage& m : result.Messages) outcome.Messages.push_back(m.Format());
  outcome.Errors = result.ErrorCount;
  if (!result.Ok()) return outcome;
  AsmTapeRequest request;
  request.SourcePath = sourcePath;
  const auto image = AsmTapeImage(result, request, error);
  if (!image) {
    outcome.Messages.push_back(sourcePath + ": " + error);
    ++outcome.Errors;
    return outcome;
  }
  if (!LoadFromBytes(image->data(), image->size())) {
    outcome.Messages.push_back(sourcePath + ": the assembled program cannot be loaded");
    ++outcome.Errors;
    return outcome;
  }
  // Set after a successful load, so that the debugger does not get the labels of a program that
  // was refused.
  SetDebugSymbols(AsmDebugSymbols(result));
  SetDebugLines(AsmDebugLines(result));
  outcome.Loaded = true;
  return outcome;
}

bool ReadDebugLabels(const std::string& path, std::vector<DebugSymbol>& labels, std::string& error) {
  std::string text;
  if (!ReadSourceFile(path, text, error)) {
    error = path + ": " + error;
    return false;
  }
  int badLine = 0;
  DebugLineMap lines;
  std::string why;
  // The two parsed formats are tried first; a text that is neither is assembled as a source.
  if (ParseAsmDebugInfo(text, labels, lines, why)) {
    SetDebugLines(std::move(lines));
    return true;
  }
  if (ParseDebugSymbolFile(text, labels, badLine)) return true;
  AsmOptions options;
  options.ReadFile = ReadSourceFile;
  const AsmResult result = Assemble(path, text, options);
  if (!result.Ok()) {
    // `error` holds one message: the first that is not a warning.
    for (const AsmMessage& m : result.Messages) {
      if (!m.Warning) {
        error = ::Text(TextId::AsmNeitherSymbolsNorSource, {m.Format()});
        break;
      }
    }
    return false;
  }
  labels = AsmDebugSymbols(result);
  SetDebugLines(AsmDebugLines(result));
  return true;
}

int LoadDebugInfoBeside(const std::string& programPath) {
  namespace fs = std::filesystem;
  // With an error code the file tests return false instead of throwing when a path cannot be
  // examined.
  std::error_code ec;
  const std::string json = DebugInfoPathFor(programPath);
  const std::string sym = fs::path(programPath).replace_extension(".sym").string();
  std::vector<DebugSymbol> labels;
  DebugLineMap lines;
  std::string text, error;
  if (fs::is_regular_file(json, ec) && ReadSourceFile(json, text, error) &&
      ParseAsmDebugInfo(text, labels, lines, error)) {
    const int count = static_cast<int>(labels.size());
    SetDebugSymbols(std::move(labels));
    SetDebugLines(std::move(lines));
    return count;
  }
  int bad = 0;
  if (fs::is_regular_file(sym, ec) && ReadSourceFile(sym, text, error) && ParseDebugSymbolFile(text, labels, bad)) {
    const int count = static_cast<int>(labels.size());
    SetDebugSymbols(std::move(labels));
    // A symbol file brings no source lines, so those of an earlier program must go.
    ClearDebugLines();
    return count;
  }
  return -1;
}
