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
    m_Driver.OnSendLine = [this](std::string_view line) {
        if (FLogEnabled)
            LogLine(line, LogGui);
        if (OnSendLine)
            OnSendLine(this, QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    };
    m_Driver.OnEnded = [this](int exitCode, bool crashed) {
        if (OnEngineEnded)
            OnEngineEnded(this, exitCode, crashed);
    };

    m_Channel.OnLaunched = [this] {
        if (m_Blocking || m_Phase != TPhase::Launching)
            return;
        m_Phase = TPhase::Pausing;
        m_PauseTimer.start(m_Timings.StartPauseMs);
    };
    m_Channel.OnLaunchFailed = [this] { Conclude(false); };
    m_Channel.OnOutputWaiting = [this] { Look(false); };
    m_Channel.OnGone = [this] { Gone(); };

    m_PauseTimer.setSingleShot(true);
    connect(&m_PauseTimer, &QTimer::timeout, this, &CEngine::Handshake);
    connect(&m_PollTimer, &QTimer::timeout, this, [this] { Look(true); });
}

CEngine::~CEngine()
{
    m_PauseTimer.stop();
    m_PollTimer.stop();
    m_Channel.Shutdown(m_Timings.ShutdownPauseMs);
    if (m_Log.IsOpen()) {
        try {
            m_Log.Flush();
            m_Log.Close();
        } catch (const std::exception&) {
        }
    }
}

// Start-up

void CEngine::Start(const QString& path, const QString& directory)
{
    Launch(path, directory);
}

bool CEngine::LoadEngine(const QString& path, const QString& directory)
{
    m_Blocking = true;
    Launch(path, directory);
    if (m_Phase == TPhase::Launching && !m_Channel.WaitForStarted(5000))
        Conclude(false);
    if (m_Phase == TPhase::Launching) {
        m_Phase = TPhase::Pausing;
        QThread::msleep(static_cast<unsigned long>(m_Timings.StartPauseMs));
        Handshake();
        while (m_Phase == TPhase::Polling) {
            m_Channel.WaitForOutput(m_Timings.PollIntervalMs); // output is looked at as it comes
            Look(true);
        }
    }
    m_Blocking = false;
    const bool answered = m_Phase == TPhase::Answered;
    Report();
    return answered;
}

void CEngine::Launch(const QString& path, const QString& directory)
{
    m_Directory = directory;
    m_Phase = TPhase::Launching;
    m_Channel.Start(path, directory);
}

void CEngine::Handshake()
{
    if (m_Phase != TPhase::Pausing)
        return;
    m_Phase = TPhase::Polling;
    OpenLog();
    try {
        m_Driver.SendLine("uci");
    } catch (const std::exception&) {
        Conclude(false); // an engine that cannot be written to does not answer
        return;
    }
    m_Looks = 0;
    if (m_Timings.PollTries <= 0) {
        Conclude(false);
        return;
    }
    Look(true);
    if (m_Phase == TPhase::Polling && !m_Blocking)
        m_PollTimer.start(m_Timings.PollIntervalMs);
}

void CEngine::OpenLog()
{
    if (!FLogEnabled)
        return;
    const QString name
        = QDir(m_Directory)
              .filePath(QStringLiteral("uci_%1.log")
                            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    m_Log.FileName = name.toStdString();
    m_Log.Open(TLogFile::CreateAlways); // a log that cannot be made leaves logging without effect
}

void CEngine::Look(bool counted)
{
    if (m_Phase != TPhase::Polling)
        return;
    if (!m_Channel.IsRunning()) {
        Conclude(false);
        return;
    }
    // Look for the answer without taking it: the reply reaches the driver like any output.
    const std::string_view ok = m_Driver.Dialect().HandshakeOk();
    if (m_Channel.Peek(4095).contains(QByteArrayView(ok.data(), static_cast<qsizetype>(ok.size())))) {
        Conclude(true);
        return;
    }
    if (counted && ++m_Looks >= m_Timings.PollTries)
        Conclude(false);
}

void CEngine::Gone()
{
    if (Starting()) {
        Conclude(false);
    } else if (m_Phase == TPhase::Answered) {
        // It answered and ended before the start was reported: not started.
        m_Phase = TPhase::Failed;
        m_Driver.Abandon();
    }
}

void CEngine::Conclude(bool answered)
{
    if (!Starting())
        return;
    m_PauseTimer.stop();
    m_PollTimer.stop();
    if (answered) {
        m_Phase = TPhase::Answered;
    } else {
        m_Phase = TPhase::Failed;
        m_Driver.Abandon();
        if (m_Channel.IsRunning())
            m_Channel.Kill();
    }
    // Reported from an event of its own: the owner may react by any means,
    // never from inside the process's signals.
    if (!m_Blocking)
        QMetaObject::invokeMethod(this, &CEngine::Report, Qt::QueuedConnection);
}

void CEngine::Report()
{
    if (m_Phase == TPhase::Answered) {
        m_Phase = TPhase::Running;
        m_Channel.Open();
        if (OnStarted)
            OnStarted(this, true);
    } else if (m_Phase == TPhase::Failed) {
        if (OnStarted)
            OnStarted(this, false);
    }
}

// Channel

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

const std::vector<TEngineOptionSpec>& CEngine::OptionSpecs() const
{
    // Option lines only come before the handshake's end: read again while they do.
    if (m_SpecLines != m_Driver.OptionLines().size()) {
        m_Specs = ReadOptionSpecs(m_Driver.OptionLines());
        m_SpecLines = m_Driver.OptionLines().size();
    }
    return m_Specs;
}

bool CEngine::HasOption(std::string_view name) const
{
    return FindOption(OptionSpecs(), name) != nullptr;
}
