// lvasm's assembler: a two-pass 8080 assembler for the TASM dialect of Lvov
// sources, the tape listers' output included. Plain data in, plain data out:
// the caller reads the files (through AsmOptions::ReadFile) and writes the
// results, so the tool, the window and the tests share it unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct AsmMessage {
  std::string File;
  int Line = 0;  // 0: the message concerns the whole run
  bool Warning = false;
  std::string Text;
  // "FILE:LINE: message" or "FILE:LINE: warning: message".
  std::string Format() const;
};

struct AsmSymbol {
  std::string Name;
  int64_t Value = 0;
  bool IsAddress = false;  // a label of a place in the code (not .equ / =)
};

// Where emitted bytes came from: Length bytes from Address on were written by
// line Line of Files[File] (a macro's or a repeat block's bytes belong to the
// line that used it).
struct AsmLineRange {
  uint32_t Address = 0;
  uint32_t Length = 0;
  int File = 0;
  int Line = 0;
};

// The header block that the tape listers put after the program: the header,
// its length as a word and the magic "KLEMB" close the output.
struct AsmTapeTrailer {
  uint32_t HeaderOffset = 0;  // in Bytes
  uint32_t HeaderSize = 0;
};

struct AsmResult {
  uint32_t Origin = 0;              // lowest address written
  std::vector<uint8_t> Bytes;       // Origin through the highest address written, gaps 0xFF
  std::vector<AsmMessage> Messages;  // errors and warnings in source order
  std::vector<AsmSymbol> Symbols;    // sorted by name
  std::optional<uint16_t> RunAddress;  // from ".end EXPR"
  std::optional<AsmTapeTrailer> Trailer;
  std::string Listing;  // when AsmOptions::Listing: address, bytes, source line
  std::vector<std::string> Files;    // every source file read, the main one first
  std::vector<AsmLineRange> Lines;   // in address order
  int ErrorCount = 0;
  bool Ok() const { return ErrorCount == 0; }
};

struct AsmOptions {
  // TASM's own rule: binary operators left to right, all of one rank.
  bool TasmPrecedence = false;
  bool Listing = false;
  // #define NAME VALUE given from outside (the command line's -D).
  std::vector<std::pair<std::string, std::string>> Defines;
  // Folders searched for #include and INCBIN files after the including
  // file's own (the command line's -I).
  std::vector<std::string> IncludePaths;
  // Reads an #include'd or INCBIN file (the path as the assembler resolved it); false
  // with a reason when it cannot. Empty: every #include fails.
  std::function<bool(const std::string& path, std::string& bytes, std::string& error)> ReadFile;
};

// Assembles `source`, the text of the file `fileName` (used in messages and to
// resolve #include). Never throws on bad input; every fault is a message.
AsmResult Assemble(const std::string& fileName, std::string_view source, const AsmOptions& options = {});

// Reads a file from disk for AsmOptions::ReadFile (bounded, regular files only).
bool ReadSourceFile(const std::string& path, std::string& bytes, std::string& error);

// The longest source file, and the most text all includes together may add.
constexpr size_t AsmMaxSourceBytes = 16u << 20;
// The most errors (and, apart, warnings) a result lists; "N more errors" closes the rest.
constexpr int AsmMaxShownErrors = 20;
