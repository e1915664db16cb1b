#pragma once
// The dialogs' signal handlers and timeouts are called from GTK's and GLib's
// C code, and nothing thrown may unwind through C frames: the plug-in would
// end in std::terminate and GIMP would say it crashed. A handler whose work
// can throw (an allocation when memory runs out, a thread that cannot
// start) does that work through guarded(), which stops whatever is thrown
// there and runs the handler's fallback, so the dialog stays usable.

#include <utility>

// Runs `work`; when it throws, anything at all, runs `fallback` instead,
// whose own exceptions are dropped as well. True when `work` completed.
template <class Work, class Fallback>
bool guarded(Work&& work, Fallback&& fallback) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (...) {
  }
  try {
    std::forward<Fallback>(fallback)();
  } catch (...) {
  }
  return false;
}

template <class Work>
bool guarded(Work&& work) noexcept {
  return guarded(std::forward<Work>(work), [] {});
}
