// The cassette deck: one tape, played into port C2 bit 4 and recorded from
// port C2 bit 0, in emulated time. The port functions call in only while the
// deck plays or records (two flags), so a machine without a tape running pays
// nothing. The tape's position advances with the machine's cycles, so a paused
// machine pauses the tape too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tape/uTapeSignal.h"
#include "tape/uTapeWav.h"

// The deck wires itself to port C (core/uPortDevices.h) while it plays,
// records or waits for the reader, and unwires itself otherwise.
extern uint8_t TapePlaying;
extern uint8_t TapeRecording;
// Set while a stopped tape waits for the ROM's reader to start it.
extern uint8_t TapeAwaitsReader;

// Automatic play and stop (on by default): a stopped tape starts when the
// ROM's tape reader asks for the signal, and stops about a second after the
// ROM last asked.
void TapeSetAutomatic(bool on);
bool TapeAutomatic();
// Fast load (on by default): while the ROM reads or writes the tape the
// machine may run as fast as the host allows; the front ends ask here.
void TapeSetFastLoad(bool on);
bool TapeFastLoadOn();
// pc: where the processor stands (RgPC between instructions).
bool TapeWantsFastRun(uint16_t pc);
// The processor is in the ROM's tape routines (reading, writing, their pauses).
bool RomInTapeRoutines(uint16_t pc);
// The deck is busy: it plays or records, or the ROM works the tape.
bool TapeInUse(uint16_t pc);

// While the ROM reads, the deck checks the bytes it stores (BLOAD, CLOAD)
// against what its own decoder read, and passes the frames the decoder could
// not read; once a file's load ends, all of them are reported in one message
// (offsets and addresses) on standard error and kept for the status text.
// Once in a while (each frame or so): watches the ROM's reading (the last byte
// of a load, a file the ROM missed, a header the decoder could not read) and
// stops a tape the ROM no longer reads.
void TapeDeckIdle(uint16_t pc);
// The last damage report, empty when there was none since the tape went in.
const std::string& TapeDamageNotice();

// Port C2 as read while the deck plays: bit 4 follows the tape; pc is the
// reading instruction's address.
uint8_t TapeDeckInput(uint8_t portC, uint16_t pc);
// A value written to port C2 while the deck records: bit 0 goes on the tape.
void TapeDeckOutput(uint8_t portC);

enum class TapeState : uint8_t { Empty, Stopped, Playing, Recording };

// Inserts a tape from a file: a tape image (.lvt, known by its magic text) or a
// sound recording. On failure returns false with a message, and the deck keeps
// what it had.
bool TapeInsertFile(const std::string& path, std::string& error);
// The channel of a stereo recording that inserting reads (Best by default).
void TapeSetChannel(TapeChannel channel);
TapeChannel TapeChannelSetting();
// Puts the deck as it stands (tape, position, state) aside, and leaves it
// empty and stopped for a loader's own tape; TapeTakeBack restores it.
void TapePutAside();
void TapeTakeBack();
// Inserts a signal; the deck stops and rewinds.
void TapeInsert(TapeSignal tape, const std::string& name);
void TapeEject();

// Play and record start at the current position; recording over a tape
// replaces everything from there on. Record without a tape takes a blank one.
void TapePlay();
void TapeRecord();
void TapeStop();
void TapeRewind();

TapeState GetTapeState();
uint64_t TapePosition();  // cycles from the start of the tape
uint64_t TapeLength();
const std::string& TapeName();
// The tape as it stands, a recording in progress included up to now.
const TapeSignal& TapeContents();

// "name  m:ss / m:ss  state", for the status bar, and a damage report.
std::string TapeStatusText();

// The files on the tape as the deck's decoder reads them, with their places.
struct TapeFileEntry {
  std::string Name;       // printable, in quotes
  uint8_t Type = 0;
  size_t Length = 0;      // bytes after the image's 16-byte head
  uint64_t Start = 0;     // cycle of the header's pilot end
  bool Damaged = false;
};
const std::vector<TapeFileEntry>& TapeFiles();
// Moves a stopped or playing tape to a little before file `index`'s header.
void TapeGoToFile(size_t index);

// The deck as a machine state carries it. The tape itself is not in it, only
// which tape it was (a hash of its signal when it went in) and how long it was
// then: putting the state back restores position and state only when the same
// tape is in the deck (a recording made since is cut back to where it was);
// otherwise the deck stops where it is and keeps its tape.
struct TapeDeckState {
  uint8_t Inserted = 0, Playing = 0, Recording = 0, Automatic = 1;
  uint64_t TapeId = 0;
  uint64_t EdgeCount = 0, Length = 0;
  uint64_t Position = 0, Base = 0, LastRead = 0;
  uint64_t CursorNext = 0, CursorLast = 0;
  uint64_t NextDamage = 0;
  std::vector<uint8_t> Checked;  // per file on the tape: compared with what the ROM stored
};
void TakeTapeDeckState(TapeDeckState& state);
void PutTapeDeckState(const TapeDeckState& state);

struct TapeSaveResult {
  std::vector<std::string> ImagePaths;  // the tape images written
  std::vector<std::string> Removed;     // images of an earlier series taken away
  std::vector<std::string> Messages;    // what the decoder could not use
};

// Writes the whole tape as a WAV file at `wavPath`, and every file found on it
// as a tape image beside it: "name.lvt" for one file, "name-1.lvt",
// "name-2.lvt"... for several. With removeStale, the images of an earlier
// series that the new one did not replace are removed. Failures to write
// raise IoError.
TapeSaveResult TapeSaveRecording(const std::string& wavPath, bool removeStale = false);

// Tape images into numbered paths: "base.lvt" for one, "base-N.lvt" for several.
std::vector<std::string> TapeImagePaths(const std::string& base, size_t count);
// The base of the images beside a recording: its path without the extension.
std::string TapeImageBase(const std::string& wavPath);
// The images of the series at `base` that exist now ("base.lvt", "base-N.lvt"),
// sorted.
std::vector<std::string> ExistingTapeImages(const std::string& base);
// Why a run that loaded `loaded` (empty: none) may not write the images of
// the series at `base` and the files `outputs`: an existing image, unless
// `force`; and, force or not, any of them being the loaded file. Empty when
// all may be written.
std::string TapeOutputRefusal(const std::string& base, const std::vector<std::string>& outputs,
                              const std::string& loaded, bool force);
// Writes the images at TapeImagePaths(base, ...); with removeStale, then
// removes the other members of the series, so an earlier run's numbered
// files are never mixed with the new ones. Returns the paths removed.
std::vector<std::string> WriteTapeImages(const std::string& base,
                                         const std::vector<std::string>& images,
                                         bool removeStale);
