/*
 * vokemu.h - the C interface of libvokemu.so, the PK-01 Lvov emulator as a
 * library.
 *
 * A host either links it (-lvokemu) or loads it with dlopen("libvokemu.so")
 * and looks the functions up by name. Every function of the numbered index
 * below also has an ordinal, 1..164; VokExportByOrdinal(n) returns the
 * function of ordinal n. Twelve names of the file and log module exist twice
 * (ordinals 27..39 and 47..58), each copy with file names of its own; a lookup
 * by name gives the first copy, VokExportByOrdinal reaches both.
 *
 * Start: InitDLL() creates the emulator's window (QT_QPA_PLATFORM applies as
 * for any Qt program), shows it and returns. From then on the processor runs
 * only inside the guest calls (RunInMemLV, CallInMemLV, RunAndRetCom, ...),
 * and the window works only while the host lets it process messages: during
 * guest calls, WaitClose(), MainFormEmuApplicationProcessMessages() or Pause().
 * Call QuickResetCompAndRetRgPCD7D9() (or load a snapshot) first: the machine
 * is not booted by InitDLL.
 *
 * Threads: one emulated machine per process. The first thread that calls a
 * function of the library owns it from then on, before InitDLL (or
 * StartEmulator) as after it, and every function must be called on that
 * thread; a call from any other thread touches neither the machine nor the
 * window: it returns its failure value (text results the empty text) at once
 * and its message is handed over on the owning thread's next call.
 * Only VokVersion, VokLastError, VokClearError, VokSetMessageHandler,
 * VokExportByOrdinal, VokKeyCode, VokTypable, UpCase_, DownCase_, KoiToAnsi,
 * AnsiToKoi and the time-stamp counter may be called from any thread.
 *
 * Before InitDLL the setters of options (SetFreq, SetMenu, SetGraphicMode,
 * SetOpenOnClose, ...), the registers, ports and memory, the string utilities
 * and the file module work; every call that runs the machine or acts on the
 * window (the guest calls, Pause, WaitClose, the m... commands, the key
 * calls, PasteString, RefreshRegView, QuickResetComp...) returns at once with
 * the message "NAME: the emulator is not started (call InitDLL first)".
 * InitDLL after the window was closed starts a new window (the machine keeps
 * its state); the hosted start does not read the host process's command line.
 *
 * Texts are 8-bit, Windows-1251. Text arguments are zero-terminated; a null
 * pointer counts as the empty text. Text results are delivered through a last
 * argument of type char**: it receives a pointer to a zero-terminated text
 * owned by the library, whose length is also stored in the 4 bytes
 * (little-endian) before its first character, so that binary file contents
 * keep their zero bytes. The text stays valid until the next call of the same
 * export (the same ordinal); copy it to keep it. A null char** is allowed and
 * receives nothing. The host never frees a result.
 *
 * Booleans are bytes, 1 or 0; byte arguments count as true when non-zero.
 *
 * Errors: no call ends or freezes the host; each returns its failure value
 * (false, 0, nothing done, or the empty text) instead. Loaders return false
 * and show nothing; the reason is kept for VokLastError. A file, log or
 * snapshot that cannot be written, a refused call, a text utility asked for
 * more than 16 MiB (16,777,216 characters), a read of more than that,
 * SetGraphicMode past 4096 x 4096, the paste's length limit: each is a
 * message. Messages go to the handler of VokSetMessageHandler when one is
 * set; otherwise the window shows them in a message box, except when the
 * platform is offscreen or minimal (or no window exists yet), where they are
 * written to standard error as "vokemu: " and the text. Errors and warnings
 * are also kept as the last error.
 */
#ifndef VOKEMU_H
#define VOKEMU_H

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define VOKEMU_API __attribute__((visibility("default")))
#else
#define VOKEMU_API
#endif

/* The version of the library; VokVersion() gives the one of the library
 * actually loaded. The library's file name carries the ABI number (SONAME
 * libvokemu.so.1), which stays while the interface stays compatible. */
