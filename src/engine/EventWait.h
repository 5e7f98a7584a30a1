#pragma once

#include <functional>

// Runs the thread's event loop until done() holds or ms milliseconds have
// passed; true when done() holds. Between events the thread sleeps in the
// event dispatcher (waking every few milliseconds to look at done() again)
// instead of spinning, so engines measured or played against meanwhile keep
// the processor.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000);
