/*
 * Breaks a tape image down into level holds on a signal: bytes into bits, bits into pulses, each
 * pulse into a low and a high hold. The body is first cut or padded by its type. The writer is
 * opened only after that, so a refused image adds nothing to the signal.
 */
#include "uTapeEncode.h"
#include "texts/uTextCatalogue.h"

#include <algorithm>

namespace {

void AppendPulse(TapeSignalWriter& out, TapePulse p) {
  out.Hold(0, p.Low);
  out.Hold(1, p.High);
}

// Two short pulses last 2758 cycles and one long pulse 2780, so both values take nearly the same
// time and frames keep a steady rhythm.
void AppendBit(TapeSignalWriter& out, bool one) {
  if (one) {
    AppendPulse(out, TapeShortPulse);
    AppendPulse(out, TapeShortPulse);
  } else {
    AppendPulse(out, TapeLongPulse);
  }
}

}  // namespace

void AppendTapeByte(TapeSignalWriter& out, uint8_t byte) {
  AppendPulse(out, TapeLongPulse);
  for (int bit = 0; bit < 8; ++bit) AppendBit(out, (byte >> bit) & 1);
  AppendBit(out, true);
  AppendBit(out, true);
}

void AppendTapePilot(TapeSignalWriter& out, uint32_t periods) {
  for (uint32_t i = 0; i < periods; ++i) AppendPulse(out, TapeShortPulse);
}

bool AppendTapeImage(const std::string& lvt, TapeSignal& tape, std::string& error) {
  if (lvt.size() < 16 || !IsTapeImage(lvt)) {
    error = Text(TextId::TapeNotImage);
    return false;
  }
  const auto byteAt = [&lvt](size_t i) { return static_cast<uint8_t>(lvt[i]); };
  const uint8_t type = byteAt(9);
  std::string body = lvt.substr(16);
  if (type == 0xD0) {
    if (body.size() < 6) {
      error = Text(TextId::TapeImageCutInAddresses);
      return false;
    }
    // Exactly the bytes the reader asks for; a shorter file plays what it has.
    const unsigned start = byteAt(16) | (byteAt(17) << 8), end = byteAt(18) | (byteAt(19) << 8);
    // Both ends count: 4000 to 40FF hex gives 256, so at most 262 bytes stay, addresses included.
    const size_t count = end >= start ? end - start + 1 : 1;
    body.resize(std::min(body.size(), 6 + count));
  } else if (type == TapeTextType) {
    if (body.empty()) body.push_back(TapeTextFill);
    // Rounds up to whole blocks: 300 bytes become 512. An empty text got one mark above, so it
    // still fills one block.
    body.resize((body.size() + TapeTextBlock - 1) / TapeTextBlock * TapeTextBlock, TapeTextFill);
  } else {
    body.append(TapeBasicPadding, '\0');
  }

  TapeSignalWriter out(tape);
  out.Hold(0, TapeLeadSilence);
  AppendTapePilot(out, TapeHeaderPilot);
  for (int i = 0; i < 10; ++i) AppendTapeByte(out, type);
  for (size_t i = 10; i < 16; ++i) AppendTapeByte(out, byteAt(i));
  if (type == TapeTextType) {
    for (size_t at = 0; at < body.size(); at += TapeTextBlock) {
      out.Hold(0, TapeTextGap);
      AppendTapePilot(out, TapeBlockPilot);
      for (size_t i = at; i < at + TapeTextBlock; ++i) AppendTapeByte(out, static_cast<uint8_t>(body[i]));
    }
  } else {
    out.Hold(0, TapeHeaderGap);
    AppendTapePilot(out, TapeBlockPilot);
    for (char c : body) AppendTapeByte(out, static_cast<uint8_t>(c));
  }
  // Each pulse ends high, so going low here also gives the last stop bit its closing edge.
  out.Hold(0, TapeTrailSilence);
  return true;
}