#define VOKEMU_VERSION_MAJOR 1
#define VOKEMU_VERSION_MINOR 44
#define VOKEMU_VERSION "1.44"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The library itself ------------------------------------------------ */
/* Its version text, as VOKEMU_VERSION; any thread. */
VOKEMU_API const char* VokVersion(void);
/* Kinds of messages: */
#define VOKEMU_MESSAGE_INFORMATION 0
#define VOKEMU_MESSAGE_WARNING 1
#define VOKEMU_MESSAGE_ERROR 2
/* Receives every message of the library (errors, notices, the paste limit,
 * About) instead of a message box, on the thread of InitDLL, text in UTF-8,
 * valid during the call. A null handler gives the messages back to the
 * window (or standard error). The text is the one the user would read, in
 * the language of the host's environment: VOKEMU_LANGUAGE (en, uk, ru, or
 * original for the original program's Russian texts) when set, otherwise
 * LC_ALL, LC_MESSAGES, LANG and LANGUAGE as gettext reads them (Ukrainian
 * for uk, Russian for ru, English for anything else); the kind numbers below
 * and the handler's arguments do not change with the language. VokLastError
 * gives the same language; a loader's reason there stays "PATH: reason". */
typedef void (*VokMessageHandler)(const char* text, int kind, void* user);
VOKEMU_API void VokSetMessageHandler(VokMessageHandler handler, void* user);
/* The text of the last error or warning (UTF-8; empty when none), owned by
 * the library and valid until this thread calls it again. */
VOKEMU_API const char* VokLastError(void);
VOKEMU_API void VokClearError(void);
/* Runs `frames` frames as the window's frame tick does (the machine's cycles
 * of a frame, the picture, sound, the window's key queue, the tape); returns
 * the frames run: fewer when the window closes, and when a breakpoint or
 * watchpoint stops the machine, the frames up to and including the one it
 * stopped in. A paused machine stands still meanwhile. */
VOKEMU_API uint32_t VokStepFrames(uint32_t frames);
/* The whole machine as bytes, with no file in between: the registers, both
 * memories, the ports, the timing inside the frame, the keys held and queued,
 * an active paste, the speaker and the tape deck's position and state (see
 * the README's "Machine states"). VokStateSize gives the bytes a save needs
 * now (it changes a little with the keys queued and the sound pending).
 * VokSaveState writes the state into `buffer` and returns its length, or 0
 * with a message when the buffer is null or smaller than that. VokLoadState
 * puts a state of VokSaveState back (1); a buffer that is not a whole state of
 * a known version is refused (0, the reason as the last error) and the
 * machine stays as it was. The machine then runs on exactly as it did after
 * the save. Neither needs InitDLL. */
VOKEMU_API uint32_t VokStateSize(void);
VOKEMU_API uint32_t VokSaveState(uint8_t* buffer, uint32_t size);
VOKEMU_API uint8_t VokLoadState(const uint8_t* buffer, uint32_t size);
/* The text on the screen, read by the ROM's own font from video memory: one
 * line per row of text that holds a character, "Y X TEXT\n", where Y and X
 * are the pixel position of the row's first character (its cell's top left
 * corner; cells are 6 x 9 pixels) and TEXT is UTF-8 (Latin, Cyrillic,
 * digits, signs; a cell of anything else, graphics or the cursor, reads as
 * '?'). Returns the text's length in bytes; when `buffer` holds that and its
 * terminating NUL (`size` > length), the text is copied there, otherwise
 * nothing is written. Needs no InitDLL. */
VOKEMU_API uint32_t VokScreenText(char* buffer, uint32_t size);
/* Buffers of the library that a host reads in place, without a copy (a
 * numpy view, a texture upload). Each call first brings its buffer up to date
 * with the machine and returns its address, which is the same on every call
 * and stays readable for as long as the library is loaded; the contents
 * change as the machine runs. Read them only: change memory through
 * SetMainMemoryBlock and SetVideoMemoryBlock. From a thread other than the
 * owning one the calls are refused and return null. Need no InitDLL.
 *   VokScreenPixels:  the picture as GetScreenBitmap copies it (65,536 words
 *                     0xFFBBGGRR, bytes R, G, B, 255), redrawn from video memory;
 *   VokScreenRgb:     the same pixels packed as R, G, B bytes (196,608 bytes);
 *   VokScreenIndices: the same pixels as colour indices 0..3 before the
 *                     palette (65,536 bytes, row by row from the top left);
 *   VokVideoMemory:   the 16,384 bytes of video memory;
 *   VokMainMemory:    the 65,536 bytes of main memory. */
