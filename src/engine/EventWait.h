#pragma once

#include <functional>

// Runs the thread's event loop until done() holds or ms milliseconds have
// passed; true when done() holds. Between events the thread sleeps in the
// event dispatcher instead of polling, so engines measured or played against
// meanwhile keep the processor.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000);
