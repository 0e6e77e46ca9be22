#include "uHostBoundary.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "uCodePage1251.h"

namespace {
std::mutex Lock;  // guards everything below, for refusals from other threads
std::thread::id Owner;
std::atomic<bool> Owned{false};
HostMessageHandler Handler = nullptr;
void* HandlerUser = nullptr;
std::string LastError;
// Messages of calls refused on other threads, shown on the owning thread.
std::vector<std::pair<std::string, MessageKind>> Waiting;

// Information leaves the earlier error in place. Takes Lock itself, and the mutex is not
// recursive, so a caller must not hold it.
void Remember(const std::string& textUtf8, MessageKind kind) {
  if (kind == MessageKind::Information) return;
  std::lock_guard<std::mutex> guard(Lock);
  LastError = textUtf8;
}

void ShowWaitingMessages() {
  std::vector<std::pair<std::string, MessageKind>> messages;
  {
    std::lock_guard<std::mutex> guard(Lock);
    if (Waiting.empty()) return;
    // Swapped out under the lock and shown after it: showing may end in DeliverToHost, which takes
    // Lock again.
    messages.swap(Waiting);
  }
  for (const auto& [text1251, kind] : messages) HookShowMessage(text1251, kind);
}
}  // namespace

// The first thread that calls in owns the machine from then on, before the
// start as after it: two threads that both begin with, say, LoadFromFile would
// otherwise share the file buffers with no lock.
void ClaimHostThread() { OnHostThread(); }

bool OnHostThread() {
  const std::thread::id self = std::this_thread::get_id();
  std::lock_guard<std::mutex> guard(Lock);
  if (!Owned) {
    Owner = self;
    Owned = true;
  }
  return Owner == self;
}

void SetHostMessageHandler(HostMessageHandler handler, void* user) {
  std::lock_guard<std::mutex> guard(Lock);
  Handler = handler;
  HandlerUser = user;
}

bool HostHandlerSet() {
  std::lock_guard<std::mutex> guard(Lock);
  return Handler != nullptr;
}

bool DeliverToHost(const std::string& textUtf8, MessageKind kind) {
  Remember(textUtf8, kind);
  HostMessageHandler handler;
  void* user;
  {
    std::lock_guard<std::mutex> guard(Lock);
    // Handler and user pointer are copied together, so they always match, and the call is made
    // unlocked: a handler may then ask for the last error or replace itself without a deadlock.
    handler = Handler;
    user = HandlerUser;
  }
  if (!handler) return false;
  handler(textUtf8.c_str(), static_cast<int>(kind), user);
  return true;
}

std::string HostLastError() {
  std::lock_guard<std::mutex> guard(Lock);
  return LastError;
}

void ClearHostLastError() {
  std::lock_guard<std::mutex> guard(Lock);
  LastError.clear();
}

void SetHostLastError(const std::string& textUtf8) { Remember(textUtf8, MessageKind::Error); }

void ShowMessageWithoutWindow(const std::string& text1251, MessageKind kind) {
  const std::string utf8 = Utf8FromCp1251(text1251);
  if (DeliverToHost(utf8, kind)) return;
  std::fprintf(stderr, "vokemu: %s\n", utf8.c_str());
  std::fflush(stderr);
}

bool HostCallAllowed(const char* name, bool needsFrontEnd) {
  if (!OnHostThread()) {
    // Nothing of the machine or the window is touched here: the message is
    // remembered and waits for the owning thread.
    const std::string text = std::string(name) +
                             ": called from a thread other than the one that started the emulator; "
                             "the call was refused";
    Remember(text, MessageKind::Error);
    std::lock_guard<std::mutex> guard(Lock);
    // At most 16 refusals wait, so a thread that keeps calling cannot grow the list; later ones
    // still become the last error.
    if (Waiting.size() < 16) Waiting.emplace_back(text, MessageKind::Error);
    return false;
  }
  ShowWaitingMessages();
  // An installed ProcessMessages hook serves as the sign that the front end has started.
  if (needsFrontEnd && !CoreHooks.ProcessMessages) {
    HookShowMessage(std::string(name) + ": the emulator is not started (call InitDLL first)",
                    MessageKind::Error);
    return false;
  }
  return true;
}

void ReportAtBoundary(const char* name, std::exception_ptr error) {
  std::string text;
  try {
    // Rethrown to sort it by type; bad_alloc must be caught before its base class std::exception.
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    text = std::string(name) + ": out of memory";
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = std::string(name) + ": failed";
  }
  try {
    // Exception texts carry file names in the system's encoding (UTF-8).
    HookShowMessage(IsValidUtf8(text) ? Cp1251FromUtf8(text) : text, MessageKind::Error);
  } catch (...) {
    // A report that itself fails must still not reach the host.
  }
}