VOKEMU_API const uint32_t* VokScreenPixels(void);
VOKEMU_API const uint8_t* VokScreenRgb(void);
VOKEMU_API const uint8_t* VokScreenIndices(void);
VOKEMU_API const uint8_t* VokVideoMemory(void);
VOKEMU_API const uint8_t* VokMainMemory(void);
/* The sound of the frames a host runs (VokStepFrames, VokTypeText), as mono
 * signed 16-bit samples. VokSetSoundCapture(rate) starts it at `rate` samples
 * per second (8000..192000) from the present moment, dropping what waits; 0
 * stops it (the default). Returns 1, or 0 with a message for another rate.
 * VokSoundSamples copies up to `size` waiting samples, oldest first, into
 * `buffer` and returns how many it copied; with a null buffer it copies
 * nothing and returns how many wait. At most ten minutes of samples wait;
 * older ones are dropped. With a handler set (VokSetSoundHandler), each
 * frame's samples go to it instead, on the owning thread, valid during the
 * call; a null handler gives them back to VokSoundSamples. */
VOKEMU_API uint8_t VokSetSoundCapture(uint32_t sampleRate);
VOKEMU_API uint32_t VokSoundSamples(int16_t* buffer, uint32_t size);
typedef void (*VokSoundHandler)(const int16_t* samples, uint32_t count, void* user);
VOKEMU_API void VokSetSoundHandler(VokSoundHandler handler, void* user);
/* The virtual-key code of a key name of the key scripts ("space", "enter",
 * "left", "f1", "a", "7", ...; any case), -1 for an unknown name. */
VOKEMU_API int32_t VokKeyCode(const char* name);
/* 1 when PasteString can type this Windows-1251 character (lower case counts
 * as its capital), 0 when the paste skips it. */
VOKEMU_API uint8_t VokTypable(uint8_t ch1251);
/* Types a Windows-1251 text as a person types it (CR, LF or CR LF is Enter;
 * lower case as capitals; Cyrillic switches the computer's alphabet): each
 * key is held until the ROM has read it, so none is lost while BASIC prints
 * or scrolls. Runs frames as VokStepFrames does until the text is typed and
 * the ROM has printed nothing for 25 frames; returns 1, or 0 when the text
 * is longer than 48,000 characters (refused with the paste's message), the
 * computer stopped reading the keyboard for a minute of frames (the rest
 * untyped) or the window closed. */
VOKEMU_API uint8_t VokTypeText(const char* text1251);

/* ---- Snapshot and dump writer ---------------------------------------- */
/* 1: kind 1 snapshot (variant 0x01, 0x02, 0x31, 0x32), kind 2 memory dump (1..4). */
VOKEMU_API void SaveToFile_(const char* path, uint8_t kind, uint8_t variant);

