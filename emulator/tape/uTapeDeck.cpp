#include "uTapeDeck.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/IoError.h"
#include "core/uI8080.h"
#include "core/uPortDevices.h"
#include "core/uRunCycles.h"
#include "io/uFileIo.h"
#include "io/uWavFile.h"
#include "tape/uTapeDecode.h"
#include "tape/uTapeEncode.h"
#include "tape/uTapeStream.h"
#include "tape/uTapeWav.h"
#include "texts/uIoErrorText.h"
#include "texts/uTextCatalogue.h"

uint8_t TapePlaying = 0;
uint8_t TapeRecording = 0;
uint8_t TapeAwaitsReader = 0;

namespace {

// The ROM's tape code: the writer, the reader and their pauses and polls.
constexpr uint16_t RomTapeFirst = 0xE260, RomTapeLast = 0xE4FF;
// The reader's own routines, whose port reads start a waiting tape.
constexpr uint16_t RomReaderFirst = 0xE2E8, RomReaderLast = 0xE3DB;
// A playing tape that the ROM has not read for this long stops by itself.
constexpr uint64_t AutoStopCycles = TapeCyclesPerSecond;
// Where the ROM keeps the type and name it read and a machine-code file's range.
constexpr uint16_t RomFileType = 0xBE87, RomLoadName = 0xBE92, RomLoadStart = 0xBEA4, RomLoadEnd = 0xBEA6;

// A frame the decoder could not read: file is an index into deck.files, and offset counts from the
// start of that file's image, head included.
struct Damage {
  uint64_t at;  // cycle of the frame
  size_t file, offset;
};

// What a play of one file found: the damaged bytes not yet told, the last
// byte whose storing is still to be seen, whether the ROM missed the file.
struct Watch {
  std::vector<size_t> damaged;  // offsets in the image, ascending
  bool lastPending = false;
  uint16_t lastAddress = 0;
  uint8_t lastExpected = 0;
  size_t lastOffset = 0;
  bool missedTold = false;
};

struct Deck {
  bool inserted = false;
  uint64_t id = 0;  // the signal's hash when it went in
  std::string name;
  TapeSignal tape;
  uint64_t position = 0;  // while stopped
  uint64_t base = 0;      // EmulatedCycles() at tape position 0 while running
  TapeCursor cursor;
  std::vector<TapeFile> files;            // as the decoder reads the tape
  std::vector<TapeFileEntry> entries;
  std::vector<Damage> damage;             // in tape order
  size_t nextDamage = 0;                  // the first not yet passed
  std::vector<bool> checked;              // files compared with what the ROM stored
  uint64_t lastRead = 0;                  // tape position of the ROM's last read
  std::string notice;
  std::vector<Watch> watch;               // per file: what this play found
  uint8_t head[7] = {};                   // the type and name the ROM last held
  uint8_t newHead[7] = {};                // a change of them, waiting to settle
  uint64_t headSince = 0;
  bool headChanging = false;
};
Deck deck;
bool Automatic = true;
bool FastLoad = true;
TapeChannel Channel = TapeChannel::Best;

uint8_t ReadThroughDeck(void*, uint8_t portC, uint16_t pc) { return TapeDeckInput(portC, pc); }
void RecordThroughDeck(void*, uint8_t portC) { TapeDeckOutput(portC); }

// After every change of the deck's state: it wants port C only while it plays,
// records or waits for the reader.
void UpdateAwaiting() {
  TapeAwaitsReader = static_cast<uint8_t>(Automatic && deck.inserted && !TapePlaying && !TapeRecording &&
                                          deck.position < deck.tape.Length);
  PortC.Read = (TapePlaying | TapeAwaitsReader) ? ReadThroughDeck : nullptr;
  PortC.Written = TapeRecording ? RecordThroughDeck : nullptr;
}

uint16_t WordAt(uint16_t a) { return static_cast<uint16_t>(MainMemory[a] | (MainMemory[a + 1] << 8)); }

bool SameName(const TapeFile& f) {
  return std::equal(f.Image.begin() + 10, f.Image.begin() + 16, MainMemory + RomLoadName);
}

// The ROM read this file's header: its type and name are where the ROM keeps them.
bool RomReadHeaderOf(const TapeFile& f) { return MainMemory[RomFileType] == f.Type && SameName(f); }

// The ROM read a machine-code file's addresses: its range is as long as the file's.
bool RomReadAddressesOf(const TapeFile& f) {
  if (f.Type != 0xD0 || f.Image.size() < 22) return true;
  const auto image = [&f](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(f.Image[i])); };
  const unsigned length = ((image(18) | (image(19) << 8)) - (image(16) | (image(17) << 8))) & 0xFFFF;
  return ((WordAt(RomLoadEnd) - WordAt(RomLoadStart)) & 0xFFFF) == length;
}

