// KLEMB: turns a file whose header block stands at its end (body, header,
// the header's length, "KLEMB") into the header followed by the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The input is read into an area of this size; a longer file is cut to it.
constexpr size_t HeaderMoverAreaSize = 1000001;

// The moved file, or nothing when the bytes do not end in the magic or the
// length field claims more header than there are bytes in front of it.
std::optional<std::vector<uint8_t>> MoveHeader(std::span<const uint8_t> input);

// The whole program: returns the exit status (0 on success; failures print
// their message to standard error and return 1).
int RunHeaderMover(int argc, char** argv);