/* ---- String utilities ------------------------------------------------- */
VOKEMU_API uint8_t UpCase_(uint8_t c);                              /* 2: upper case, Cyrillic too */
VOKEMU_API uint8_t DownCase_(uint8_t c);                            /* 3: lower case by the tables */
VOKEMU_API void StrUpCase(const char* s, char** result);            /* 4: UpCase_ of every character */
VOKEMU_API void StrDownCase(const char* s, char** result);          /* 5: DownCase_ of every character */
VOKEMU_API void StrFirstUpCase(const char* s, char** result);       /* 6: lower case, first Latin letter upper */
VOKEMU_API void StrDelRemark(const char* marker, const char* s, char** result); /* 7: cut from the marker on */
VOKEMU_API void StrDelBeginSpace(const char* s, char** result);     /* 8: without leading spaces */
VOKEMU_API void StrDelEndSpace(const char* s, char** result);       /* 9: without trailing spaces */
VOKEMU_API void StrDelSpace(const char* s, char** result);          /* 10: without both */
VOKEMU_API void StrDelALLSpace(const char* s, char** result);       /* 11: without any space */
VOKEMU_API void StrDELStr(const char* part, const char* s, uint8_t exactCase, char** result);   /* 12: first part deleted */
VOKEMU_API void StrDElALLStr(const char* part, const char* s, uint8_t exactCase, char** result); /* 13: until none is left */
VOKEMU_API void StrReplace(const char* oldPart, const char* newPart, const char* s, char** result);    /* 14: first one */
VOKEMU_API void StrReplaceALL(const char* oldPart, const char* newPart, const char* s, char** result); /* 15: all */
VOKEMU_API void EnlargeStrInEnd(const char* filler, const char* s, uint32_t length, char** result);   /* 16: append filler up to length */
VOKEMU_API void EnlargeStrInBegin(const char* filler, const char* s, uint32_t length, char** result); /* 17: prepend filler up to length */
VOKEMU_API void StrToCener(const char* s, uint32_t width, char** result); /* 18: centred by leading spaces */
VOKEMU_API void AnsiToAsc(const char* s, char** result);            /* 19: Windows-1251 to code page 866 */

/* ---- Character sets --------------------------------------------------- */
VOKEMU_API uint8_t KoiToAnsi(uint8_t code);  /* 20: the computer's KOI-7 code to Windows-1251 */
VOKEMU_API uint8_t AnsiToKoi(uint8_t ch);    /* 21: Windows-1251 to KOI-7 */

/* ---- Program loader --------------------------------------------------- */
/* 22: loads a tape image, snapshot or memory dump; true when a reader took it. */
VOKEMU_API bool LoadFromFile(const char* path);

/* ---- Assembler and memory windows ----------------------------------- */
VOKEMU_API void SetAsmView(uint8_t mode);       /* 23: 1 show, 0 hide the assembler window */
VOKEMU_API void SetMemoryView(uint8_t mode);    /* 24: 1 show, 0 hide the memory window */
VOKEMU_API void SetFPSMemoryView(uint8_t fps);  /* 25: store the rate; refresh as the screen */
VOKEMU_API uint8_t GetFPSMemoryView(void);      /* 26: the stored rate */

/* ---- File, log and report module, first copy (ordinals 27..39) -------- */
/* Relative names are relative to the current folder. */
VOKEMU_API void GetDateTime(uint16_t* hour, uint16_t* minute, uint16_t* second,
                            uint16_t* millisecond);           /* 27: local time of day */
VOKEMU_API void GetTimeStr(char** result);                    /* 28: "9:5:3.42" for 09:05:03.042 */
VOKEMU_API void ReadS(const char* name, char** result);       /* 29: whole file, empty if unreadable */
VOKEMU_API void WriteS(const char* name, const char* text);   /* 30: create or replace the file */
VOKEMU_API void LoadStringFromFile(const char* name, char** result); /* 31: as ReadS */
VOKEMU_API void SaveStringToFile(const char* name, const char* text); /* 32: as WriteS */
VOKEMU_API void SetReportFileName(const char* name);          /* 33: default "Report.txt" */
VOKEMU_API void Report(const char* text);                     /* 34: append a dated line */
VOKEMU_API uint8_t HourlyReport(const char* text);            /* 35: Report once per new hour */
VOKEMU_API uint8_t MinutlyReport(const char* text);           /* 36: Report once per new minute */
VOKEMU_API void SetLogFileName(const char* name);             /* 37: default ".log" */
VOKEMU_API void Log(const char* text);                        /* 38: append a dated line */
VOKEMU_API void ZERKALKA(const char* text, char** result);    /* 39: the text reversed */
/* Ordinals 47..58 are the second copy (no ReadS), reachable by ordinal only:
 * 47 GetDateTime, 48 GetTimeStr, 49 WriteS, 50 LoadStringFromFile,
 * 51 SaveStringToFile, 52 SetReportFileName, 53 Report, 54 HourlyReport,
 * 55 MinutlyReport, 56 SetLogFileName, 57 Log, 58 ZERKALKA; same types. */

