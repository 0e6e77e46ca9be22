// Text functions for 8-bit Windows-1251 texts: case rules that know the Russian
// and Ukrainian letters, trimming, deleting and replacing parts, lengthening,
// centring, and the conversion to the DOS Cyrillic code page 866.
#pragma once

#include <cstdint>
#include <string>

char UpCase_(char c);
char DownCase_(char c);
std::string StrUpCase(const std::string& s);
std::string StrDownCase(const std::string& s);
std::string StrFirstUpCase(const std::string& s);
std::string StrDelRemark(const std::string& marker, const std::string& s);
std::string StrDelBeginSpace(const std::string& s);
std::string StrDelEndSpace(const std::string& s);
std::string StrDelSpace(const std::string& s);
std::string StrDelALLSpace(const std::string& s);
std::string StrDELStr(const std::string& part, const std::string& s, uint8_t exactCase);
std::string StrDElALLStr(const std::string& part, const std::string& s, uint8_t exactCase);
std::string StrReplace(const std::string& oldPart, const std::string& newPart, const std::string& s);
std::string StrReplaceALL(const std::string& oldPart, const std::string& newPart,
                          const std::string& s);
std::string EnlargeStrInEnd(const std::string& filler, const std::string& s, uint32_t length);
std::string EnlargeStrInBegin(const std::string& filler, const std::string& s, uint32_t length);
std::string StrToCener(const std::string& s, uint32_t width);
std::string AnsiToAsc(const std::string& s);
