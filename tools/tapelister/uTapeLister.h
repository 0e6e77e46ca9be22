// The command-line program around the listing: which files, reading and
// checking the tape image, writing "Project.asm", and the messages.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "uListing.h"

// The listing of a tape image held in memory, or nothing when the bytes are
// not a machine-code tape image. Only the first TapeImageBufferSize bytes count.
std::optional<std::string> MakeListing(ListingVariant variant, std::string_view inputName,
                                       std::span<const uint8_t> tapeFile, bool romNames = false);

// The whole program: returns the exit status (0 on success; failures print
// their message to standard error and return 1).
int RunTapeLister(ListingVariant variant, int argc, char** argv);