/* ---- Guest calls ------------------------------------------------------ */
/* Paced calls run at the emulated speed, waiting for frame ticks; Quick calls
 * run unpaced. All let the window process messages while they run, wait
 * while the emulator is paused (until the pause is lifted in the window or by
 * SetPause(0), or the window closes), and end at once when the window has been
 * closed (unless SetExitUnderCloseForm(0)). Each executes at least one
 * instruction. None checks the tape and TTY traps of the frame loop.
 * A guest call made while the machine stands at a stop of the debugger (a
 * breakpoint or watchpoint hit, by VokStepFrames or an earlier call) runs
 * nothing: it returns at once, with the error message "NAME: the machine
 * stands at REASON; nothing was run (resume it first: SetPause(0))"; a stop
 * reached inside a running call ends that call there (see the debugger below). */
VOKEMU_API void CallInMemLV(uint16_t address);       /* 40: CALL address; ends at the return to 0x8003 */
VOKEMU_API void RunAndRetCom(uint64_t count);        /* 41: count instructions (at least one), paced */
VOKEMU_API void QuickRunAndRetCom(uint64_t count);   /* 42: count instructions, unpaced */
VOKEMU_API void RunAndRetRgPC(uint16_t address);     /* 43: until PC = address after an instruction, paced */
VOKEMU_API void QuickRunAndRetRgPC(uint16_t address);/* 44: the same, unpaced */
VOKEMU_API void RunInMemLV(uint16_t address);        /* 45: PC = address; runs until the window closes */
VOKEMU_API void SetExitUnderCloseForm(uint8_t flag); /* 46: 1 (default): a closed window ends calls */

