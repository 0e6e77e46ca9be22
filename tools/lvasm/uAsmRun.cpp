/*
 * Takes a source file through reading, assembling, making the tape image and loading it, and stops
 * at the first stage that fails with a message and an error count. A second entry only collects
 * labels from a file, as a symbol list or by assembling it.
 */
#include "uAsmRun.h"

#include "files/uLoadFromFile.h"
#include "uAsmOutput.h"
#include "uAssembler.h"

AsmRunOutcome AssembleAndLoad(const std::string& sourcePath) {
  AsmRunOutcome outcome;
  std::string source, error;
  if (!ReadSourceFile(sourcePath, source, error)) {
    outcome.Messages.push_back(sourcePath + ": " + error);
    outcome.Errors = 1;
    return outcome;
  }
  AsmOptions options;
  options.ReadFile = ReadSourceFile;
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
  // Comes after the load has succeeded, so a failed run leaves the debugger's labels alone.
  SetDebugSymbols(AsmDebugSymbols(result));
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
  // Only a text that does not parse as a symbol file goes to the assembler.
  if (ParseDebugSymbolFile(text, labels, badLine)) return true;
  AsmOptions options;
  options.ReadFile = ReadSourceFile;
  const AsmResult result = Assemble(path, text, options);
  if (!result.Ok()) {
    for (const AsmMessage& m : result.Messages) {
      // Warnings may come ahead of it; the reason given is the first real error.
      if (!m.Warning) {
        error = "neither a symbol file nor a source that assembles: " + m.Format();
        break;
      }
    }
    return false;
  }
  labels = AsmDebugSymbols(result);
  return true;
}
