#include "engine/Engine.h"

#include <QDateTime>
#include <QDir>
#include <QThread>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <sys/resource.h>

CEngine::CEngine(QObject* parent) : QObject(parent)
{
    m_Process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_Process, &QProcess::readyReadStandardOutput, this, &CEngine::OnReadyRead);
    connect(&m_Process, &QProcess::finished, this, &CEngine::OnFinished);
}

CEngine::~CEngine()
{
    m_Running = false;
    disconnect(&m_Process, nullptr, this, nullptr);
    if (m_Process.state() != QProcess::NotRunning) {
        QThread::msleep(static_cast<unsigned long>(m_Timings.ShutdownPauseMs));
        m_Process.kill(); // no command is sent first
        m_Process.waitForFinished(2000);
    }
    if (m_Log.IsOpen()) {
        try {
            m_Log.Flush();
            m_Log.Close();
        } catch (const std::exception&) {
        }
    }
}

// Channel

bool CEngine::LoadEngine(const QString& path, const QString& directory)
{
    m_Process.setProgram(path);
    m_Process.setArguments({});
    m_Process.setWorkingDirectory(directory);
    m_Process.start(QIODevice::ReadWrite);
    if (!m_Process.waitForStarted(5000))
        return false;
    QThread::msleep(static_cast<unsigned long>(m_Timings.StartPauseMs));

    if (FLogEnabled) {
        const QString name = QDir(directory).filePath(
            QStringLiteral("uci_%1.log").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
        m_Log.FileName = name.toStdString();
        m_Log.Open(TLogFile::CreateAlways); // a log that cannot be made leaves logging without effect
    }

    SendLine(QStringLiteral("uci"));

    // Look for the answer without taking it: the reply reaches the driver like any output.
    const QByteArray ok = m_Dialect.HandshakeOk().toLatin1();
    bool answered = false;
    for (int tries = 0; tries < m_Timings.PollTries && !answered; ++tries) {
        if (m_Process.bytesAvailable() == 0 && m_Process.state() != QProcess::Running)
            return false;
        answered = m_Process.peek(4095).contains(ok);
        if (!answered && !m_Process.waitForReadyRead(m_Timings.PollIntervalMs))
            QThread::msleep(0);
    }
    if (!answered)
        return false;
    m_Running = true;
    if (m_Process.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CEngine::OnReadyRead, Qt::QueuedConnection);
    return true;
}

void CEngine::SendLine(const QString& text)
{
    if (m_Ended)
        return;
    const QString line = m_Dialect.Outgoing(text);
    if (FLogEnabled)
        WriteLog(line, LogGui);
    if (OnSendLine)
        OnSendLine(this, line);
    const QByteArray bytes = line.toUtf8() + '\n';
    if (bytes.size() > 65536)
        throw std::runtime_error("WirteFile to engine not complete.(" + bytes.left(65536).toStdString() +
                                 ") len=" + std::to_string(bytes.size()) + ", write=0.");
    const qint64 written = m_Process.write(bytes);
    if (written < 0) {
        const int code = static_cast<int>(m_Process.error());
        throw std::runtime_error("WriteFile to engine fail.ErrorCode=" + std::to_string(code) +
                                 ",ErrorMsg=" + m_Process.errorString().toStdString() + ".");
    }
    if (written != bytes.size())
        throw std::runtime_error("WirteFile to engine not complete.(" + bytes.toStdString() + ") len=" +
                                 std::to_string(bytes.size()) + ", write=" + std::to_string(written) + ".");
}

bool CEngine::SetPriority(int priorityClass)
{
    const qint64 pid = m_Process.processId();
    if (pid <= 0)
        return false;
    const int nice = priorityClass == 2 ? 10 : priorityClass == 3 ? 0 : 19;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(pid), nice) == 0;
}

void CEngine::OnReadyRead()
{
    if (!m_Running)
        return;
    while (m_Process.bytesAvailable() > 0) {
        // Read into the free part of the buffer, which stays NUL-terminated.
        const qint64 room = static_cast<qint64>(sizeof m_Buffer) - 1 - m_Fill;
        const qint64 n = m_Process.read(m_Buffer + m_Fill, room);
        if (n <= 0)
            break;
        HandleChunk(n);
    }
}

void CEngine::HandleChunk(qint64 length)
{
    // Fold CR LF into LF, also when the CR ended the previous read.
    const int start = m_Fill > 0 ? m_Fill - 1 : 0;
    const int end = m_Fill + static_cast<int>(length);
    int w = start;
    bool previousCr = false;
    for (int r = start; r < end; ++r) {
        const char c = m_Buffer[r];
        if (c == '\n' && previousCr) {
            m_Buffer[w - 1] = '\n';
            previousCr = false;
            continue;
        }
        m_Buffer[w++] = c;
        previousCr = c == '\r';
    }
    m_Fill = w;
    m_Buffer[m_Fill] = '\0';

    TEngineBatch batch;
    int lineStart = 0;
    for (int i = 0; i < m_Fill; ++i) {
        if (m_Buffer[i] != '\n')
            continue;
        batch.Raw << QString::fromUtf8(m_Buffer + lineStart, i - lineStart);
        lineStart = i + 1;
    }
    // A line longer than the buffer is cut into pieces of what fits.
    if (lineStart == 0 && m_Fill == static_cast<int>(sizeof m_Buffer) - 1) {
        batch.Raw << QString::fromUtf8(m_Buffer, m_Fill);
        lineStart = m_Fill;
    }
    std::memmove(m_Buffer, m_Buffer + lineStart, static_cast<size_t>(m_Fill - lineStart));
    m_Fill -= lineStart;
    m_Buffer[m_Fill] = '\0';

    if (batch.Raw.isEmpty())
        return;
    for (const QString& raw : batch.Raw)
        batch.Lines << m_Dialect.Incoming(raw);
    ProtocolStep(batch);
}