/* ---- Window commands and options --------------------------------------- */
VOKEMU_API void MainFormEmuApplicationProcessMessages(void); /* 59: process pending window messages once */
VOKEMU_API void RefreshScreen(void);                /* 60: redraw the picture from video memory now */
VOKEMU_API void Pause(void);                        /* 61: Pause command; while paused, waits until resumed */
VOKEMU_API void SetPause(uint8_t value);            /* 62: enter (1) or leave (0) pause, remembering the state */
VOKEMU_API void RestorePause(void);                 /* 63: back to the state before the last SetPause */
VOKEMU_API void SetFPSscreen(uint8_t fps);          /* 64: frames per second (0 ignored) */
VOKEMU_API uint8_t GetFPSscreen(void);              /* 65 */
VOKEMU_API void SetFreq(int32_t cycles);            /* 66: cycles per frame; values <= 0 ignored */
VOKEMU_API int32_t GetFreq(void);                   /* 67 */
VOKEMU_API uint8_t f_CloseForm(void);               /* 68: 1 once the main window has closed */
VOKEMU_API void SetOpenOnClose(uint8_t flag);       /* 69: resume the on-close snapshot at start */
VOKEMU_API void SetSaveOnTimer(uint8_t flag);       /* 70: snapshot every minute */
VOKEMU_API void SetSaveOnPause(uint8_t flag);       /* 71: snapshot on pause */
VOKEMU_API void MainFormEmuFormKeyUp(uint16_t key, uint8_t shift); /* 72: key release (virtual key); shift unread */
VOKEMU_API void MainFormEmuFormKeyDown(uint16_t key, uint8_t shift); /* 73: key press; shift bit 0 Shift, 1 Alt, 2 Ctrl */
VOKEMU_API void SetKeyUp(uint8_t flag);             /* 74: the window's own key releases reach the matrix */
VOKEMU_API void SetKeyDown(uint8_t flag);           /* 75: the window's own key presses reach the matrix */
VOKEMU_API void SetSaveOnClose(uint8_t flag);       /* 76: snapshot on close */
VOKEMU_API void SetDragAcceptFiles(uint8_t flag);   /* 77: accept dropped files (read at window creation) */
VOKEMU_API void SetHaltOnCloseForm(uint8_t flag);   /* 78: closing the window ends the process */
VOKEMU_API void mOpen(void);                        /* 79: File / Open dialog */
VOKEMU_API void mReOpen(void);                      /* 80: File / ReOpen */
VOKEMU_API void mQuickOpen(void);                   /* 81: File / QuickOpen */
VOKEMU_API void mQuickSave(void);                   /* 82: File / QuickSave */
VOKEMU_API void mSave(void);                        /* 83: File / Save... dialog */
VOKEMU_API void mGenerateToKOS(void);               /* 84: File / Generate to KOS dialog */
VOKEMU_API void mFullResetCPU(void);                /* 85: File / Full Reset CPU */
VOKEMU_API void mQuickResetCPU(void);               /* 86: File / Quick Reset CPU */
VOKEMU_API void mPause(void);                       /* 87: toggle the pause, no waiting */
VOKEMU_API void mExit(void);                        /* 88: close the main window */
VOKEMU_API void SetGraphicMode(uint16_t width, uint16_t height); /* 89: client area (width + 1) x (height + 1), toolbar inside; at most 4096 x 4096 */
VOKEMU_API void mPasteFromClipboard1(void);         /* 90: type the clipboard, paced by cycles */
VOKEMU_API void mPasteFromClipboard2(void);         /* 91: type the clipboard, waiting for the echo */
VOKEMU_API void mAssembler(void);                   /* 92: show or hide the assembler window */
VOKEMU_API void mRegistersAndFlags(void);           /* 93: show or hide the register window */
VOKEMU_API void mMemory(void);                      /* 94: show or hide the memory window */
VOKEMU_API void mLog(uint8_t flag);                 /* 95: TTY log on or off */
VOKEMU_API void mAbout(void);                       /* 96: message box with the title */
VOKEMU_API void SetMenu(uint8_t value);             /* 97: 1 show, 0 hide the menus */
VOKEMU_API void SetMainFromStayOnTop(uint8_t flag); /* 98: window stays on top */
VOKEMU_API void SetMainFromPos(int32_t left, int32_t top); /* 99: window position */
VOKEMU_API void SetProcessQuickKeysMenu(uint8_t value); /* 100: menu shortcuts */
VOKEMU_API void SetToolBar(uint8_t value);          /* 101: toolbar file and reset controls enabled */
VOKEMU_API void SetMainFromDrawScreen(uint8_t flag);/* 102: frame ticks redraw the screen */

/* ---- Register window ---------------------------------------------------- */
VOKEMU_API void SetRegisterAndFlagsView(uint8_t mode); /* 103: 1 show, 0 hide */
VOKEMU_API void SetInfo(const char* text);          /* 104: bottom line, first 255 characters */
VOKEMU_API void GetInfo(char** result);             /* 105: the bottom line */
VOKEMU_API void SetFPSregView(uint8_t fps);         /* 106: store the rate; refresh as the screen */
VOKEMU_API uint8_t GetFPSregView(void);             /* 107: the stored rate */
VOKEMU_API void RefreshRegView(void);               /* 108: refresh the values now */

/* ---- Time-stamp counter ------------------------------------------------- */
VOKEMU_API void delay(uint64_t ticks);              /* 109: busy-wait this many ticks */
VOKEMU_API uint64_t GetTestRDTSC(void);             /* 110: calibrate: ticks per second (sleeps 100 ms) */
VOKEMU_API uint64_t RDTSC(void);                    /* 111: the tick counter */
VOKEMU_API void delayBegin(void);                   /* 112: start mark for delayEnd */
VOKEMU_API void delayEnd(uint64_t ticks);           /* 113: busy-wait until mark + ticks */

