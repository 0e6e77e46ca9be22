#include "uTapeDecode.h"

#include <cstdio>

namespace {

// The ROM's reader asks for 1,111 pilot periods; a run half that long is a pilot here.
constexpr size_t MinPilotHalves = 1100;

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

  Half Kind(size_t k) const {
    if (k >= halves.size()) return Half::Other;
    const double h = halves[k];
    if (h < 0.45 * shortHalf) return Half::Other;
    if (h < 1.5 * shortHalf) return Half::Short;
    if (h < 3.0 * shortHalf) return Half::Long;
    return Half::Other;
  }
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
    if (runLength >= MinPilotHalves && h >= 1.5 * mean) {
      ByteReader reader{halves, mean, k};
      TapeBlock block;
      block.Start = halves.StartOf(k);
      for (;;) {
        const size_t frameStart = reader.at;
        if (reader.Kind(frameStart) != Half::Long) break;
        const int byte = reader.Byte();
        if (byte < 0) {
          block.Broken = true;
          reader.at = frameStart + 1;
          break;
        }
        block.Bytes += static_cast<char>(byte);
      }
      if (!block.Bytes.empty() || block.Broken) blocks.push_back(block);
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
    const auto type = static_cast<uint8_t>(header[0]);
    const std::string what = "file " + NameOf(header) + " (type " + Hex(type) + ")";
    std::string image = "LVOV/2.0/" + header.substr(9, 7);
    if (i + 1 >= blocks.size() || IsTapeHeader(blocks[i + 1])) {
      out.Messages.push_back(what + ": no data after the header");
      continue;
    }
    const TapeBlock& data = blocks[++i];
    const std::string& bytes = data.Bytes;
    if (type == 0xD0) {
      const auto at = [&bytes](size_t n) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[n])); };
      if (bytes.size() < 6) {
        out.Messages.push_back(what + ": the data ends inside the addresses");
        continue;
      }
      const unsigned start = at(0) | (at(1) << 8), end = at(2) | (at(3) << 8);
      const size_t need = 6 + (end >= start ? end - start + 1 : 0);
      if (bytes.size() < need) {
        out.Messages.push_back(what + ": the data ends after " + std::to_string(bytes.size() - 6) +
                               " of " + std::to_string(need - 6) + " bytes");
        continue;
      }
      image += bytes.substr(0, need);
    } else if (type == 0xD3) {
      std::string body;
      if (!BasicBody(bytes, body)) {
        out.Messages.push_back(what + ": the program ends before its end mark");
        continue;
      }
      image += body;
    } else {
      image += bytes;
      while (i + 1 < blocks.size() && !IsTapeHeader(blocks[i + 1])) image += blocks[++i].Bytes;
      if (data.Broken) out.Messages.push_back(what + ": a block breaks off; kept what was read");
    }
    out.Images.push_back(image);
  }
  if (out.Images.empty() && out.Messages.empty()) out.Messages.push_back("no recorded file found");
  return out;
}
