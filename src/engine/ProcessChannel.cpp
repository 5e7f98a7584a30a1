#include "engine/ProcessChannel.h"

#include <QThread>

TProcessChannel::TProcessChannel()
{
    m_Process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_Process, &QProcess::started, &m_Process, [this] {
        if (OnLaunched)
            OnLaunched();
    });
    QObject::connect(&m_Process, &QProcess::errorOccurred, &m_Process, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && OnLaunchFailed)
            OnLaunchFailed();
    });
    QObject::connect(&m_Process, &QProcess::readyReadStandardOutput, &m_Process, [this] {
        if (m_Open)
            Deliver();
        else if (OnOutputWaiting)
            OnOutputWaiting();
    });
    QObject::connect(&m_Process, &QProcess::finished, &m_Process,
        [this](int exitCode, QProcess::ExitStatus status) { Finished(exitCode, status); });
}

TProcessChannel::~TProcessChannel()
{
    Shutdown(0);
}

void TProcessChannel::Start(const QString& program, const QString& directory)
{
    m_Process.setProgram(program);
    m_Process.setArguments({});
    m_Process.setWorkingDirectory(directory);
    m_Process.start(QIODevice::ReadWrite);
}

void TProcessChannel::Open()
{
    m_Open = true;
    if (m_Process.bytesAvailable() > 0)
        QMetaObject::invokeMethod(
            &m_Process, [this] { Deliver(); }, Qt::QueuedConnection);
}

void TProcessChannel::Shutdown(int pauseMs)
{
    m_Open = false;
    QObject::disconnect(&m_Process, nullptr, &m_Process, nullptr);
    if (m_Process.state() != QProcess::NotRunning) {
        if (pauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(pauseMs));
        m_Process.kill(); // no command is sent first
        m_Process.waitForFinished(2000);
    }
}

long long TProcessChannel::Write(std::string_view bytes)
{
    return m_Process.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void TProcessChannel::Deliver()
{
    // Read in pieces: a piece the driver has not finished when an exception
    // leaves it is kept by the driver, the rest stays in the process buffer.
    char piece[16384];
    while (m_Open && m_Process.bytesAvailable() > 0) {
        const qint64 n = m_Process.read(piece, sizeof piece);
        if (n <= 0)
            break;
        if (OnReceived)
            OnReceived(std::string_view(piece, static_cast<size_t>(n)));
    }
}

void TProcessChannel::Finished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_Open) {
        if (OnGone)
            OnGone();
        return;
    }
    Deliver(); // what the engine said last still counts
    if (OnClosed)
        OnClosed(exitCode, status == QProcess::CrashExit);
}
