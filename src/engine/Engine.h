#pragma once

#include "engine/EngineDialect.h"
#include "records/LogFile.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <map>
#include <string>

// One batch of engine output: the complete lines of one chunk, as the driver
// reads them (Lines) and as they crossed the pipe (Raw), index for index.
struct TEngineBatch {
    QStringList Lines;
    QStringList Raw;
};

// Waits of the channel; tests shorten them.
struct TEngineTimings {
    int StartPauseMs = 500;   // after the process is created
    int PollIntervalMs = 10;  // between two looks for the handshake answer
    int PollTries = 1000;     // looks before the engine counts as not answering
    int ShutdownPauseMs = 50; // before the process is ended
};

// The engine host: the engine program on pipes (the channel) and the protocol
// state machine that sends each command only when the engine can take it.
//
// Everything runs on the thread that owns the object. Commands raise
// std::runtime_error when a write to the engine fails; after the engine has
// ended, commands do nothing and OnEngineEnded has been called once.
class CEngine : public QObject {
    Q_OBJECT
public:
    explicit CEngine(QObject* parent = nullptr);
    ~CEngine() override;

    // Channel
    // Starts the engine in directory, sends the handshake and waits for its
    // answer; true when it answered. Set FLogEnabled and OnEngineOutput first.
    bool LoadEngine(const QString& path, const QString& directory);
    void SendLine(const QString& text);
    // 1 idle, 2 below normal, 3 normal, anything else idle; true on success.
    bool SetPriority(int priorityClass);
    void SetDialect(TEngineDialect::TKind kind) { m_Dialect = TEngineDialect(kind); }
    void SetTimings(const TEngineTimings& timings) { m_Timings = timings; }

    bool FLogEnabled = false;
    std::function<void(CEngine*, const TEngineBatch&)> OnEngineOutput;
    std::function<void(CEngine*, const QString&)> OnSendLine;
    // The engine process ended on its own: exit code, and whether it crashed.
    std::function<void(CEngine*, int, bool)> OnEngineEnded;

    // Protocol
    void SetOption(const QString& name, const QString& value, bool deferred);
    void Go(const QString& positionCommand, const QString& goCommand);
    void Stop();
    void PonderHit();
    void NewGame();
    void Evaluate(const QString& fen);
    enum TLogTag { LogEngine = 0, LogGui = 1, LogDebug = 2 };
    void WriteLog(const QString& text, int tag);

    bool FUciOk() const { return m_UciOk; }
    bool FThinking() const { return m_Thinking; }
    bool FReady() const { return m_Ready; }
    bool Ended() const { return m_Ended; }
    QString EngineName() const { return m_Name; }
    QString LogFileName() const { return QString::fromStdString(m_Log.FileName); }
    qint64 ProcessId() const { return m_Process.processId(); }

private:
    void OnReadyRead();
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void HandleChunk(qint64 length);
    void ProtocolStep(const TEngineBatch& batch);
    void SendPending();
    void SendOptions();

    // Channel
    QProcess m_Process;
    TEngineDialect m_Dialect;
    TEngineTimings m_Timings;
    TLogFile m_Log;
    char m_Buffer[4096];
    int m_Fill = 0;
    bool m_Running = false;
    bool m_Ended = false;

    // Protocol
    std::map<std::string, std::string> m_Options; // TUciOptions, names in byte order
    bool m_UciOk = false;
    bool m_Thinking = false;
    bool m_Ready = false;
    QString m_PendingPosition;
    QString m_PendingGo;
    QString m_PendingNewGame;
    bool m_StopSent = false;
    bool m_PonderHitSent = false;
    QString m_Name;
};
