#pragma once

#include <string>

// What the search coordinator needs of an engine: the engine link in the
// program, a scripted fake in tests. Commands follow the driver's rules (a
// search waits until the engine is ready; stop and ponderhit only while it searches).
class IEngineLink {
public:
    virtual ~IEngineLink() = default;
    // position: "fen ..." with the moves since the last capture; go: the go command.
    virtual void Go(const std::string& position, const std::string& go) = 0;
    virtual void Stop() = 0;
    virtual void PonderHit() = 0;
    virtual void NewGame() = 0;
    // Sent when the engine can next take it.
    virtual void SetOption(const std::string& name, const std::string& value) = 0;
    // True from a go until its bestmove.
    virtual bool Thinking() const = 0;
    // A line for the traffic log's debug entries.
    virtual void WriteDebug(const std::string& text) = 0;
};
