// The second copy of the file, log and report module as the host sees it:
// the same functions and types as the first copy's exports, with state of its
// own. They have no names of their own in the library; a host reaches them
// through their ordinals.
#pragma once

#include <cstdint>

namespace SecondCopy {
void GetDateTime(uint16_t* hour, uint16_t* minute, uint16_t* second, uint16_t* millisecond);
void GetTimeStr(char** result);
void WriteS(const char* name, const char* text);
void LoadStringFromFile(const char* name, char** result);
void SaveStringToFile(const char* name, const char* text);
void SetReportFileName(const char* name);
void Report(const char* text);
uint8_t HourlyReport(const char* text);
uint8_t MinutlyReport(const char* text);
void SetLogFileName(const char* name);
void Log(const char* text);
void ZERKALKA(const char* text, char** result);
}  // namespace SecondCopy
