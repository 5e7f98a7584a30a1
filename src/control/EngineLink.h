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
    // Sent before the next search: at once when the engine is idle (the search
    // then waits for its acknowledgement), else when the running search ends.
    virtual void SetSearchOption(const std::string& name, const std::string& value) = 0;
    // Whether the engine announced the option in its handshake (case, and "_"
    // against " ", do not matter).
    virtual bool HasOption(const std::string& name) const = 0;
    // True from a go until its bestmove.
    virtual bool Thinking() const = 0;
    // A line for the traffic log's debug entries.
    virtual void WriteDebug(const std::string& text) = 0;
};
