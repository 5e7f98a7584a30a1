#include "engine/Engine.h"

#include <QDateTime>
#include <QDir>
#include <QThread>

#include <exception>
#include <sys/resource.h>

CEngine::CEngine(QObject* parent)
    : QObject(parent)
{
    m_Driver.OnArrived = [this](const TEngineBatch& batch) {
        if (!FLogEnabled)
            return;
        for (const std::string& line : batch.Raw)
            LogLine(line, LogEngine);
        try {
            m_Log.Flush();
        } catch (const std::exception&) {
            // a log that cannot be written stays without effect
        }
    };
    m_Driver.OnOutput = [this](const TEngineBatch& batch) {
        if (OnEngineOutput)
            OnEngineOutput(this, batch);
    };
    // The driver has let the queued commands go out. The owner's error is
    // raised again from an event of its own, so that it reaches the
    // application's error handling without unwinding through the process reader.
    m_Driver.OnOwnerError = [this](std::exception_ptr error) {
        QMetaObject::invokeMethod(
            this, [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
    };
    m_Driver.OnSendLine = [this](const std::string& line) {
        if (FLogEnabled)
            LogLine(line, LogGui);
        if (OnSendLine)
            OnSendLine(this, QString::fromStdString(line));
    };
    m_Driver.OnEnded = [this](int exitCode, bool crashed) {
        if (OnEngineEnded)
            OnEngineEnded(this, exitCode, crashed);
    };
}

CEngine::~CEngine()
{
    m_Channel.Shutdown(m_Timings.ShutdownPauseMs);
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
    m_Channel.Start(path, directory);
    if (!m_Channel.WaitForStarted(5000))
        return false;
    QThread::msleep(static_cast<unsigned long>(m_Timings.StartPauseMs));
    OpenLog(directory);
    m_Driver.SendLine("uci");

    // Look for the answer without taking it: the reply reaches the driver like any output.
    const std::string_view ok = m_Driver.Dialect().HandshakeOk();
    bool answered = false;
    for (int tries = 0; tries < m_Timings.PollTries && !answered; ++tries) {
        if (!m_Channel.HasOutput() && !m_Channel.IsRunning())
            return false;
        answered = m_Channel.Peek(4095).contains(QByteArrayView(ok.data(), static_cast<qsizetype>(ok.size())));
        if (!answered)
            m_Channel.WaitForOutput(m_Timings.PollIntervalMs);
    }
    if (!answered)
        return false;
    m_Channel.Open();
    return true;
}

void CEngine::OpenLog(const QString& directory)
{
    if (!FLogEnabled)
        return;
    const QString name = QDir(directory).filePath(
        QStringLiteral("uci_%1.log").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    m_Log.FileName = name.toStdString();
    m_Log.Open(TLogFile::CreateAlways); // a log that cannot be made leaves logging without effect
}

bool CEngine::SetPriority(int priorityClass)
{
    const qint64 pid = m_Channel.ProcessId();
    if (pid <= 0)
        return false;
    const int nice = priorityClass == 2 ? 10 : priorityClass == 3 ? 0 : 19;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(pid), nice) == 0;
}

void CEngine::LogLine(std::string_view text, int tag)
{
    static const char* const tags[] = {"[ENG]", "[GUI]", "[DEB]"};
    if (!FLogEnabled || tag < 0 || tag > 2)
        return;
    std::string line = tags[tag];
    line.append(text);
    m_Log.Write(line, true);
}

QList<QPair<QString, QString>> ParseEngineOptions(const QString& text)
{
    QList<QPair<QString, QString>> options;
    for (const auto& [name, value] : ParseEngineOptions(text.toStdString()))
        options.append({QString::fromStdString(name), QString::fromStdString(value)});
    return options;
}
