// What lvasm makes of an assembled program: the binary as TASM's -b writes it,
// the tape image, the symbol file and the labels for the debugger.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debug/uDebugSymbols.h"
#include "uAssembler.h"

struct AsmTapeRequest {
  std::optional<std::string> Name;  // as the user wrote it (UTF-8 or Windows-1251)
  std::string SourcePath;           // the name's fallback: the file's name
  std::optional<uint16_t> Run;      // over ".end LABEL"
};

// The tape image: with the listers' trailer, its header moved to the front as
// KLEMB does (the name and run address replaced only when asked for); else a
// machine-code header made from the code. Nothing, with the reason in `error`,
// when the program is empty or does not fit the address space.
std::optional<std::vector<uint8_t>> AsmTapeImage(const AsmResult& result, const AsmTapeRequest& request,
                                                 std::string& error);

// Six bytes of a tape name in KOI-7: upper case, cut or padded with blanks;
// characters the computer cannot show become '_'.
std::string TapeNameBytes(const std::string& text);

// Every symbol as a debugger label (the low 16 bits of its value).
std::vector<DebugSymbol> AsmDebugSymbols(const AsmResult& result);