// Where a byte of the image lands in memory, as text: "9FFEh"; empty for the
// addresses of a machine-code file and for bytes of a SAVE text.
std::string AddressOf(const TapeFile& f, size_t offset) {
  long address = -1;
  if (f.Type == 0xD0 && offset >= 22) {
    const auto image = [&f](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(f.Image[i])); };
    const unsigned start = RomReadHeaderOf(f) ? WordAt(RomLoadStart) : image(16) | (image(17) << 8);
    address = static_cast<long>((start + offset - 22) & 0xFFFF);
  } else if (f.Type == 0xD3 && offset >= 16) {
    address = static_cast<long>((WordAt(0x0243) + offset - 16) & 0xFFFF);
  }
  if (address < 0) return std::string();
  char text[8];
  std::snprintf(text, sizeof text, "%04lXh", address);
  return text;
}

// A damaged byte of this play: kept until the file's load ends, then told
// with all the others in one message.
void Report(size_t file, size_t offset) {
  std::vector<size_t>& d = deck.watch[file].damaged;
  const auto at = std::lower_bound(d.begin(), d.end(), offset);
  if (at == d.end() || *at != offset) d.insert(at, offset);
}

void Tell(const std::string& text) {
  deck.notice = text;
  std::fprintf(stderr, "%s\n", text.c_str());
}

// Tells the damaged bytes of a file's load, offsets and addresses, in one message.
void TellDamage(size_t file) {
  std::vector<size_t>& d = deck.watch[file].damaged;
  if (d.empty()) return;
  const TapeFile& f = deck.files[file];
  constexpr size_t Shown = 24;
  std::string list;
  for (size_t i = 0; i < d.size() && i < Shown; ++i) {
    const std::string address = AddressOf(f, d[i]);
    list += (i ? ", " : "") + std::to_string(d[i]) + (address.empty() ? "" : " (" + address + ")");
  }
  if (d.size() > Shown) list += ", …";
  Tell(Text(TextId::TapeBytesDamaged, {f.Name, std::to_string(d.size()), list}));
  d.clear();
}

void TellAllDamage() {
  for (size_t i = 0; i < deck.watch.size(); ++i) TellDamage(i);
}

// The last byte of a load, once the ROM has had the time to store it.
void CheckLastByte(size_t file) {
  Watch& w = deck.watch[file];
  if (!w.lastPending) return;
  w.lastPending = false;
  const TapeFile& f = deck.files[file];
  if (MainMemory[w.lastAddress] != w.lastExpected &&
      std::find(f.Damaged.begin(), f.Damaged.end(), w.lastOffset) == f.Damaged.end())
    Report(file, w.lastOffset);
  TellDamage(file);
}

