// Linux calls the core's file code uses that emscripten's C library lacks;
// included ahead of every source of the browser build, defined in uWebMachine.cpp.
#pragma once

#include <fcntl.h>
#include <stdio.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

#ifdef __cplusplus
extern "C" {
#endif
int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
              unsigned int flags);
#ifdef __cplusplus
}
#endif
