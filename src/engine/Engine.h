#pragma once

#include "engine/EngineDialect.h"
#include "engine/EngineDriver.h"
#include "engine/EngineLine.h"
#include "engine/EngineOptionSpec.h"
#include "engine/EngineOptions.h"
#include "engine/ProcessChannel.h"
#include "records/LogFile.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <functional>

// Waits of the start-up; tests shorten them.
struct TEngineTimings {
    int StartPauseMs = 500; // after the process is created
    int PollIntervalMs = 10; // between two looks for the handshake answer
    int PollTries = 1000; // looks before the engine counts as not answering
    int ShutdownPauseMs = 50; // before the process is ended
};

// The engine host: the engine program on pipes (TProcessChannel), the
// protocol driver (TEngineDriver) that reads it and sends each command only
// when the engine can take it, the start-up, the traffic log and the priority.
//
// Everything runs on the thread that owns the object. Commands raise
// std::runtime_error when a write to the engine fails; after the engine has
// ended, commands do nothing and OnEngineEnded has been called once.
class CEngine : public QObject {
    Q_OBJECT
public:
    explicit CEngine(QObject* parent = nullptr);
    ~CEngine() override; // the engine is killed without a word

    // Channel
    // Starts the engine in directory and returns at once; call once. After a
    // pause the handshake goes out and its answer is looked for on timers.
    // OnStarted then says once, from the event loop, whether the engine
    // answered. An engine that ends before that has not started: OnStarted
    // reports false and OnEngineEnded is not called. Set FLogEnabled,
    // OnEngineOutput and the dialect first.
    void Start(const QString& path, const QString& directory);
    std::function<void(CEngine*, bool ok)> OnStarted;
    // Start, waiting for the answer in place (for tools and tests): true when
    // the engine answered. The answer reaches OnEngineOutput afterwards, from
    // the event loop.
    bool LoadEngine(const QString& path, const QString& directory);
    void SendLine(const QString& text) { m_Driver.SendLine(text.toStdString()); }
    // 1 idle, 2 below normal, 3 normal, anything else idle; true on success.
    bool SetPriority(int priorityClass);
    void SetDialect(TEngineDialect::TKind kind) { m_Driver.SetDialect(kind); }
    void SetTimings(const TEngineTimings& timings) { m_Timings = timings; }

    bool FLogEnabled = false;
    std::function<void(CEngine*, const TEngineBatch&)> OnEngineOutput;
    std::function<void(CEngine*, const QString&)> OnSendLine;
    // The engine process ended on its own after a successful start: exit code,
    // and whether it crashed.
    std::function<void(CEngine*, int, bool)> OnEngineEnded;

    // Protocol
    void SetOption(const QString& name, const QString& value, bool deferred)
    {
        m_Driver.SetOption(name.toStdString(), value.toStdString(), deferred);
    }
    void PressButton(const QString& name) { m_Driver.PressButton(name.toStdString()); }
    void Go(const QString& positionCommand, const QString& goCommand)
    {
        m_Driver.Go(positionCommand.toStdString(), goCommand.toStdString());
    }
    void Stop() { m_Driver.Stop(); }
    void PonderHit() { m_Driver.PonderHit(); }
    void NewGame() { m_Driver.NewGame(); }
    void Evaluate(const QString& fen) { m_Driver.Evaluate(fen.toStdString()); }
    enum TLogTag { LogEngine = 0, LogGui = 1, LogDebug = 2 };
    void WriteLog(const QString& text, int tag) { LogLine(text.toStdString(), tag); }

    bool FUciOk() const { return m_Driver.FUciOk(); }
    bool FThinking() const { return m_Driver.FThinking(); }
    bool FReady() const { return m_Driver.FReady(); }
    bool Ended() const { return m_Driver.Ended(); }
    QString EngineName() const { return QString::fromStdString(m_Driver.EngineName()); }
    // The option lines of the engine's handshake.
    const std::vector<std::string>& OptionLines() const { return m_Driver.OptionLines(); }
    // Whether the handshake announced the option (case, and "_" against " ", do not matter).
    bool HasOption(std::string_view name) const;
    // The options the handshake announced, read once.
    const std::vector<TEngineOptionSpec>& OptionSpecs() const;
    QString LogFileName() const { return QString::fromStdString(m_Log.FileName); }
    qint64 ProcessId() const { return m_Channel.ProcessId(); }

private:
    // The start-up, step by step: Launch, (pause) Handshake, Look until
    // Conclude, then Report.
    enum class TPhase { Idle, Launching, Pausing, Polling, Answered, Running, Failed };
    bool Starting() const
    {
        return m_Phase == TPhase::Launching || m_Phase == TPhase::Pausing || m_Phase == TPhase::Polling;
    }
    void Launch(const QString& path, const QString& directory);
    void Handshake();
    void Look(bool counted);
    void Conclude(bool answered);
    void Report();
    void Gone();
    void OpenLog();
    void LogLine(std::string_view text, int tag);

    TProcessChannel m_Channel;
    TEngineDriver m_Driver {m_Channel};
    TEngineTimings m_Timings;
    TLogFile m_Log;
    QString m_Directory;
    TPhase m_Phase = TPhase::Idle;
    mutable std::vector<TEngineOptionSpec> m_Specs;
    mutable size_t m_SpecLines = 0; // the option lines m_Specs was read from
    bool m_Blocking = false; // LoadEngine waits in place instead of on the timers
    int m_Looks = 0;
    QTimer m_PauseTimer;
    QTimer m_PollTimer;
};
