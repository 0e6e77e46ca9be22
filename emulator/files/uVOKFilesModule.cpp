#include "uVOKFilesModule.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include "core/IoError.h"
#include "core/uHostBoundary.h"
#include "uFileIo.h"

VOKFilesModule::VOKFilesModule() {
  const LocalDateTime t = LocalNow();
  LastHour = t.hour;
  LastMinute = t.minute;
}

void VOKFilesModule::GetDateTime(uint16_t& hour, uint16_t& minute, uint16_t& second,
                                 uint16_t& millisecond) const {
  const LocalDateTime t = Now();
  hour = t.hour;
  minute = t.minute;
  second = t.second;
  millisecond = t.millisecond;
}

std::string VOKFilesModule::GetTimeStr() const {
  uint16_t h, m, s, ms;
  GetDateTime(h, m, s, ms);
  char text[32];
  std::snprintf(text, sizeof text, "%u:%u:%u.%u", unsigned(h), unsigned(m), unsigned(s),
                unsigned(ms));
  return text;
}

std::string VOKFilesModule::ReadS(const std::string& name) {
  // What cannot be opened reads as the empty text; a file (or device) that
  // never ends is refused at the bound instead of filling the memory.
  std::string text;
  size_t got = 0;
  bool longer = false;
  // A regular file needs room for its size (and a byte of growth to notice
  // it grew); pipes and devices get the whole bound.
  struct stat st {};
  size_t room = HostTextLimit;
  if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    room = std::min(HostTextLimit, static_cast<size_t>(st.st_size) + 1);
  text.resize(room);
  if (!ReadFilePrefix(name, text.data(), room, got, &longer)) return {};
  if (room < HostTextLimit && got == room) {
    // It grew since it was looked at: read again with the whole bound.
    text.resize(HostTextLimit);
    if (!ReadFilePrefix(name, text.data(), HostTextLimit, got, &longer)) return {};
  }
  if (longer)
    throw IoError(name, "File too large (more than " + std::to_string(HostTextLimit) + " bytes)",
                  EFBIG);
  text.resize(got);
  text.shrink_to_fit();
  return text;
}

void VOKFilesModule::WriteS(const std::string& name, const std::string& text) {
  ReplaceFile(name, text.data(), text.size());
}

void VOKFilesModule::AppendLine(const std::string& file, const std::string& text) const {
  std::string line;
  if (text.empty()) {
    line = std::string(28, '-');
  } else {
    const LocalDateTime t = Now();
    line = ShortDateText(t) + " " + LongTimeText(t) + " " + text;
  }
  line += '\n';
  AppendToFile(file, line.data(), line.size());
}

void VOKFilesModule::Log(const std::string& text) const { AppendLine(LogFileName, text); }

void VOKFilesModule::Report(const std::string& text) const { AppendLine(ReportFileName, text); }

bool VOKFilesModule::HourlyReport(const std::string& text) {
  const uint16_t hour = Now().hour;
  if (hour == LastHour) return false;
  LastHour = hour;
  Report(text);
  return true;
}

bool VOKFilesModule::MinutlyReport(const std::string& text) {
  const uint16_t minute = Now().minute;
  if (minute == LastMinute) return false;
  LastMinute = minute;
  Report(text);
  return true;
}

std::string VOKFilesModule::ZERKALKA(const std::string& s) { return std::string(s.rbegin(), s.rend()); }
