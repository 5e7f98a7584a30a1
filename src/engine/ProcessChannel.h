#pragma once

#include "engine/EngineChannel.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

// The engine program on pipes: started without a shell and without arguments,
// its standard output and error merged. Until Open, what the engine writes
// stays in the process buffer, where Peek may look at it; from Open on, it goes
// to OnReceived. The end of the program goes to OnClosed.
class TProcessChannel final : public TEngineChannel {
public:
    TProcessChannel();
    ~TProcessChannel() override; // a program still running is killed

    void Start(const QString& program, const QString& directory);
    bool WaitForStarted(int ms) { return m_Process.waitForStarted(ms); }
    bool WaitForOutput(int ms) { return m_Process.waitForReadyRead(ms); }
    bool IsRunning() const { return m_Process.state() == QProcess::Running; }
    bool HasOutput() const { return m_Process.bytesAvailable() > 0; }
    QByteArray Peek(qint64 maxBytes) { return m_Process.peek(maxBytes); }
    // Output read so far (and what comes later) goes to OnReceived, from the event loop.
    void Open();
    // Ends the program without a word: after pauseMs it is killed. No callback follows.
    void Shutdown(int pauseMs);
    qint64 ProcessId() const { return m_Process.processId(); }

    long long Write(std::string_view bytes) override;
    int ErrorCode() const override { return static_cast<int>(m_Process.error()); }
    std::string ErrorText() const override { return m_Process.errorString().toStdString(); }

private:
    void Deliver();

    QProcess m_Process;
    bool m_Open = false;
};
