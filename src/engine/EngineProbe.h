#pragma once

#include <QString>

#include <string>
#include <vector>

// What one start of an engine program told about it: whether it answered the
// handshake, in which dialect, its name and the options it announced.
struct TEngineProbeResult {
    bool Answered = false;
    std::string Protocol; // "vantor", "uci" or "ucci" as found
    std::string Name; // the "id name" (empty when none)
    std::vector<std::string> OptionLines; // the "option ..." lines of the handshake, as sent
    std::string Error; // UTF-8, for the user, when not answered
};

// Starts program (no shell, no arguments) in folder, speaks the handshake and
// ends it again, waiting in place. With protocol "" it first sends "uci" (an
// engine whose id name starts with "vantor" speaks "vantor", any other "uci"),
// then, when no "uciok" came, starts the program afresh with "ucci" and waits
// for "ucciok". A given protocol ("vantor", "uci" or "ucci") is tried alone.
// Each try waits at most timeoutMs for the answer. The program never outlives
// the call: it is sent "quit" and its input is closed, and it is killed when
// it has not ended a moment later.
TEngineProbeResult ProbeEngine(
    const QString& program, const QString& folder, const std::string& protocol = {}, int timeoutMs = 5000);