// After a move of the tape: damage behind the position counts as passed.
void SeekDamage(uint64_t position) {
  // With damage at 100, 500 and 900, a move to 500 gives nextDamage 1: the frame at the position
  // itself is still ahead. A file whose last frame lies behind counts as checked, because this
  // pass will not read its end.
  deck.nextDamage = 0;
  while (deck.nextDamage < deck.damage.size() && deck.damage[deck.nextDamage].at < position) ++deck.nextDamage;
  for (size_t i = 0; i < deck.files.size(); ++i) deck.checked[i] = deck.files[i].LastFrame < position;
}

void Analyse() {
  deck.files = DecodeTapeSignal(deck.tape).Files;
  deck.entries.clear();
  deck.damage.clear();
  for (size_t i = 0; i < deck.files.size(); ++i) {
    const TapeFile& f = deck.files[i];
    deck.entries.push_back({f.Name, f.Type, f.Image.size() - 16, f.Start, !f.Damaged.empty()});
    for (size_t d = 0; d < f.Damaged.size(); ++d) deck.damage.push_back({f.DamagedAt[d], i, f.Damaged[d]});
  }
  std::sort(deck.damage.begin(), deck.damage.end(), [](const Damage& a, const Damage& b) { return a.at < b.at; });
  deck.checked.assign(deck.files.size(), false);
  deck.watch.assign(deck.files.size(), Watch{});
  SeekDamage(deck.position);
  deck.notice.clear();
}

// The bytes the ROM stored for a file it has just read, against the decoder's.
void CompareStored(size_t index) {
  const TapeFile& f = deck.files[index];
  if (!RomReadHeaderOf(f)) return;
  const auto word = WordAt;
  size_t from = 0, first = 0, count = 0;
  if (f.Type == 0xD0) {
    const uint16_t start = word(RomLoadStart), end = word(RomLoadEnd);
    first = 22;
    count = f.Image.size() - first;
    if (end < start || static_cast<size_t>(end - start) + 1 != count) return;
    from = start;
  } else if (f.Type == 0xD3) {
    from = word(0x0243);
    first = 16;
    count = f.Image.size() - 1 - first;
  } else {
    return;  // SAVE text is entered line by line, not stored as read
  }
  if (count == 0) return;
  --count;  // the last byte is not stored yet: it is looked at once the ROM is done
  for (size_t i = 0; i < count && from + i < 0x10000; ++i) {
    if (MainMemory[from + i] == static_cast<uint8_t>(f.Image[first + i])) continue;
    Report(index, first + i);
  }
  Watch& w = deck.watch[index];
  if (from + count < 0x10000) {
    w.lastPending = true;
    w.lastAddress = static_cast<uint16_t>(from + count);
    w.lastExpected = static_cast<uint8_t>(f.Image[first + count]);
    w.lastOffset = first + count;
  }
}

// Where the running tape is now. Emulated time never runs back, but a base
// from before a snapshot load may lie ahead of it: the tape then waits.
uint64_t RunningPosition() {
  const uint64_t now = EmulatedCycles();
  // With position 500 and base 2000, a counter now at 1200 gives base 700, so the tape stands at
  // 500 and runs on from there. The min keeps the subtraction from wrapping when the counter is
  // below the position.
  if (now < deck.base) deck.base = now - std::min(now, deck.position);
  return now - deck.base;
}

// Lets RunningPosition continue from the stored position: 500 at cycle 2000 gives base 1500, and
// 300 cycles later the tape is at 800.
void StartRunning() { deck.base = EmulatedCycles() - std::min(EmulatedCycles(), deck.position); }

// A recording in progress reaches up to now.
void SettleRecording() {
  // Edges alone lengthen the tape only when the level changes, so without this a silent stretch at
  // the end would be lost.
  if (TapeRecording) deck.tape.Length = std::max(deck.tape.Length, RunningPosition());
}

