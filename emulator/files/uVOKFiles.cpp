/*
 * Gives the one shared `Files` object a plain-function face: each function calls into it or sets
 * one of its fields, so the log name, the report name and the hour and minute marks are common to
 * all callers of this namespace. A name set here counts from the next Log or Report on; until then
 * the module's defaults hold.
 */
#include "uVOKFiles.h"

namespace uVOKFiles {

VOKFilesModule Files;

void GetDateTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& millisecond) {
  Files.GetDateTime(hour, minute, second, millisecond);
}
std::string GetTimeStr() { return Files.GetTimeStr(); }
std::string ReadS(const std::string& name) { return Files.ReadS(name); }
std::string LoadStringFromFile(const std::string& name) { return Files.ReadS(name); }
void WriteS(const std::string& name, const std::string& text) { Files.WriteS(name, text); }
void SaveStringToFile(const std::string& name, const std::string& text) { Files.WriteS(name, text); }
void SetLogFileName(const std::string& name) { Files.LogFileName = name; }
void Log(const std::string& text) { Files.Log(text); }
void SetReportFileName(const std::string& name) { Files.ReportFileName = name; }
void Report(const std::string& text) { Files.Report(text); }
bool HourlyReport(const std::string& text) { return Files.HourlyReport(text); }
bool MinutlyReport(const std::string& text) { return Files.MinutlyReport(text); }
std::string ZERKALKA(const std::string& text) { return Files.ZERKALKA(text); }

}  // namespace uVOKFiles
