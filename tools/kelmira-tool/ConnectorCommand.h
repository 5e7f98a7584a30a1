#pragma once

#include "connector/Screen.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Lets the timers run for ms milliseconds, or until done() says so (the
// event loop, or a test's clock).
using TRunFor = std::function<void(int ms, const std::function<bool()>& done)>;

// "kelmira-tool connector ...": args[0] is "connector". Returns the exit code.
int RunConnectorCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, IScreen& screen,
    ITimerService& timers, const TRunFor& runFor);

// A window text for printing: valid UTF-8 as it is, any other byte as \xNN.
std::string PrintableText(const std::string& bytes);
