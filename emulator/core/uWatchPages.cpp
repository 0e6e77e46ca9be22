/*
 * Keeps the page marks that the fast loop's watch test reads, and answers the same test for the
 * prefetched opcode through a switch with one template instance per opcode.
 */
#include "uWatchPages.h"

#include <cstring>

uint8_t WatchedPages[256];
uint32_t WatchedPageCount = 0;
void (*NoteWatchedInstruction)() = nullptr;
uint8_t WatchCheckOwed = 0;

void MarkWatchedPages(uint16_t start, uint32_t length) {
  if (length == 0) return;
  const uint32_t last = length >= 0x10000 ? 0xFFFF : length - 1;
  for (uint32_t page = start >> 8; page <= ((start + last) >> 8); ++page) {
    uint8_t& mark = WatchedPages[page & 0xFF];
    // FFF0 with length 0020 marks pages FF and 00; a page already marked is not counted again.
    if (mark == 0) ++WatchedPageCount;
    mark = 1;
  }
}

void ClearWatchedPages() {
  std::memset(WatchedPages, 0, sizeof WatchedPages);
  WatchedPageCount = 0;
  WatchCheckOwed = 0;
}

bool PrefetchedTouchesWatchedPage() {
  const i8080::GlobalState s;
  switch (OpCode) {
#define VOK_WATCH_CASE(op) \
  case op:                 \
    return i8080::TouchesWatchedPage<op>(s);
    VOK_EACH_OPCODE(VOK_WATCH_CASE)
#undef VOK_WATCH_CASE
  }
  return false;
}