/* ---- Registers, flags, ports ------------------------------------------- */
VOKEMU_API uint64_t GetStatusINport(void);          /* 114: always 0 */
VOKEMU_API uint64_t GetStatusOUTport(void);         /* 115: always 0 */
VOKEMU_API void SetFlagS(uint8_t on);               /* 116 */
VOKEMU_API void SetFlagZ(uint8_t on);               /* 117 */
VOKEMU_API void SetFlag5(uint8_t on);               /* 118 */
VOKEMU_API void SetFlagAc(uint8_t on);              /* 119 */
VOKEMU_API void SetFlag3(uint8_t on);               /* 120 */
VOKEMU_API void SetFlagP(uint8_t on);               /* 121 */
VOKEMU_API void SetFlagC(uint8_t on);               /* 122 */
VOKEMU_API uint8_t FlagS(void);                     /* 123: 1 or 0 */
VOKEMU_API uint8_t FlagZ(void);                     /* 124 */
VOKEMU_API uint8_t Flag5(void);                     /* 125 */
VOKEMU_API uint8_t FlagAc(void);                    /* 126 */
VOKEMU_API uint8_t Flag3(void);                     /* 127 */
VOKEMU_API uint8_t FlagP(void);                     /* 128 */
VOKEMU_API uint8_t FlagC(void);                     /* 129 */
VOKEMU_API uint8_t GetRgA(void);                    /* 130 */
VOKEMU_API uint8_t GetRgB(void);                    /* 131 */
VOKEMU_API uint8_t GetRgC(void);                    /* 132 */
VOKEMU_API uint8_t GetRgD(void);                    /* 133 */
VOKEMU_API uint8_t GetRgE(void);                    /* 134 */
VOKEMU_API uint8_t GetRgH(void);                    /* 135 */
VOKEMU_API uint8_t GetRgL(void);                    /* 136 */
VOKEMU_API uint8_t GetRgF(void);                    /* 137 */
VOKEMU_API uint16_t GetRgSP(void);                  /* 138 */
VOKEMU_API uint16_t GetRgPC(void);                  /* 139 */
VOKEMU_API uint16_t GetRgBC(void);                  /* 140 */
VOKEMU_API uint16_t GetRgDE(void);                  /* 141 */
VOKEMU_API uint16_t GetRgHL(void);                  /* 142 */
VOKEMU_API uint16_t GetRgPSW(void);                 /* 143: A high, F low */
VOKEMU_API void SetRgA(uint8_t v);                  /* 144 */
VOKEMU_API void SetRgB(uint8_t v);                  /* 145 */
VOKEMU_API void SetRgC(uint8_t v);                  /* 146 */
VOKEMU_API void SetRgD(uint8_t v);                  /* 147 */
VOKEMU_API void SetRgE(uint8_t v);                  /* 148 */
VOKEMU_API void SetRgH(uint8_t v);                  /* 149 */
VOKEMU_API void SetRgL(uint8_t v);                  /* 150 */
VOKEMU_API void SetRgF(uint8_t v);                  /* 151 */
VOKEMU_API void SetRgPC(uint16_t v);                /* 152 */
VOKEMU_API void SetRgBC(uint32_t v);                /* 153: low 16 bits read */
VOKEMU_API void SetRgDE(uint32_t v);                /* 154: low 16 bits read */
VOKEMU_API void SetRgHL(uint32_t v);                /* 155: low 16 bits read */
VOKEMU_API void SetRgPSW(uint16_t v);               /* 156: A high, F low */
VOKEMU_API void SetRgSP(uint16_t v);                /* 157 */
VOKEMU_API void SetPorts(uint8_t index, uint8_t value); /* 158: port latch cell, no decoding */
VOKEMU_API uint8_t GetPorts(uint8_t index);         /* 159 */

/* ---- Debugger (no ordinals) ------------------------------------------------
 * Breakpoints and watchpoints stop the machine as the window's debugger does:
 * it pauses before the instruction at the breakpoint, or after the instruction
 * that made a watched access, and a running guest call returns there. They are
 * not saved in snapshots; loading a tape image clears the breakpoints. */
/* Sets a breakpoint at address, with a condition ("" or NULL: always), e.g.
 * "A==3", "HL>=9000", "[BE1D]&80" (hexadecimal numbers, registers A..L F BC DE
 * HL SP PC, [x] a byte of memory, operators || && == != < <= > >= | ^ & + - ! ~).
 * 1 when set; 0 when the condition is not one (a warning message says why). */
