#include "uTapeDecode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The half periods between the edges a finder holds, by their index from the
// tape's first edge; only a window of the latest edges is kept.
class HalfPeriods {
 public:
  HalfPeriods(const std::vector<uint64_t>& edges, size_t base) : edges_(edges), base_(base) {}
  size_t size() const { return edges_.empty() ? 0 : base_ + edges_.size() - 1; }
  double operator[](size_t k) const {
    return static_cast<double>(edges_[k + 1 - base_] - edges_[k - base_]);
  }
  uint64_t StartOf(size_t k) const { return edges_[k - base_]; }

 private:
  const std::vector<uint64_t>& edges_;
  size_t base_;
};

namespace {

// The ROM's reader asks for 1,111 pilot periods; a run half that long is a pilot here.
constexpr size_t MinPilotHalves = 1100;
// A byte's frame lasts about 44 short halves (eleven cells of four).
constexpr double FrameHalves = 44;
// A gap in the signal longer than this many frames ends the block.
constexpr size_t MaxLostFrames = 40;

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

void TapeBlockFinder::Feed(const uint64_t* edges, size_t count) {
  edges_.insert(edges_.end(), edges, edges + count);
  Run(false);
}

void TapeBlockFinder::Finish() {
  Run(true);
  if (inBlock_) EndBlock();
  edges_.clear();
}

void TapeBlockFinder::EndBlock() {
  inBlock_ = false;
  if (!block_.Bytes.empty() || block_.Broken) {
    QualityBytes += static_cast<long long>(block_.Bytes.size()) - (block_.Broken ? 64 : 0);
    Blocks.push_back(std::move(block_));
  }
  block_ = TapeBlock{};
  const size_t k = at_ > k_ ? at_ - 1 : k_;
  runStart_ = k + 1;
  runSum_ = 0;
  k_ = k + 1;
}

void TapeBlockFinder::Run(bool final) {
  const HalfPeriods halves(edges_, base_);
  for (;;) {
    if (!inBlock_) {
      if (k_ >= halves.size()) break;
      const size_t k = k_;
      const double h = halves[k];
      const size_t runLength = k - runStart_;
      const double mean = runLength ? runSum_ / static_cast<double>(runLength) : h;
      if (runLength == 0 || (h > 0.75 * mean && h < 1.3 * mean)) {
        runSum_ += h;
        ++k_;
        continue;
      }
      if (runLength >= MinPilotHalves && h >= 1.5 * mean) {
        // How steady the pilot's last halves are, each against the one a period earlier.
        for (size_t j = k >= 512 ? k - 512 : 2; j + 1 < k; ++j) {
          JitterSum += std::fabs(halves[j] - halves[j - 2]);
          ++JitterCount;
        }
        inBlock_ = true;
        mean_ = mean;
        at_ = k;
        block_ = TapeBlock{};
        block_.Start = halves.StartOf(k);
        lastGood_ = block_.Start;
        good_ = 0;
        continue;
      }
      runStart_ = k;
      runSum_ = h;
      ++k_;
      continue;
    }
    // A frame and the search after a damaged one look this far ahead.
    if (!final) {
      const auto reach = static_cast<uint64_t>((MaxLostFrames + 4) * FrameHalves * 1.5 * mean_);
      if (edges_.size() < LookHalves || at_ + LookHalves >= base_ + edges_.size() ||
          edges_[edges_.size() - LookHalves] < halves.StartOf(at_) + reach)
        break;
    }
    if (!StepFrame(halves)) EndBlock();
  }
  // Only the window that later steps may look back into is kept.
  const size_t from = std::min(inBlock_ ? at_ : k_, k_);
  const size_t keep = from > KeptHalves ? from - KeptHalves : 0;
  if (keep > base_ + (size_t{1} << 16) || (final && keep > base_)) {
    const size_t drop = std::min(keep - base_, edges_.size());
    edges_.erase(edges_.begin(), edges_.begin() + static_cast<long>(drop));
    base_ += drop;
  }
}

bool TapeBlockFinder::StepFrame(const HalfPeriods& halves) {
  ByteReader reader{halves, mean_, at_};
  TapeBlock& block = block_;
  const size_t frameStart = reader.at;
  if (frameStart >= halves.size()) return false;
  const bool framed = reader.Kind(frameStart) == Half::Long;
  const int byte = framed ? reader.Byte() : -1;
  if (byte >= 0) {
    lastGood_ = halves.StartOf(frameStart);
    ++good_;
    block.Bytes += static_cast<char>(byte);
    block.FrameAt.push_back(lastGood_);
    block.End = halves.StartOf(reader.at);
    block.LastFrame = lastGood_;
    at_ = reader.at;
    return true;
  }
  // A damaged frame: look for the frame after it where the rhythm puts it,
  // and take it only when two frames in a row decode from there.
  const double mean = mean_;
  const uint64_t damagedAt = halves.StartOf(frameStart);
  const double frame = good_ > 1 && damagedAt > block.Start
                           ? static_cast<double>(lastGood_ - block.Start) / static_cast<double>(good_ - 1)
                           : FrameHalves * mean;
  size_t resumed = 0, lost = 0;
  for (size_t j = 1; j <= MaxLostFrames && !resumed; ++j) {
    const double target = static_cast<double>(damagedAt) + static_cast<double>(j) * frame;
    const double tolerance = (1.5 + 0.3 * static_cast<double>(j)) * mean;
    for (size_t c = frameStart + 1; c < halves.size(); ++c) {
      const double t = static_cast<double>(halves.StartOf(c));
      if (t > target + tolerance) break;
      if (t < target - tolerance || reader.Kind(c) != Half::Long) continue;
      ByteReader probe{halves, mean, c};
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
    at_ = frameStart + 1;
    return false;
  }
  for (size_t j = 0; j < lost; ++j) {
    block.Damaged.push_back(block.Bytes.size());
    block.DamagedAt.push_back(damagedAt + static_cast<uint64_t>(static_cast<double>(j) * frame));
    block.FrameAt.push_back(block.DamagedAt.back());
    block.Bytes += '\0';
  }
  at_ = resumed;
  return true;
}

std::vector<TapeBlock> FindTapeBlocks(const TapeSignal& tape) {
  TapeBlockFinder finder;
  finder.Feed(tape.Edges.data(), tape.Edges.size());
  finder.Finish();
  return std::move(finder.Blocks);
}

bool IsTapeHeader(const TapeBlock& block) {
  if (block.Bytes.size() != 16) return false;
  // A lost type byte reads as zero and spoils the match for a non-zero type; a damaged name byte
  // does not.
  for (size_t i = 1; i < 10; ++i)
    if (block.Bytes[i] != block.Bytes[0]) return false;
  return true;
}

DecodedTape DecodeTapeSignal(const TapeSignal& tape) { return DecodeTapeBlocks(FindTapeBlocks(tape)); }

DecodedTape DecodeTapeBlocks(const std::vector<TapeBlock>& blocks) {
  DecodedTape out;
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
    file.HeaderEnd = blocks[i].End;
    const std::string what = "file " + file.Name + " (type " + Hex(file.Type) + ")";
    file.Image = "LVOV/2.0/" + header.substr(9, 7);
    if (i + 1 >= blocks.size() || IsTapeHeader(blocks[i + 1])) {
      out.Messages.push_back(what + ": no data after the header");
      continue;
    }
    // The data block's bytes join the image; `upTo` limits how many are taken.
    const auto take = [&file](const TapeBlock& block, size_t upTo) {
      const size_t base = file.Image.size();
      const size_t count = std::min(upTo, block.Bytes.size());
      file.Image.append(block.Bytes, 0, count);
      for (size_t d = 0; d < block.Damaged.size(); ++d)
        if (block.Damaged[d] < count) {
          file.Damaged.push_back(base + block.Damaged[d]);
          file.DamagedAt.push_back(block.DamagedAt[d]);
        }
      file.End = block.End;
      if (file.DataStart == 0) file.DataStart = block.Start;
      // The frame of the last byte taken.
      file.LastFrame = count > 0 && count <= block.FrameAt.size() ? block.FrameAt[count - 1] : block.Start;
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
      take(data, body.size() - 1);
      file.Image += '\0';
    } else {
      take(data, bytes.size());
      bool broken = data.Broken;
      while (i + 1 < blocks.size() && !IsTapeHeader(blocks[i + 1])) {
        const TapeBlock& next = blocks[++i];
        broken = broken || next.Broken;
        take(next, next.Bytes.size());
      }
      if (broken) out.Messages.push_back(what + ": a block breaks off; kept what was read");
    }
    if (!file.Damaged.empty()) {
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
