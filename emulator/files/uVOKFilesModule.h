// The general file module: whole-file read and write of a byte string, an
// appending log and report, the time of day. It exists twice, as uVOKFiles and
// uVOKFilesLV, each with its own file names and hour and minute marks.
#pragma once

#include <cstdint>
#include <string>

#include "uDateTimeText.h"

class VOKFilesModule {
 public:
  VOKFilesModule();

  std::string LogFileName = ".log";
  std::string ReportFileName = "Report.txt";
  uint16_t LastHour = 0, LastMinute = 0;
  // The clock; tests set their own.
  LocalDateTime (*Now)() = LocalNow;

  void GetDateTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& millisecond) const;
  std::string GetTimeStr() const;
  // The whole file; empty when it cannot be opened. A file longer than
  // TextFileMaxBytes raises IoError.
  static std::string ReadS(const std::string& name);
  // Creates or replaces the file with exactly these bytes (atomically).
  static void WriteS(const std::string& name, const std::string& text);
  void Log(const std::string& text) const;
  void Report(const std::string& text) const;
  bool HourlyReport(const std::string& text);
  bool MinutlyReport(const std::string& text);
  static std::string ZERKALKA(const std::string& s);

 private:
  void AppendLine(const std::string& file, const std::string& text) const;
};
