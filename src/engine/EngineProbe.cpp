#include "engine/EngineProbe.h"

#include "engine/EngineDialect.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

namespace {

// How long an engine gets to end on "quit" before it is killed.
constexpr int kQuitPauseMs = 300;

// One start of the program with one handshake.
struct TTry {
    bool Started = false;
    bool Answered = false;
    std::string Name;
    std::vector<std::string> OptionLines;
};

std::string_view Trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix, bool anyCase = false)
{
    if (s.size() < prefix.size())
        return false;
    if (!anyCase)
        return s.substr(0, prefix.size()) == prefix;
    return std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// Reads one line of the handshake; true when it is the answer that ends it.
bool ReadLine(std::string line, std::string_view answer, TTry& t)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::string_view text = Trimmed(line);
    if (text == answer)
        return true;
    if (StartsWith(text, "id name ") && t.Name.empty())
        t.Name = Trimmed(text.substr(8));
    else if (StartsWith(line, "option "))
        t.OptionLines.push_back(line);
    return false;
}

// Ends the program: "quit" and the end of its input, then, if it is still
// there after a moment, a kill.
void End(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.write("quit\n");
    process.waitForBytesWritten(kQuitPauseMs);
    process.closeWriteChannel();
    if (!process.waitForFinished(kQuitPauseMs)) {
        process.kill();
        process.waitForFinished(-1);
    }
}

TTry Try(const QString& program, const QString& folder, std::string_view handshake, int timeoutMs)
{
    TTry t;
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
        End(process);
        return t;
    }
    t.Started = true;

    const std::string answer = std::string(handshake) + "ok";
    process.write((std::string(handshake) + "\n").c_str());
    std::string pending;
    // Reads the lines come so far; at the end a last line without its line
    // feed counts too.
    const auto consume = [&](bool last) {
        const QByteArray bytes = process.readAll();
        pending.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        size_t from = 0;
        while (!t.Answered && from < pending.size()) {
            size_t lf = pending.find('\n', from);
            if (lf == std::string::npos && !last)
                break;
            lf = std::min(lf, pending.size());
            t.Answered = ReadLine(pending.substr(from, lf - from), answer, t);
            from = lf + 1;
        }
        pending.erase(0, std::min(from, pending.size()));
    };
    for (;;) {
        consume(false);
        const qint64 left = deadline.remainingTime();
        if (t.Answered || left == 0)
            break;
        // False when the time is up or the program has ended.
        if (!process.waitForReadyRead(static_cast<int>(std::min<qint64>(left, INT_MAX)))) {
            consume(true);
            break;
        }
    }
    End(process);
    return t;
}

} // namespace

TEngineProbeResult ProbeEngine(
    const QString& program, const QString& folder, const std::string& protocol, int timeoutMs)
{
    std::vector<TEngineDialect::TKind> kinds;
    if (Trimmed(protocol).empty())
        kinds = {TEngineDialect::Uci, TEngineDialect::Ucci};
    else
        kinds = {TEngineDialect::KindFromName(protocol)};

    TEngineProbeResult result;
    std::string tried;
    for (const TEngineDialect::TKind kind : kinds) {
        const std::string_view handshake = TEngineDialect(kind).Handshake();
        TTry t = Try(program, folder, handshake, timeoutMs);
        if (!t.Started) {
            result.Error = "无法启动引擎程序: " + program.toStdString();
            return result;
        }
        if (t.Answered) {
            result.Answered = true;
            result.Name = std::move(t.Name);
            result.OptionLines = std::move(t.OptionLines);
            if (kind == TEngineDialect::Ucci)
                result.Protocol = "ucci";
            else if (kind == TEngineDialect::Vantor || (kinds.size() > 1 && StartsWith(result.Name, "vantor", true)))
                result.Protocol = "vantor";
            else
                result.Protocol = "uci";
            return result;
        }
        tried += (tried.empty() ? "" : "、") + std::string(handshake);
    }
    result.Error = "引擎没有应答 (试过 " + tried + ")";
    return result;
}
