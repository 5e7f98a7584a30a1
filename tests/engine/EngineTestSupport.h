/*
 * Runs a CEngine against a scripted fake engine and keeps what passes in both directions. The
 * constructor writes the script to a temporary folder, names it in the environment and hooks the
 * engine's callbacks; Load then starts the program. Output arrives through Collect, sent lines
 * through OnSendLine, and the end of the process through OnEngineEnded. Tests wait with
 * WaitReceived and then compare the collected lists.
 */
#pragma once

#include "engine/Engine.h"
#include "engine/EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// GoogleTest finds PrintTo through the namespace of the argument's type, so these overloads have
// to stay in the global namespace beside the Qt classes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}

// An engine link to the scripted fake engine, with everything it says and
// everything sent to it collected.
struct TFakeEngineRig {
    // Declared before Engine and so destroyed after it: the folder outlasts the engine link that
    // works in it.
    QTemporaryDir Dir;
    CEngine Engine;
    QStringList Received; // lines as the driver read them, in order
    QStringList Raw; // the same lines as they crossed the pipe
    QList<int> BatchSizes;
    QStringList Sent;
    int Ended = 0;
    int ExitCode = -1;
    bool Crashed = false;

    explicit TFakeEngineRig(const QString& script, TEngineDialect::TKind dialect = TEngineDialect::Vantor)
    {
        QFile f(Dir.filePath("script.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(script.toUtf8());
        f.close();
        // These variables belong to the whole test process, and a child gets them when it starts.
        // A second rig overwrites them, so load one rig before building the next.
        qputenv("KELMIRA_FAKE_SCRIPT", Dir.filePath("script.txt").toUtf8());
        qputenv("KELMIRA_FAKE_RECORD", Dir.filePath("record.bin").toUtf8());
        TEngineTimings t;
        t.StartPauseMs = 0;
        t.PollTries = 200; // two seconds
        t.ShutdownPauseMs = 0;
        Engine.SetTimings(t);
        Engine.SetDialect(dialect);
        Engine.OnEngineOutput = [this](CEngine*, const TEngineBatch& b) { Collect(b); };
        Engine.OnSendLine = [this](CEngine*, const QString& line) { Sent << line; };
        Engine.OnEngineEnded = [this](CEngine*, int code, bool crashed) {
            ++Ended;
            ExitCode = code;
            Crashed = crashed;
        };
    }

    void Collect(const TEngineBatch& b)
    {
        for (const TEngineLine& line : b.Lines)
            Received << QString::fromStdString(line.Text);
        for (const std::string& raw : b.Raw)
            Raw << QString::fromStdString(raw);
        BatchSizes << static_cast<int>(b.Lines.size());
    }
    bool Load() { return Engine.LoadEngine(FAKE_ENGINE, Dir.path()); }
    QByteArray Record() const
    {
        // If the record file does not exist, the open fails and the result is empty.
        QFile f(Dir.filePath("record.bin"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    bool WaitReceived(const QString& line, int ms = 5000)
    {
        // Matches a whole line anywhere in Received, so a line that came before the call ends the
        // wait at once.
        return WaitUntil([&] { return Received.contains(line); }, ms);
    }
};
