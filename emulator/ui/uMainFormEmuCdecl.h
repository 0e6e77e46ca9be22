// The window's commands and options as plain functions under their export
// names. The menu and toolbar call these, so a click and a host's call do the
// same thing. Setters only store; the settings pass applies (every 100 ms).
#pragma once

#include <cstdint>

extern "C" {
void MainFormEmuApplicationProcessMessages();
void Pause();
void SetFPSscreen(uint8_t fps);
uint8_t GetFPSscreen();
uint8_t f_CloseForm();
void SetFreq(int32_t cycles);
int32_t GetFreq();
void SetOpenOnClose(uint8_t flag);
void SetSaveOnTimer(uint8_t flag);
void SetSaveOnClose(uint8_t flag);
void SetSaveOnPause(uint8_t flag);
void SetDragAcceptFiles(uint8_t flag);
void SetHaltOnCloseForm(uint8_t flag);
void SetKeyUp(uint8_t flag);
void SetKeyDown(uint8_t flag);
void SetMenu(uint8_t value);
void SetMainFromStayOnTop(uint8_t flag);
void SetMainFromPos(int32_t left, int32_t top);
void SetProcessQuickKeysMenu(uint8_t value);
void SetToolBar(uint8_t value);
void SetMainFromDrawScreen(uint8_t flag);
void SetPause(uint8_t value);
void RestorePause();

void mOpen();
void mReOpen();
void mQuickOpen();
void mQuickSave();
void mSave();
void mFullResetCPU();
void mQuickResetCPU();
void mPause();
void mExit();
void mPasteFromClipboard1();
void mPasteFromClipboard2();
void mLog(uint8_t flag);
void mAbout();

void MainFormEmuFormKeyDown(uint16_t key, uint8_t shift);
// The key alone; the window passes its modifier set as well, which is not read.
void MainFormEmuFormKeyUp(uint16_t key, uint8_t shift = 0);
}

// The key handling behind the two key exports. The window's own keys go
// through the key queue (queued), which holds each key long enough for the
// ROM's scan; a host's calls reach the matrix at once.
// `queued`: through the key queue, with `ch1251` the character the host key
// produced (0 none) for natural typing; else straight into the matrix.
void FormKeyDown(uint16_t key, uint8_t shift, bool queued, uint8_t ch1251 = 0);
void FormKeyUp(uint16_t key, uint8_t shift, bool queued);

// The clipboard's text in Windows-1251, line ends as CR LF; typed by the paste.
void PasteClipboard(uint8_t mode);