std::string Clock(uint64_t cycles) {
  const uint64_t seconds = cycles / TapeCyclesPerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void TapeSetChannel(TapeChannel channel) { Channel = channel; }
TapeChannel TapeChannelSetting() { return Channel; }

bool RomInTapeRoutines(uint16_t pc) { return pc >= RomTapeFirst && pc <= RomTapeLast; }

bool TapeInUse(uint16_t pc) { return TapePlaying || TapeRecording || RomInTapeRoutines(pc); }

void TapeSetAutomatic(bool on) {
  Automatic = on;
  UpdateAwaiting();
}
bool TapeAutomatic() { return Automatic; }
void TapeSetFastLoad(bool on) { FastLoad = on; }
bool TapeFastLoadOn() { return FastLoad; }
bool TapeWantsFastRun(uint16_t pc) {
  return FastLoad && (TapePlaying || TapeRecording) && RomInTapeRoutines(pc);
}

const std::string& TapeDamageNotice() { return deck.notice; }

namespace {
// A ROM that has not read a file's header this long into its data has missed it.
constexpr uint64_t MissedAfter = 2 * TapeCyclesPerSecond;
// The type and name the ROM holds are taken as read once unchanged this long.
constexpr uint64_t HeadSettles = TapeCyclesPerSecond / 4;

std::string PrintableName(const uint8_t* name) {
  std::string text = "\"";
  for (int i = 0; i < 6; ++i) text += name[i] >= 0x20 && name[i] < 0x7F ? static_cast<char>(name[i]) : '?';
  return text + "\"";
}

// The ROM's reading, watched once a frame: the last byte of a load, files the
// ROM missed while the decoder read them, and headers the ROM read where the
// decoder found none, so that no load goes without a word where the deck
// cannot vouch for it.
void WatchTheReader(uint16_t pc, uint64_t at) {
  const bool reading = RomInTapeRoutines(pc);
  for (size_t i = 0; i < deck.files.size(); ++i) {
    const TapeFile& f = deck.files[i];
    Watch& w = deck.watch[i];
    if (w.lastPending && (!reading || at >= f.End)) CheckLastByte(i);
    if (!w.missedTold && reading && at >= f.DataStart + MissedAfter && at < f.End &&
        (!RomReadHeaderOf(f) || !RomReadAddressesOf(f))) {
      w.missedTold = true;
      Tell(Text(TextId::TapeRomMissedFile, {f.Name}));
    }
  }
  if (!reading) TellAllDamage();
  uint8_t head[7];
  head[0] = MainMemory[RomFileType];
  std::copy(MainMemory + RomLoadName, MainMemory + RomLoadName + 6, head + 1);
  if (std::equal(head, head + 7, deck.head)) {
    deck.headChanging = false;
    return;
  }
  if (!deck.headChanging || !std::equal(head, head + 7, deck.newHead)) {
    deck.headChanging = true;
    std::copy(head, head + 7, deck.newHead);
    deck.headSince = at;
    return;
  }
  if (at < deck.headSince + HeadSettles) return;
  deck.headChanging = false;
  std::copy(head, head + 7, deck.head);
  if (!reading) return;
  // The ROM has read a header: the decoder should have it, just behind.
  for (const TapeFile& f : deck.files)
    if (RomReadHeaderOf(f) && at + TapeCyclesPerSecond >= f.HeaderEnd && at <= f.End + TapeCyclesPerSecond) return;
  Tell(Text(TextId::TapeCannotVerify, {PrintableName(head + 1)}));
}
}  // namespace

void TapeDeckIdle(uint16_t pc) {
  if (!TapePlaying) return;
  const uint64_t at = std::min(RunningPosition(), deck.tape.Length);
  WatchTheReader(pc, at);
  if (Automatic && at > deck.lastRead + AutoStopCycles && !RomInTapeRoutines(pc)) TapeStop();
}

uint8_t TapeDeckInput(uint8_t portC, uint16_t pc) {
  if (!TapePlaying) {
    // A waiting tape: the reader's first look starts it.
    if (pc < RomReaderFirst || pc > RomReaderLast) return portC;
    TapePlay();
    if (!TapePlaying) return portC;
  }
  const uint64_t at = RunningPosition();
  deck.lastRead = at;
  // The ROM reads the last byte of a file now: all before it are stored, and
  // what a program does with them afterwards is not the tape's doing.
  for (size_t i = 0; i < deck.files.size(); ++i)
    if (!deck.checked[i] && at >= deck.files[i].LastFrame && at < deck.files[i].End) {
      deck.checked[i] = true;
      CompareStored(i);
    }
  while (deck.nextDamage < deck.damage.size() && deck.damage[deck.nextDamage].at <= at) {
    const Damage& d = deck.damage[deck.nextDamage++];
    Report(d.file, d.offset);
  }
  if (at >= deck.tape.Length) {
    // The end of the tape: the deck stops by itself.
    deck.position = deck.tape.Length;
    TapePlaying = 0;
    UpdateAwaiting();
    return portC;
  }
  const uint8_t level = deck.cursor.LevelAt(deck.tape, at);
  return static_cast<uint8_t>((portC & ~0x10) | (level << 4));
}

void TapeDeckOutput(uint8_t portC) {
  const uint8_t level = portC & 1;
  // The tape holds changes of level, so a write that repeats the present level adds no edge.
  if (level == TapeEndLevel(deck.tape)) return;
  uint64_t at = RunningPosition();
  // Edges must strictly increase for the binary searches in TapeRecord and TapeGoToFile: a change
  // at 1000 after an edge at 1000 is stored at 1001.
  if (!deck.tape.Edges.empty() && at <= deck.tape.Edges.back()) at = deck.tape.Edges.back() + 1;
  deck.tape.Edges.push_back(at);
  deck.tape.Length = std::max(deck.tape.Length, at);
}

bool TapeInsertFile(const std::string& path, std::string& error) {
  TapeSignal tape;
  try {
    // A regular file that is no tape image is read in pieces, whatever its
    // length; a pipe or device is taken whole, up to the bound.
    struct stat st {};
    const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    char start[sizeof TapeImageMagic] = {};
    size_t got = 0;
    if (regular && ReadFilePrefix(path, start, sizeof start - 1, got) &&
        !IsTapeImage(std::string(start, got))) {
      if (!TapeSignalFromSoundFile(path, Channel, tape, error)) return false;
      TapeInsert(std::move(tape), BaseName(path));
      return true;
    }
    std::string bytes;
    if (!ReadBoundedFile(path, bytes, WavMaxFileBytes, PathKind::UserNamed, RefuseNonTapeStart)) {
      error = Text(TextId::FileNotOpened, {path});
      return false;
    }
    if (IsTapeImage(bytes)) {
      std::string why;
      if (!AppendTapeImage(bytes, tape, why)) {
        error = path + ": " + why;
        return false;
      }
    } else {
      SoundFileReader reader;
      if (!reader.OpenBytes(std::move(bytes), path, error) ||
          !TapeSignalFromSoundReader(reader, path, Channel, tape, error))
        return false;
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  TapeInsert(std::move(tape), BaseName(path));
  return true;
}

namespace {
// FNV-1a over the signal: which tape a machine state was taken with.
uint64_t SignalHash(const TapeSignal& tape) {
  uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  mix(tape.StartLevel);
  mix(tape.Length);
  for (uint64_t edge : tape.Edges) mix(edge);
  return h;
}
}  // namespace

void TapeInsert(TapeSignal tape, const std::string& name) {
  TapeStop();
  deck.inserted = true;
  deck.id = SignalHash(tape);
  deck.name = name;
  deck.tape = std::move(tape);
  deck.position = 0;
  deck.cursor.Reset();
  Analyse();
  UpdateAwaiting();
}

namespace {
struct Aside {
  Deck deck;
  uint8_t playing, recording;
};
std::vector<Aside> AsideStack;
}  // namespace

void TapePutAside() {
  // The copy needs its length up to now, because the recording flag is cleared below. The stack
  // lets such calls nest, the latest coming back first.
  if (TapePlaying || TapeRecording) SettleRecording();
  AsideStack.push_back({deck, TapePlaying, TapeRecording});
  TapePlaying = TapeRecording = 0;
  deck = Deck{};
  UpdateAwaiting();
}

void TapeTakeBack() {
  if (AsideStack.empty()) return;
  deck = std::move(AsideStack.back().deck);
  TapePlaying = AsideStack.back().playing;
  TapeRecording = AsideStack.back().recording;
  AsideStack.pop_back();
  UpdateAwaiting();
}

void TapeEject() {
  TapeStop();
  deck = Deck{};
  UpdateAwaiting();
}

void TapePlay() {
  if (!deck.inserted || TapePlaying) return;
  TapeStop();
  if (deck.position >= deck.tape.Length) return;
  StartRunning();
  deck.cursor.Reset();
  deck.lastRead = deck.position;
  SeekDamage(deck.position);
  deck.head[0] = MainMemory[RomFileType];
  std::copy(MainMemory + RomLoadName, MainMemory + RomLoadName + 6, deck.head + 1);
  deck.headChanging = false;
  TapePlaying = 1;
  UpdateAwaiting();
}

void TapeRecord() {
  if (TapeRecording) return;
  TapeStop();
  if (!deck.inserted) TapeInsert(TapeSignal{}, "recording");
  // Everything after the position gives way to the new recording.
  TapeSignal& t = deck.tape;
  // An edge exactly at the position stays: of 100, 200 and 300, position 200 keeps the first two.
  t.Edges.erase(std::upper_bound(t.Edges.begin(), t.Edges.end(), deck.position), t.Edges.end());
  t.Length = deck.position;
  StartRunning();
  TapeRecording = 1;
  UpdateAwaiting();
  // The output line may already differ from the level the tape ends with; this records that
  // difference as the first edge instead of waiting for the next write.
  TapeDeckOutput(Ports[0xC2]);
}

void TapeStop() {
  const bool recorded = TapeRecording;
  if (TapePlaying) {
    for (size_t i = 0; i < deck.watch.size(); ++i) CheckLastByte(i);
    TellAllDamage();
  }
  if (TapePlaying || TapeRecording) {
    SettleRecording();
    deck.position = std::min(RunningPosition(), deck.tape.Length);
  }
  TapePlaying = 0;
  TapeRecording = 0;
  if (recorded) Analyse();  // the new recording's files
  UpdateAwaiting();
}

void TapeRewind() {
  const bool playing = TapePlaying, recording = TapeRecording;
  TapeStop();
  deck.position = 0;
  deck.cursor.Reset();
  SeekDamage(0);
  UpdateAwaiting();
  if (playing) TapePlay();
  // Recording starts afresh from position 0, so the edges after it are dropped.
  if (recording) TapeRecord();
}

const std::vector<TapeFileEntry>& TapeFiles() { return deck.entries; }

void TapeGoToFile(size_t index) {
  if (index >= deck.entries.size() || TapeRecording) return;
  const bool playing = TapePlaying;
  TapeStop();
  // From the silence before the file's pilot: the whole pilot plays.
  const uint64_t header = deck.entries[index].Start;
  const auto pilot = std::lower_bound(deck.tape.Edges.begin(), deck.tape.Edges.end(), header);
  // Walks back from the header over gaps shorter than a hundredth of a second, which belong to the
  // pilot, and stops at the first longer one. If that gap runs from 1000 to 41000, the tape is set
  // to its middle, 21000. With no edge before the header it goes to the start.
  size_t k = static_cast<size_t>(pilot - deck.tape.Edges.begin());
  while (k > 1 && deck.tape.Edges[k] - deck.tape.Edges[k - 1] < TapeCyclesPerSecond / 100) --k;
  deck.position = k > 0 ? deck.tape.Edges[k - 1] + (deck.tape.Edges[k] - deck.tape.Edges[k - 1]) / 2 : 0;
  deck.cursor.Reset();
  SeekDamage(deck.position);
  UpdateAwaiting();
  if (playing) TapePlay();
}

TapeState GetTapeState() {
  // Played past its end while nothing read it: the deck has stopped by now.
  if (TapePlaying && RunningPosition() >= deck.tape.Length) {
    deck.position = deck.tape.Length;
    TapePlaying = 0;
    UpdateAwaiting();
  }
  if (TapeRecording) return TapeState::Recording;
  if (TapePlaying) return TapeState::Playing;
  return deck.inserted ? TapeState::Stopped : TapeState::Empty;
}

uint64_t TapePosition() {
  if (TapePlaying) return std::min(RunningPosition(), deck.tape.Length);
  if (TapeRecording) return RunningPosition();
  return deck.position;
}

uint64_t TapeLength() {
  SettleRecording();
  return deck.tape.Length;
}

const std::string& TapeName() { return deck.name; }

const TapeSignal& TapeContents() {
  SettleRecording();
  return deck.tape;
}

std::string TapeStatusText() {
  static const char* const States[] = {"no tape", "stopped", "playing", "recording"};
  // Asked first, since it may stop a tape that has run out, which the position then reflects. The
  // States texts follow the order of the TapeState values.
  const TapeState state = GetTapeState();
  if (state == TapeState::Empty) return std::string("Tape: ") + States[0];
  return "Tape: " + deck.name + "  " + Clock(TapePosition()) + " / " + Clock(TapeLength()) + "  " +
         States[static_cast<int>(state)] + (deck.notice.empty() ? "" : "  " + deck.notice);
}

void TakeTapeDeckState(TapeDeckState& state) {
  state.Inserted = deck.inserted ? 1 : 0;
  state.Playing = TapePlaying;
  state.Recording = TapeRecording;
  state.Automatic = Automatic ? 1 : 0;
  state.TapeId = deck.inserted ? deck.id : 0;
  state.EdgeCount = deck.tape.Edges.size();
  state.Length = deck.tape.Length;
  state.Position = deck.position;
  state.Base = deck.base;
  state.LastRead = deck.lastRead;
  state.CursorNext = deck.cursor.Next();
  state.CursorLast = deck.cursor.Last();
  state.NextDamage = deck.nextDamage;
  state.Checked.assign(deck.checked.begin(), deck.checked.end());
}

void PutTapeDeckState(const TapeDeckState& state) {
  Automatic = state.Automatic != 0;
  const bool same = state.Inserted ? deck.inserted && deck.id == state.TapeId &&
                                         state.EdgeCount <= deck.tape.Edges.size()
                                   : !deck.inserted;
  if (!same) {
    TapeStop();
    return;
  }
  if (!deck.inserted) {
    TapePlaying = TapeRecording = 0;
    UpdateAwaiting();
    return;
  }
  if (TapeRecording && !state.Recording) TapeStop();
  TapeSignal& t = deck.tape;
  if (t.Edges.size() != state.EdgeCount || t.Length != state.Length) {
    // What was recorded since goes: the tape is as it was then.
    t.Edges.resize(static_cast<size_t>(state.EdgeCount));
    t.Length = std::max<uint64_t>(state.Length, t.Edges.empty() ? 0 : t.Edges.back());
    Analyse();
  }
  deck.position = state.Position;
  deck.base = state.Base;
  deck.lastRead = state.LastRead;
  deck.cursor.Set(static_cast<size_t>(std::min<uint64_t>(state.CursorNext, t.Edges.size())), state.CursorLast);
  deck.nextDamage = static_cast<size_t>(std::min<uint64_t>(state.NextDamage, deck.damage.size()));
  if (state.Checked.size() == deck.checked.size())
    for (size_t i = 0; i < deck.checked.size(); ++i) deck.checked[i] = state.Checked[i] != 0;
  TapePlaying = state.Playing ? 1 : 0;
  TapeRecording = state.Recording ? 1 : 0;
  UpdateAwaiting();
}

std::vector<std::string> TapeImagePaths(const std::string& base, size_t count) {
  std::vector<std::string> paths;
  if (count == 1) return {base + ".lvt"};
  for (size_t i = 1; i <= count; ++i) paths.push_back(base + "-" + std::to_string(i) + ".lvt");
  return paths;
}

std::string TapeImageBase(const std::string& wavPath) {
  std::string base = wavPath;
  const size_t dot = base.rfind('.');
  const size_t slash = base.rfind('/');
  // The dot must lie in the file name and not begin it: "a/b.wav" gives "a/b", while "a.b/c" and
  // "a/.wav" stay whole.
  if (dot != std::string::npos && (slash == std::string::npos ? dot > 0 : dot > slash + 1))
    base.resize(dot);
  return base;
}

std::vector<std::string> ExistingTapeImages(const std::string& base) {
  const size_t slash = base.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : base.substr(0, slash + 1);
  const std::string stem = slash == std::string::npos ? base : base.substr(slash + 1);
  std::vector<std::string> found;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return found;
  const std::string ext = ".lvt";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // The length test keeps the stem and the extension from overlapping in a short name.
    if (name.size() < stem.size() + ext.size() || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
      continue;
    const std::string middle = name.substr(stem.size(), name.size() - stem.size() - ext.size());
    // For stem "x" this takes "x.lvt" and "x-12.lvt", but not "x-.lvt" or "x-a.lvt".
    const bool member = middle.empty() || (middle.size() > 1 && middle[0] == '-' &&
                                           middle.find_first_not_of("0123456789", 1) == std::string::npos);
    if (member) found.push_back(slash == std::string::npos ? name : folder + name);
  }
  ::closedir(dir);
  // Sorted as text, so "x-10.lvt" comes before "x-2.lvt".
  std::sort(found.begin(), found.end());
  return found;
}

std::string TapeOutputRefusal(const std::string& base, const std::vector<std::string>& outputs,
                              const std::string& loaded, bool force) {
  const std::vector<std::string> images = ExistingTapeImages(base);
  if (!loaded.empty()) {
    std::vector<std::string> all = images;
    all.insert(all.end(), outputs.begin(), outputs.end());
    for (const std::string& path : all)
      if (IsSameFile(path, loaded)) return Text(TextId::TapeLoadedKept, {path});
  }
  if (!force && !images.empty()) return Text(TextId::TapeOutputExists, {images.front()});
  return std::string();
}

std::vector<std::string> WriteTapeImages(const std::string& base,
                                         const std::vector<std::string>& images,
                                         bool removeStale) {
  const std::vector<std::string> earlier = removeStale ? ExistingTapeImages(base)
                                                       : std::vector<std::string>{};
  const std::vector<std::string> paths = TapeImagePaths(base, images.size());
  for (size_t i = 0; i < images.size(); ++i)
    ReplaceFile(paths[i], images[i].data(), images[i].size());
  std::vector<std::string> removed;
  for (const std::string& old : earlier) {
    if (std::find(paths.begin(), paths.end(), old) != paths.end()) continue;
    if (::unlink(old.c_str()) != 0) throw IoErrorFromErrno(old);
    removed.push_back(old);
  }
  return removed;
}

TapeSaveResult TapeSaveRecording(const std::string& wavPath, bool removeStale) {
  TapeSaveResult result;
  const TapeSignal& tape = TapeContents();
  WriteTapeSignalWav(wavPath, tape, TapeWavRate);
  const DecodedTape decoded = DecodeTapeSignal(tape);
  result.Messages = decoded.Messages;
  const std::string base = TapeImageBase(wavPath);
  result.ImagePaths = TapeImagePaths(base, decoded.Images.size());
  result.Removed = WriteTapeImages(base, decoded.Images, removeStale);
  return result;
}
