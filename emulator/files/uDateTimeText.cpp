/*
 * Reads the clock once and formats the local fields as zero-padded text; seconds and milliseconds
 * come from that one reading, so they belong together.
 */
#include "uDateTimeText.h"

#include <cstdio>
#include <ctime>

LocalDateTime LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. Nanoseconds are
  // truncated to 0..999 milliseconds.
  return LocalDateTime{local.tm_year + 1900,
                       local.tm_mon + 1,
                       local.tm_mday,
                       static_cast<uint16_t>(local.tm_hour),
                       static_cast<uint16_t>(local.tm_min),
                       static_cast<uint16_t>(local.tm_sec),
                       static_cast<uint16_t>(now.tv_nsec / 1000000)};
}

std::string ShortDateText(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.day, t.month, t.year);
  return text;
}

std::string LongTimeText(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(t.hour), unsigned(t.minute),
                unsigned(t.second));
  return text;
}
