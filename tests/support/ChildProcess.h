#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program started with its standard input and output on pipes, for tests
// and benchmarks that talk to a real engine. Lines are read with a time limit.
class TChildProcess {
public:
    explicit TChildProcess(const std::string& program, const std::vector<std::string>& arguments = {});
    ~TChildProcess(); // kills the child if it still runs

    bool Running() const { return m_Pid > 0; }
    void Send(const std::string& line); // appends "\n"
    void SendRaw(const std::string& bytes);
    void CloseInput();
    // The next line (without its LF), or nothing when none came in time or the output ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Reads lines until one starts with prefix; returns it, or nothing on time-out.
    std::optional<std::string> WaitFor(const std::string& prefix, std::chrono::milliseconds timeout);
    // Waits for the child to end; its exit code, or nothing on time-out.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    pid_t m_Pid = -1;
    int m_In = -1;
    int m_Out = -1;
    std::string m_Buffer;
};
