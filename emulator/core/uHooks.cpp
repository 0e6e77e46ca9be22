#include "uHooks.h"

#include <utility>
#include <vector>

CoreHookTable CoreHooks;

namespace {
std::vector<std::string> Deferred;
}

void DeferMessage(const std::string& text1251) { Deferred.push_back(text1251); }

size_t ShowDeferredMessages() {
  // Taken first: a message box runs events, and a frame inside it may defer more.
  std::vector<std::string> now;
  now.swap(Deferred);
  for (const std::string& text : now) HookShowMessage(text);
  return now.size();
}
