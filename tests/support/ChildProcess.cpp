#include "ChildProcess.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TChildProcess::TChildProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        return;
    m_Pid = fork();
    if (m_Pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_In = toChild[1];
    m_Out = fromChild[0];
    signal(SIGPIPE, SIG_IGN);
}

TChildProcess::~TChildProcess()
{
    if (m_In >= 0)
        close(m_In);
    if (m_Pid > 0) {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }
    if (m_Out >= 0)
        close(m_Out);
}

void TChildProcess::SendRaw(const std::string& bytes)
{
    size_t done = 0;
    while (m_In >= 0 && done < bytes.size()) {
        const ssize_t n = write(m_In, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void TChildProcess::Send(const std::string& line)
{
    SendRaw(line + "\n");
}

void TChildProcess::CloseInput()
{
    if (m_In >= 0)
        close(m_In);
    m_In = -1;
}

std::optional<std::string> TChildProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    bool first = true;
    for (;;) {
        const size_t lf = m_Buffer.find('\n');
        if (lf != std::string::npos) {
            std::string line = m_Buffer.substr(0, lf);
            m_Buffer.erase(0, lf + 1);
            return line;
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // A time-out of 0 still takes what has arrived.
        if ((left.count() <= 0 && !first) || m_Out < 0)
            return std::nullopt;
        first = false;
        pollfd p {m_Out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = read(m_Out, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        m_Buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::optional<std::string> TChildProcess::WaitFor(const std::string& prefix, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        std::optional<std::string> line = ReadLine(left);
        if (!line)
            return std::nullopt;
        if (line->rfind(prefix, 0) == 0)
            return line;
    }
}

std::optional<int> TChildProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (m_Pid > 0) {
        int status = 0;
        const pid_t r = waitpid(m_Pid, &status, WNOHANG);
        if (r == m_Pid) {
            m_Pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}
