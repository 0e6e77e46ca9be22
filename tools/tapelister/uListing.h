// The TASM source the listers write: header, the program as instructions and
// data, and the trailer that carries a copy of the tape header for KLEMB.
#pragma once

#include <string>
#include <string_view>

#include "uTapeImage.h"
#include "uTracer.h"

enum class ListingVariant {
  Symbolic,  // tapedasm: labels and symbolic operands
  Numeric,   // tapedasm0: numeric operands, labels as comments
};

// The whole listing, Windows-1251 text with CR LF line ends. inputName is the
// file name as given on the command line (UTF-8).
// romNames: a call or jump to one of the ROM's documented entry points gets
// its name as a comment ("; PRINT_CHAR: print the character in C"); without
// it the listing is the original program's, byte for byte.
std::string BuildListing(ListingVariant variant, std::string_view inputName,
                         const TapeHeader& header, const ProgramImageArray& image,
                         const AddressMarkArray& marks, bool romNames = false);
