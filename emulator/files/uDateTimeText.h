// The local date and time as this system writes them: the short date text
// "dd.mm.yyyy" and the long time text "hh:mm:ss" (the forms of a Russian
// desktop), independent of the host's locale so that file names sort.
#pragma once

#include <cstdint>
#include <string>

struct LocalDateTime {
  int year, month, day;
  uint16_t hour, minute, second, millisecond;
};

LocalDateTime LocalNow();
std::string ShortDateText(const LocalDateTime& t);
std::string LongTimeText(const LocalDateTime& t);
