/*
 * Reads and writes whole texts and appends stamped lines to the log and report files. Log and
 * Report both go through AppendLine; the hourly and minutely reports first compare the clock with
 * a stored mark and call Report only when it has changed.
 */
#include "uVOKFilesModule.h"

#include <algorithm>
#include <cstdio>

#include "io/uFileIo.h"

// The marks start at the present time, so nothing is reported until the hour or minute changes.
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
  // The numbers are not padded: 3 ms past 9:05:07 gives "9:5:7.3".
  std::snprintf(text, sizeof text, "%u:%u:%u.%u", unsigned(h), unsigned(m), unsigned(s),
                unsigned(ms));
  return text;
}

std::string VOKFilesModule::ReadS(const std::string& name) {
  std::string text;
  // A file that cannot be opened reads as empty; one past the bound (a device
  // that never ends among them) is refused with its name.
  if (!ReadWholeFile(name, text, TextFileMaxBytes)) text.clear();
  return text;
}

void VOKFilesModule::WriteS(const std::string& name, const std::string& text) {
  ReplaceFile(name, text.data(), text.size());
}

void VOKFilesModule::AppendLine(const std::string& file, const std::string& text) const {
  std::string line;
  // An empty text draws a separator line without a time stamp.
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
  // The mark moves before the report is written, so if writing throws, that hour is not tried
  // again. With the mark at 13, a call at 14:20 reports and one at 14:50 returns false.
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

// Reverses bytes, not characters, so it suits 8-bit texts only.
std::string VOKFilesModule::ZERKALKA(const std::string& s) { return std::string(s.rbegin(), s.rend()); }
