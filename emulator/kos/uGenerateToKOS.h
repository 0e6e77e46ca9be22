// "Generate to KOS": the machine's present state and a few run settings written
// into a copy of the KolibriOS program, which continues from that state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Where the block behind the marker keeps each part (offsets in the file).
constexpr char KosMarker[] = "BEGIN DATA";
constexpr std::size_t KosMarkerLength = 10;
constexpr std::size_t KosBlockOffset = 46;
constexpr std::size_t KosBlockSize = 82520;
constexpr std::size_t KosVideoOffset = 65582;
constexpr std::size_t KosPortsOffset = 81966;
constexpr std::size_t KosFlagsOffset = 82222;
constexpr std::size_t KosRegistersOffset = 82478;
constexpr std::size_t KosPcOffset = 82514;
constexpr std::size_t KosMasksOffset = 82518;
constexpr std::size_t KosSpeedOffset = 82550;
constexpr std::size_t KosGraphicModeOffset = 82554;
constexpr std::size_t KosSliderTypeOffset = 82558;
constexpr std::size_t KosDelayOffset = 82562;

constexpr const char* KosFileName = "KOS.bin";

// What the command says in a build without the KolibriOS program.
constexpr const char* KosNotAvailableText =
    "Generate to KOS is not available in this build: it was made without a 32-bit x86 "
    "compiler (or without the built-in ROMs) for the KolibriOS program.";

// The dialog's values. graphicMode: 0 "256x256", 1 "512x512", 2 "768x512";
// sliderType 0..3; delay is what the delay field shows.
struct KosRunSettings {
  int32_t speed = 43500;
  int32_t graphicMode = 1;
  int32_t sliderType = 3;
  int32_t delay = 2;
};

// The delay the block gets: none for slider type 0, 2 for type 3 (which does
// not use it), the field's value for types 1 and 2.
int32_t KosDelayWritten(const KosRunSettings& settings);

// A fresh copy of the program with the block written from the machine as it is now.
std::string BuildKosImage(const KosRunSettings& settings);

// Writes BuildKosImage to "KOS.bin" in the current folder, replacing it only once
// the new file is complete; returns the full path written. Failures raise IoError.
std::string GenerateToKOS(const KosRunSettings& settings);
