// The few services of the window that the Qt-free code needs. The front end
// installs them at start; tests and tools install their own. Every hook may be
// left empty, in which case the service does nothing (a message then goes to
// the host's handler or to standard error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How a message to the user is meant: the window picks the box's icon by it, a
// host's message handler receives it as a number.
enum class MessageKind { Information = 0, Warning = 1, Error = 2 };

struct CoreHookTable {
  // Let the window run its pending events once (paced guest execution, paste).
  void (*ProcessMessages)() = nullptr;
  // Show a message to the user (a box in the window) with a Windows-1251 text.
  void (*ShowMessage)(const std::string& text1251, MessageKind kind) = nullptr;
  // Set the main window's title (Windows-1251).
  void (*SetTitle)(const std::string& text1251) = nullptr;
  // Repaint the window from the picture buffer.
  void (*PresentScreen)() = nullptr;

  // Processor traps at ROM addresses. Filled by the tape interception and the TTY log.
  void (*InterceptBsave)() = nullptr;
  void (*InterceptBload)() = nullptr;
  void (*TtyLogChar)(uint8_t koiChar) = nullptr;

  // Like ProcessMessages, but sleeps until an event comes: a guest call held by
  // the pause waits here instead of spinning. Empty: ProcessMessages serves.
  void (*WaitMessages)() = nullptr;
};

extern CoreHookTable CoreHooks;

inline void HookProcessMessages() {
  if (CoreHooks.ProcessMessages) CoreHooks.ProcessMessages();
}
inline void HookWaitMessages() {
  if (CoreHooks.WaitMessages)
    CoreHooks.WaitMessages();
  else
    HookProcessMessages();
}
// With no window to show it, the message goes to the host's handler or to
// standard error.
void ShowMessageWithoutWindow(const std::string& text1251, MessageKind kind);
inline void HookShowMessage(const std::string& text1251, MessageKind kind = MessageKind::Error) {
  if (CoreHooks.ShowMessage)
    CoreHooks.ShowMessage(text1251, kind);
  else
    ShowMessageWithoutWindow(text1251, kind);
}
// A message raised while the processor runs (a trap whose file failed) waits
// for the end of the frame, so that the frame itself is never cut short; the
// frame's owner shows what waits once the frame's work is done.
void DeferMessage(const std::string& text1251);
// Returns how many it showed.
size_t ShowDeferredMessages();

inline void HookSetTitle(const std::string& text1251) {
  if (CoreHooks.SetTitle) CoreHooks.SetTitle(text1251);
}
inline void HookPresentScreen() {
  if (CoreHooks.PresentScreen) CoreHooks.PresentScreen();
}
