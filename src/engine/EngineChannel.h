#pragma once

#include <functional>
#include <string>
#include <string_view>

// The byte pipe between the front end and an engine program. The driver
// writes commands into it; the channel hands over what the engine writes and,
// once, that the engine has ended.
class TEngineChannel {
public:
    TEngineChannel() = default;
    TEngineChannel(const TEngineChannel&) = delete;
    TEngineChannel& operator=(const TEngineChannel&) = delete;
    virtual ~TEngineChannel() = default;

    // Writes bytes; returns how many were taken, or -1 when the write failed,
    // with ErrorCode and ErrorText telling why.
    virtual long long Write(std::string_view bytes) = 0;
    virtual int ErrorCode() const = 0;
    virtual std::string ErrorText() const = 0;

    // Set by the driver that reads the channel.
    std::function<void(std::string_view bytes)> OnReceived;
    std::function<void(int exitCode, bool crashed)> OnClosed;
};

// A channel in memory, for tests and fuzzing: what is written is kept in
// Written, and the test plays the engine with Receive and Close.
class TMemoryChannel final : public TEngineChannel {
public:
    long long Write(std::string_view bytes) override;
    int ErrorCode() const override { return FailCode; }
    std::string ErrorText() const override { return FailText; }

    void Receive(std::string_view bytes);
    void Close(int exitCode, bool crashed);

    std::string Written;
    // Faults: every write fails (FailWrites), or takes at most WriteLimit bytes (when not negative).
    bool FailWrites = false;
    long long WriteLimit = -1;
    int FailCode = 0;
    std::string FailText;
};
