/*
 * Turns the flip times of a tape signal back into bytes, and those into tape images.
 * FindTapeBlocks measures a pilot's mean half period, hands it to a ByteReader as the yardstick
 * for short and long halves, and collects frames until the rhythm is lost for good.
 * DecodeTapeSignal walks the blocks in tape order: it takes a header, then consumes what follows
 * by the rule of the file's type. Frames that cannot be read travel along as zero bytes with their
 * offsets, so a damaged file is listed but gives no finished image.
 */
#include "uTapeDecode.h"

#include <algorithm>
#include <cstdio>

namespace {

// The ROM's reader asks for 1,111 pilot periods; a run half that long is a pilot here.
constexpr size_t MinPilotHalves = 1100;
// A byte's frame lasts about 44 short halves (eleven cells of four).
constexpr double FrameHalves = 44;
// A gap in the signal longer than this many frames ends the block.
constexpr size_t MaxLostFrames = 40;

// Half k is the time between edges k and k + 1, so a tape with edges has one half fewer, and
// StartOf(size()) is still valid as the closing edge. The tape is held by reference and must
// outlive this view.
class HalfPeriods {
 public:
  explicit HalfPeriods(const TapeSignal& tape) : tape_(tape) {}
  size_t size() const { return tape_.Edges.empty() ? 0 : tape_.Edges.size() - 1; }
  double operator[](size_t k) const { return static_cast<double>(tape_.Edges[k + 1] - tape_.Edges[k]); }
  uint64_t StartOf(size_t k) const { return tape_.Edges[k]; }

 private:
  const TapeSignal& tape_;
};

enum class Half { Short, Long, Other };

struct ByteReader {
  const HalfPeriods& halves;
  double shortHalf;
  size_t at;

