#pragma once

#include "engine/EngineChannel.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>

// The engine program on pipes: started without a shell and without arguments,
// its standard output and error merged. Until Open, what the engine writes is
// only announced (OnOutputWaiting) and may be looked at with Peek; from Open
// on, it goes to OnReceived, and the end of the program to OnClosed.
class TProcessChannel final : public TEngineChannel {
public:
    TProcessChannel();
    ~TProcessChannel() override; // a program still running is killed

    // Start-up
    void Start(const QString& program, const QString& directory);
    bool WaitForStarted(int ms) { return m_Process.waitForStarted(ms); }
    bool WaitForOutput(int ms) { return m_Process.waitForReadyRead(ms); }
    bool IsRunning() const { return m_Process.state() == QProcess::Running; }
    QByteArray Peek(qint64 maxBytes) { return m_Process.peek(maxBytes); }
    // Output read so far (and what comes later) goes to OnReceived, from the event loop.
    void Open();
    void Kill() { m_Process.kill(); }
    // Ends the program without a word: after pauseMs it is killed. No callback follows.
    void Shutdown(int pauseMs);
    qint64 ProcessId() const { return m_Process.processId(); }

    long long Write(std::string_view bytes) override;
    int ErrorCode() const override { return static_cast<int>(m_Process.error()); }
    std::string ErrorText() const override { return m_Process.errorString().toStdString(); }

    // Before Open
    std::function<void()> OnLaunched; // the program runs
    std::function<void()> OnLaunchFailed; // it could not be started
    std::function<void()> OnOutputWaiting; // it wrote something, left for Peek
    std::function<void()> OnGone; // it ended

private:
    void Deliver();
    void Finished(int exitCode, QProcess::ExitStatus status);

    QProcess m_Process;
    bool m_Open = false;
};
