// The first copy of the general file module; the KolibriOS image is written
// with its WriteS.
#pragma once

#include <cstdint>
#include <string>

#include "uVOKFilesModule.h"

namespace uVOKFiles {

extern VOKFilesModule Files;

void GetDateTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& millisecond);
std::string GetTimeStr();
std::string ReadS(const std::string& name);
std::string LoadStringFromFile(const std::string& name);
void WriteS(const std::string& name, const std::string& text);
void SaveStringToFile(const std::string& name, const std::string& text);
void SetLogFileName(const std::string& name);
void Log(const std::string& text);
void SetReportFileName(const std::string& name);
void Report(const std::string& text);
bool HourlyReport(const std::string& text);
bool MinutlyReport(const std::string& text);
std::string ZERKALKA(const std::string& text);

}  // namespace uVOKFiles