  // Sorts a half by its ratio to the pilot's: at 690 cycles, 311 to 1034 is short and 1035 to 2069
  // long. An index past the end is Other, so callers can read on without a bounds check.
  Half Kind(size_t k) const {
    if (k >= halves.size()) return Half::Other;
    const double h = halves[k];
    if (h < 0.45 * shortHalf) return Half::Other;
    if (h < 1.5 * shortHalf) return Half::Short;
    if (h < 3.0 * shortHalf) return Half::Long;
    return Half::Other;
  }
  // On a mismatch `at` stays on the half that failed, so the caller must remember where the frame
  // began.
  bool Take(Half kind, int count) {
    for (int i = 0; i < count; ++i, ++at)
      if (Kind(at) != kind) return false;
    return true;
  }
  // A "1" is four short halves, a "0" two long ones.
  int Bit() {
    const Half k = Kind(at);
    if (k == Half::Short) return Take(Half::Short, 4) ? 1 : -1;
    if (k == Half::Long) return Take(Half::Long, 2) ? 0 : -1;
    return -1;
  }
  // -1 when the signal breaks inside the frame.
  int Byte() {
    if (!Take(Half::Long, 2)) return -1;
    int value = 0;
    for (int i = 0; i < 8; ++i) {
      const int b = Bit();
      if (b < 0) return -1;
      // The first bit on the tape is bit 0: 1, 0, 1 and five zeros give 5.
      value |= b << i;
    }
    for (int i = 0; i < 2; ++i)
      if (Bit() != 1) return -1;
    return value;
  }
};

std::string Hex(unsigned v) {
  char s[8];
  std::snprintf(s, sizeof s, "%02X", v & 0xFF);
  return s;
}

std::string NameOf(const std::string& header) {
  std::string name;
  // The name follows the ten type bytes, so the header must have its full 16. An unprintable 0x07
  // shows as \x07.
  for (size_t i = 10; i < 16; ++i) {
    const auto c = static_cast<unsigned char>(header[i]);
    name += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "\\x" + Hex(c);
  }
  return "\"" + name + "\"";
}

// The body of a BASIC program as CLOAD keeps it, plus the image's one extra byte.
bool BasicBody(const std::string& bytes, std::string& body) {
  int zeros = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Any other byte restarts the count: 00 00 41 00 00 00 ends at its sixth byte, and the body
    // gets seven.
    zeros = bytes[i] == 0 ? zeros + 1 : 0;
    if (zeros == 3) {
      body = bytes.substr(0, i + 1) + '\0';
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<TapeBlock> FindTapeBlocks(const TapeSignal& tape) {
  std::vector<TapeBlock> blocks;
  const HalfPeriods halves(tape);
  size_t runStart = 0;
  double runSum = 0;
  for (size_t k = 0; k < halves.size(); ++k) {
    const double h = halves[k];
    const size_t runLength = k - runStart;
    const double mean = runLength ? runSum / static_cast<double>(runLength) : h;
    if (runLength == 0 || (h > 0.75 * mean && h < 1.3 * mean)) {
      runSum += h;
      continue;
    }
    // The mean does not yet include this half, so it describes the pilot alone.
    if (runLength >= MinPilotHalves && h >= 1.5 * mean) {
      ByteReader reader{halves, mean, k};
      TapeBlock block;
      block.Start = halves.StartOf(k);
      uint64_t lastGood = block.Start;  // start of the last frame that decoded
      size_t good = 0;                   // frames decoded since the block's start
      for (;;) {
        const size_t frameStart = reader.at;
        if (frameStart >= halves.size()) break;
        const bool framed = reader.Kind(frameStart) == Half::Long;
        const int byte = framed ? reader.Byte() : -1;
        if (byte >= 0) {
          lastGood = halves.StartOf(frameStart);
          ++good;
          block.Bytes += static_cast<char>(byte);
          block.End = halves.StartOf(reader.at);
          block.LastFrame = lastGood;
          continue;
        }
        // A damaged frame: look for the frame after it where the rhythm puts it,
        // and take it only when two frames in a row decode from there.
        const uint64_t damagedAt = halves.StartOf(frameStart);
        // The time from the block's start is spread over the decoded frames; before two have
        // decoded there is no such measure, and the nominal 44 halves stand in.
        const double frame = good > 1 && damagedAt > block.Start
                                 ? static_cast<double>(lastGood - block.Start) / static_cast<double>(good - 1)
                                 : FrameHalves * mean;
        size_t resumed = 0, lost = 0;
        for (size_t j = 1; j <= MaxLostFrames && !resumed; ++j) {
          const double target = static_cast<double>(damagedAt) + static_cast<double>(j) * frame;
          // The window widens because an error in the frame length adds up: 1.8 short halves at
          // one frame, 13.5 at forty. That is still under half a frame, so neighbouring targets
          // stay apart.
          const double tolerance = (1.5 + 0.3 * static_cast<double>(j)) * mean;
          for (size_t c = frameStart + 1; c < halves.size(); ++c) {
            const double t = static_cast<double>(halves.StartOf(c));
            if (t > target + tolerance) break;
            if (t < target - tolerance || reader.Kind(c) != Half::Long) continue;
            ByteReader probe{halves, mean, c};
            // A single frame may decode by chance from the middle of another. The price is that
            // one lone good byte after the damage is not picked up.
            if (probe.Byte() >= 0 && probe.Kind(probe.at) == Half::Long && probe.Byte() >= 0) {
              resumed = c;
              lost = j;
              break;
            }
          }
        }
        if (!resumed) {
          // No frame where it starts: the block has ended; inside one: broken.
          block.Broken = framed;
          reader.at = frameStart + 1;
          break;
        }
        // A zero for each lost frame keeps later bytes at their offsets: with 20 bytes read and 2
        // lost, 20 and 21 are noted and the resumed frame becomes byte 22.
        for (size_t j = 0; j < lost; ++j) {
          block.Damaged.push_back(block.Bytes.size());
          block.DamagedAt.push_back(damagedAt + static_cast<uint64_t>(static_cast<double>(j) * frame));
          block.Bytes += '\0';
        }
        reader.at = resumed;
      }
      if (!block.Bytes.empty() || block.Broken) blocks.push_back(block);
      // One less than the reader's position, as the loop's increment follows; the next run starts
      // empty there.
      k = reader.at > k ? reader.at - 1 : k;
      runStart = k + 1;
      runSum = 0;
      continue;
    }
    runStart = k;
    runSum = h;
  }
  return blocks;
}

bool IsTapeHeader(const TapeBlock& block) {
  if (block.Bytes.size() != 16) return false;
  // A lost type byte reads as zero and spoils the match for a non-zero type; a damaged name byte
  // does not.
  for (size_t i = 1; i < 10; ++i)
    if (block.Bytes[i] != block.Bytes[0]) return false;
  return true;
}

DecodedTape DecodeTapeSignal(const TapeSignal& tape) {
  DecodedTape out;
  const std::vector<TapeBlock> blocks = FindTapeBlocks(tape);
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!IsTapeHeader(blocks[i])) {
      out.Messages.push_back("block at " + std::to_string(blocks[i].Start / TapeCyclesPerSecond) +
                             " s has no header before it; skipped");
      continue;
    }
    const std::string& header = blocks[i].Bytes;
    TapeFile file;
    file.Type = static_cast<uint8_t>(header[0]);
    file.Name = NameOf(header);
    file.Start = blocks[i].Start;
    const std::string what = "file " + file.Name + " (type " + Hex(file.Type) + ")";
    // The last type byte and the six name bytes after nine characters of magic make 16, the offset
    // where data starts in the image.
    file.Image = "LVOV/2.0/" + header.substr(9, 7);
    // `i` stays put here, so a following header gets its own turn.
    if (i + 1 >= blocks.size() || IsTapeHeader(blocks[i + 1])) {
      out.Messages.push_back(what + ": no data after the header");
      continue;
    }
    // The data block's bytes join the image; `upTo` limits how many are taken.
    const auto take = [&file](const TapeBlock& block, size_t upTo) {
      // Measured before the append: damage offsets count from the block's start and must be
      // shifted to the image's.
      const size_t base = file.Image.size();
      const size_t count = std::min(upTo, block.Bytes.size());
      file.Image.append(block.Bytes, 0, count);
      for (size_t d = 0; d < block.Damaged.size(); ++d)
        if (block.Damaged[d] < count) {
          file.Damaged.push_back(base + block.Damaged[d]);
          file.DamagedAt.push_back(block.DamagedAt[d]);
        }
      file.End = block.End;
      // The frame of the last byte taken, by the block's steady rhythm.
      const size_t n = block.Bytes.size();
      // With 10 bytes whose start bits span 270,000 cycles and 4 taken, the last one starts 30,000
      // * 3 = 90,000 cycles in.
      file.LastFrame = n > 1 && count > 0 ? block.Start + (block.LastFrame - block.Start) / (n - 1) * (count - 1)
                                          : block.Start;
    };
    const TapeBlock& data = blocks[++i];
    const std::string& bytes = data.Bytes;
    std::string problem;
    if (file.Type == 0xD0) {
      const auto at = [&bytes](size_t n) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[n])); };
      if (bytes.size() < 6) {
        out.Messages.push_back(what + ": the data ends inside the addresses");
        continue;
      }
      const unsigned start = at(0) | (at(1) << 8), end = at(2) | (at(3) << 8);
      // Both ends belong to the range: 0x4000 to 0x40FF is 256 bytes, 262 with the six in front.
      const size_t need = 6 + (end >= start ? end - start + 1 : 0);
      take(data, need);
      if (bytes.size() < need) {
        // The rest never came: damaged too, so that a kept image has its length.
        problem = ": the data ends after " + std::to_string(bytes.size() - 6) + " of " + std::to_string(need - 6) +
                  " bytes";
        for (size_t n = bytes.size(); n < need; ++n) {
          file.Damaged.push_back(16 + n);
          file.DamagedAt.push_back(data.End);
        }
        file.Image.resize(16 + need, '\0');
      }
    } else if (file.Type == 0xD3) {
      std::string body;
      if (!BasicBody(bytes, body)) {
        out.Messages.push_back(what + ": the program ends before its end mark");
        continue;
      }
      // The final zero is not from the tape, so it is left out of the count and added by hand.
      take(data, body.size() - 1);
      file.Image += '\0';
    } else {
      take(data, bytes.size());
      bool broken = data.Broken;
      // Moving `i` here keeps the outer loop from reporting these blocks as headerless.
      while (i + 1 < blocks.size() && !IsTapeHeader(blocks[i + 1])) {
        const TapeBlock& next = blocks[++i];
        broken = broken || next.Broken;
        take(next, next.Bytes.size());
      }
      if (broken) out.Messages.push_back(what + ": a block breaks off; kept what was read");
    }
    if (!file.Damaged.empty()) {
      // A message about missing data goes first; the padding it describes is in the damage list
      // too.
      if (problem.empty())
        problem = ": byte " + std::to_string(file.Damaged[0]) + " damaged" +
                  (file.Damaged.size() > 1 ? " (" + std::to_string(file.Damaged.size()) + " bytes in all)" : "");
      out.Messages.push_back(what + problem);
    } else {
      out.Images.push_back(file.Image);
    }
    out.Files.push_back(std::move(file));
  }
  if (out.Files.empty() && out.Messages.empty()) out.Messages.push_back("no recorded file found");
  return out;
}