void CEngine::OnFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_Ended)
        return;
    OnReadyRead(); // what the engine said last still counts
    m_Ended = true;
    m_Thinking = false;
    m_Ready = false;
    if (OnEngineEnded)
        OnEngineEnded(this, exitCode, status == QProcess::CrashExit);
}

// Protocol

void CEngine::WriteLog(const QString& text, int tag)
{
    static const char* const tags[] = {"[ENG]", "[GUI]", "[DEB]"};
    if (!FLogEnabled || tag < 0 || tag > 2)
        return;
    m_Log.Write(tags[tag] + text.toStdString(), true);
}

void CEngine::ProtocolStep(const TEngineBatch& batch)
{
    if (FLogEnabled) {
        for (const QString& line : batch.Raw)
            WriteLog(line, LogEngine);
        try {
            m_Log.Flush();
        } catch (const std::exception&) {
            // a log that cannot be written stays without effect
        }
    }
    for (const QString& line : batch.Lines) {
        if (!m_UciOk && line.startsWith(QLatin1String("uciok"))) {
            m_UciOk = true;
            m_Ready = true;
        }
        if (!m_Ready && line.startsWith(QLatin1String("readyok")))
            m_Ready = true;
        if (m_Thinking && line.startsWith(QLatin1String("bestmove"))) {
            m_Thinking = false;
            m_Ready = true;
        }
        if (m_Name.isEmpty() && line.startsWith(QLatin1String("id name ")))
            m_Name = line.mid(8).trimmed();
    }
    if (!m_Options.empty() && m_UciOk && !m_Thinking && m_Ready)
        SendOptions();
    // An error raised by the owner still lets the queued commands go out. It
    // is raised again from an event of its own, so that it reaches the
    // application's error handling without unwinding through the process reader.
    std::exception_ptr error;
    if (OnEngineOutput) {
        try {
            OnEngineOutput(this, batch);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (!m_Ended)
        SendPending();
    if (error)
        QMetaObject::invokeMethod(this, [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
}

void CEngine::SendPending()
{
    if (m_UciOk && m_Ready && !m_Thinking && !m_PendingPosition.isEmpty() && !m_PendingGo.isEmpty()) {
        m_Thinking = true;
        m_StopSent = false;
        m_PonderHitSent = false;
        m_Ready = false;
        const QString position = m_PendingPosition, go = m_PendingGo;
        m_PendingPosition.clear();
        m_PendingGo.clear();
        SendLine(position);
        SendLine(go);
    }
    if (m_UciOk && m_Ready && !m_Thinking && !m_PendingNewGame.isEmpty()) {
        m_Ready = false;
        m_PendingNewGame.clear();
        SendLine(QStringLiteral("ucinewgame"));
        SendLine(QStringLiteral("isready"));
    }
}

void CEngine::SendOptions()
{
    m_Ready = false;
    const auto options = std::move(m_Options);
    m_Options.clear();
    for (const auto& [name, value] : options)
        SendLine(QStringLiteral("setoption name %1 value %2").arg(QString::fromStdString(name), QString::fromStdString(value)));
    SendLine(QStringLiteral("isready"));
}

void CEngine::SetOption(const QString& name, const QString& value, bool deferred)
{
    if (!deferred && m_UciOk && !m_Thinking && m_Ready) {
        m_Ready = false;
        SendLine(QStringLiteral("setoption name %1 value %2").arg(name, value));
        SendLine(QStringLiteral("isready"));
        return;
    }
    m_Options[name.toStdString()] = value.toStdString();
}

void CEngine::Go(const QString& positionCommand, const QString& goCommand)
{
    if (m_UciOk && m_Ready && !m_Thinking && !m_Ended) {
        m_Ready = false;
        m_Thinking = true;
        m_StopSent = false;
        m_PonderHitSent = false;
        m_PendingPosition.clear();
        m_PendingGo.clear();
        SendLine(positionCommand);
        SendLine(goCommand);
        return;
    }
    m_PendingPosition = positionCommand;
    m_PendingGo = goCommand;
}

void CEngine::Stop()
{
    if (m_UciOk && m_Thinking && !m_StopSent) {
        m_StopSent = true;
        SendLine(QStringLiteral("stop"));
    }
}

void CEngine::PonderHit()
{
    if (m_UciOk && m_Thinking && !m_PonderHitSent) {
        m_PonderHitSent = true;
        SendLine(QStringLiteral("ponderhit"));
    }
}

void CEngine::NewGame()
{
    if (m_UciOk && !m_Thinking && m_Ready && !m_Ended) {
        m_Ready = false;
        SendLine(QStringLiteral("ucinewgame"));
        SendLine(QStringLiteral("isready"));
        return;
    }
    m_PendingNewGame = QStringLiteral("ucinewgame");
}

void CEngine::Evaluate(const QString& fen)
{
    if (m_UciOk && !m_Thinking && m_Ready) {
        SendLine(QStringLiteral("fen %1").arg(fen));
        SendLine(QStringLiteral("score"));
    }
}