VOKEMU_API int VokSetBreakpoint(uint16_t address, const char* condition);
/* The same at a place named as the debugger's address fields name one: a
 * hexadecimal address, a label of the program's debug information or symbols
 * ("Draw"), a label with an offset ("Draw+2") or a source line ("game.asm:40").
 * A breakpoint set by label or line follows it when the program is rebuilt in
 * the window. 1 when set; 0 when the place or the condition is not one. */
VOKEMU_API int VokSetBreakpointAt(const char* where, const char* condition);
VOKEMU_API void VokClearBreakpoint(uint16_t address);
VOKEMU_API void VokClearBreakpoints(void);
/* Watches length bytes from start (1..65536, wrapping) for reads (kind 1),
 * writes (2) or both (3); at most 16. 1 when set, 0 refused (with a warning).
 * While a watchpoint is set every instruction takes the single step. */
VOKEMU_API int VokSetWatchpoint(uint16_t start, uint32_t length, uint8_t kind);
VOKEMU_API void VokClearWatchpoints(void);
/* Why the machine stopped last: "" before any stop, "breakpoint C000",
 * "breakpoint 0105 (A==3)", "watchpoint: write 9000 00->FF at PC 0105",
 * "stepped out". Library-owned, valid until the next call. */
VOKEMU_API const char* VokStopReason(void);
/* 1 while the machine stands at a breakpoint's or watchpoint's stop (until
 * SetPause(0) resumes it), 0 otherwise. */
VOKEMU_API uint8_t VokStopped(void);

/* ---- Start-up ------------------------------------------------------------ */
/* 160: stand-alone start (the process's command line); returns when the window
 * has closed, with the program's exit status (0, or 1 when the start failed
 * or a close by signal could not save), and never ends the process itself. */
VOKEMU_API int32_t StartEmulator(void);
/* 161: hosted start: create and show the window, return 1; 0 with a message
 * (VokLastError, the message handler) when no window can be made: no display
 * (no X11 or Wayland server and no QT_QPA_PLATFORM that needs none), no ROM images. */
VOKEMU_API uint8_t InitDLL(void);
VOKEMU_API void WaitClose(void);      /* 162: process messages until the window has closed */
VOKEMU_API void QuickResetComp(void); /* 163: reset, then 2,000,000 instructions unpaced */
VOKEMU_API void QuickResetCompAndRetRgPCD7D9(void); /* 164: reset, run unpaced until PC = 0xD7D9 */

/* ---- The ordinals -------------------------------------------------------- */
/* The function of ordinal 1..164 (cast it to its type above); null otherwise. */
VOKEMU_API void* VokExportByOrdinal(int32_t ordinal);

/* ---- Beyond the numbered index: direct access for hosts ----------------- */
/* Blocks of MainMemory (addresses wrap at 65,536) and of VideoMemory (offsets
 * wrap at 16,384), read and written past the memory map, as the loaders do;
 * writes into 0xC000..0xFFFF change the ROM copy. */
VOKEMU_API void GetMainMemoryBlock(uint16_t address, uint8_t* buffer, uint32_t length);
VOKEMU_API void SetMainMemoryBlock(uint16_t address, const uint8_t* buffer, uint32_t length);
VOKEMU_API void GetVideoMemoryBlock(uint16_t offset, uint8_t* buffer, uint32_t length);
VOKEMU_API void SetVideoMemoryBlock(uint16_t offset, const uint8_t* buffer, uint32_t length);
/* The 256 x 256 picture as it stands now, redrawn from video memory first:
 * 65,536 pixels row by row from the top left, each 32-bit word 0xFFBBGGRR
 * (bytes R, G, B, 255 in memory). */
VOKEMU_API void GetScreenBitmap(uint32_t* pixels);
/* Types a Windows-1251 text into the running ROM as the clipboard paste does
 * (variant 1 paced by cycles, 2 waiting for the ROM's echo; CR or LF is Enter).
 * The machine runs meanwhile, at full speed, inside the pause bracket. */
VOKEMU_API void PasteString(const char* text, uint8_t variant);

#ifdef __cplusplus
}
#endif

#endif /* VOKEMU_H */
