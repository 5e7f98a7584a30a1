// The handshake probe: the dialect an engine answers in, its name and options,
// engines that do not answer or cannot start, and programs that never outlive
// the probe.
#include "engine/EngineOptionSpec.h"
#include "engine/EngineProbe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kFairyStockfish = "/usr/games/fairy-stockfish";

// The fake engine's script, and the file that records what it was sent.
struct TScript {
    QTemporaryDir Dir;

    explicit TScript(const std::string& text)
    {
        QFile f(ScriptPath());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.c_str());
        f.close();
        qputenv("KELMIRA_FAKE_SCRIPT", ScriptPath().toUtf8());
        qputenv("KELMIRA_FAKE_RECORD", Dir.filePath("record.bin").toUtf8());
    }
    QString ScriptPath() const { return Dir.filePath("script.txt"); }
    std::string Record() const
    {
        QFile f(Dir.filePath("record.bin"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
};

// The processes running with this script (found by their environment).
int ProcessesWithScript(const QString& scriptPath)
{
    const QByteArray wanted = "KELMIRA_FAKE_SCRIPT=" + scriptPath.toUtf8();
    int count = 0;
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile environ("/proc/" + pid + "/environ");
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        if (environ.readAll().split('\0').contains(wanted))
            ++count;
    }
    return count;
}

TEST(Probe, VantorIsFoundWithItsOptions)
{
    QTemporaryDir dir;
    struct Case {
        std::string asked;
        std::string found;
    } cases[] = {{"", "vantor"}, {"vantor", "vantor"}, {"uci", "uci"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("asked: \"" + c.asked + "\"");
        const TEngineProbeResult r = ProbeEngine(VANTOR_PROGRAM, dir.path(), c.asked);
        ASSERT_TRUE(r.Answered) << r.Error;
        EXPECT_EQ(r.Protocol, c.found);
        EXPECT_EQ(r.Name.rfind("vantor ", 0), 0u) << r.Name;
        EXPECT_TRUE(r.Error.empty());
        const std::vector<TEngineOptionSpec> announced = ReadOptionSpecs(r.OptionLines);
        EXPECT_EQ(announced.size(), r.OptionLines.size()) << "every line kept is an option";
        for (const char* name : {"Hash", "Threads", "MultiPV"}) {
            const TEngineOptionSpec* option = FindOption(announced, name);
            ASSERT_NE(option, nullptr) << name;
            EXPECT_EQ(option->Type, TEngineOptionSpec::Spin) << name;
        }
    }
}

TEST(Probe, FairyStockfishAnswersBothHandshakes)
{
    if (!QFileInfo(kFairyStockfish).isExecutable())
        GTEST_SKIP() << kFairyStockfish << " is not installed";
    QTemporaryDir dir;
    struct Case {
        std::string asked;
        std::string found;
        std::string optionStart; // how its option lines start in that dialect
    } cases[] = {{"", "uci", "option name "}, {"uci", "uci", "option name "}, {"ucci", "ucci", "option "}};
    for (const Case& c : cases) {
        SCOPED_TRACE("asked: \"" + c.asked + "\"");
        const TEngineProbeResult r = ProbeEngine(kFairyStockfish, dir.path(), c.asked);
        ASSERT_TRUE(r.Answered) << r.Error;
        EXPECT_EQ(r.Protocol, c.found);
        EXPECT_EQ(r.Name.rfind("Fairy-Stockfish", 0), 0u) << r.Name;
        ASSERT_FALSE(r.OptionLines.empty());
        for (const std::string& line : r.OptionLines)
            EXPECT_EQ(line.rfind(c.optionStart, 0), 0u) << line;
        const std::vector<TEngineOptionSpec> announced = ReadOptionSpecs(r.OptionLines);
        ASSERT_NE(FindOption(announced, "Skill Level"), nullptr);
        const TEngineOptionSpec* variant = FindOption(announced, "UCI_Variant");
        ASSERT_NE(variant, nullptr);
        EXPECT_NE(std::find(variant->Vars.begin(), variant->Vars.end(), "xiangqi"), variant->Vars.end());
    }
}

TEST(Probe, TheDialectIsTheOneTheEngineAnswers)
{
    const std::string hash = "option name Hash type spin default 16 min 1 max 64";
    const std::string ucciHash = "option Hash type spin default 8 min 1 max 32";
    struct Case {
        const char* what;
        std::string script;
        std::string asked;
        std::string found;
        std::string name;
        std::vector<std::string> options;
        std::string sent; // everything the engine was sent, over all its starts
    } cases[] = {
        {"uci", "on uci: say id name Alpha 1 | say " + hash + " | say uciok\n", "", "uci", "Alpha 1", {hash},
            "uci\nquit\n"},
        {"an id name starting with vantor", "on uci: say id name vantor 9.9 | say uciok\n", "", "vantor", "vantor 9.9",
            {}, "uci\nquit\n"},
        {"vantor asked for", "on uci: say id name Gamma | say uciok\n", "vantor", "vantor", "Gamma", {}, "uci\nquit\n"},
        {"uci asked of a vantor", "on uci: say id name vantor 9.9 | say uciok\n", "uci", "uci", "vantor 9.9", {},
            "uci\nquit\n"},
        {"ucci after uci ends the engine",
            "on uci: exit 1\non ucci: say id name Beta | say " + ucciHash + " | say ucciok\n", "", "ucci", "Beta",
            {ucciHash}, "uci\nucci\nquit\n"},
        {"ucci after uci goes unanswered", "on ucci: say id name Beta | say " + ucciHash + " | say ucciok\n", "",
            "ucci", "Beta", {ucciHash}, "uci\nquit\nucci\nquit\n"},
        {"ucci asked for", "on ucci: say id name Beta | say ucciok\n", "ucci", "ucci", "Beta", {}, "ucci\nquit\n"},
        {"a banner, blank lines and other lines first",
            "start: say Delta 2 by somebody\non uci: say | say id author nobody | say id name Delta 2 | say " + hash
                + " | say info string hello | say uciok\n",
            "", "uci", "Delta 2", {hash}, "uci\nquit\n"},
        {"carriage returns", "on uci: raw id name Crlf\\r\\n | raw " + hash + "\\r\\n | raw uciok\\r\\n\n", "", "uci",
            "Crlf", {hash}, "uci\nquit\n"},
        {"no id name", "on uci: say uciok\n", "", "uci", "", {}, "uci\nquit\n"},
        {"the answer as its last words", "on uci: say id name Tail | raw uciok | exit 0\n", "", "uci", "Tail", {},
            "uci\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScript script(c.script);
        const TEngineProbeResult r = ProbeEngine(FAKE_ENGINE, script.Dir.path(), c.asked, 1000);
        ASSERT_TRUE(r.Answered) << r.Error;
        EXPECT_EQ(r.Protocol, c.found);
        EXPECT_EQ(r.Name, c.name);
        EXPECT_EQ(r.OptionLines, c.options);
        EXPECT_TRUE(r.Error.empty());
        EXPECT_EQ(script.Record(), c.sent);
        EXPECT_EQ(ProcessesWithScript(script.ScriptPath()), 0);
    }
}

TEST(Probe, AnEngineThatDoesNotAnswerIsReportedSo)
{
    struct Case {
        const char* what;
        std::string script;
        std::string asked;
        std::string error;
        std::string sent;
    } cases[] = {
        {"silent", "on uci: say id name Silent\non ucci: say id name Silent\n", "", "引擎没有应答 (试过 uci、ucci)",
            "uci\nquit\nucci\nquit\n"},
        {"ends on each handshake", "on uci: exit 3\non ucci: exit 3\n", "", "引擎没有应答 (试过 uci、ucci)",
            "uci\nucci\n"},
        {"crashes at once", "start: crash\n", "", "引擎没有应答 (试过 uci、ucci)", ""},
        {"answers the other handshake (uci asked)", "on ucci: say ucciok\n", "uci", "引擎没有应答 (试过 uci)",
            "uci\nquit\n"},
        {"answers the other handshake (ucci asked)", "on uci: say uciok\n", "ucci", "引擎没有应答 (试过 ucci)",
            "ucci\nquit\n"},
        {"answers with the other word", "on uci: say ucciok\non ucci: say uciok\n", "", "引擎没有应答 (试过 uci、ucci)",
            "uci\nquit\nucci\nquit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScript script(c.script);
        const TEngineProbeResult r = ProbeEngine(FAKE_ENGINE, script.Dir.path(), c.asked, 300);
        EXPECT_FALSE(r.Answered);
        EXPECT_EQ(r.Error, c.error);
        EXPECT_TRUE(r.Protocol.empty());
        EXPECT_EQ(script.Record(), c.sent);
        EXPECT_EQ(ProcessesWithScript(script.ScriptPath()), 0);
    }
}

TEST(Probe, AProgramThatCannotStartIsNamed)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a program\n");
    text.close();
    const QString programs[] = {dir.filePath("missing-engine"), dir.filePath("notes.txt"), dir.path()};
    for (const QString& program : programs)
        for (const std::string asked : {"", "ucci"}) {
            SCOPED_TRACE(program.toStdString() + " asked: \"" + asked + "\"");
            const TEngineProbeResult r = ProbeEngine(program, dir.path(), asked);
            EXPECT_FALSE(r.Answered);
            EXPECT_EQ(r.Error, "无法启动引擎程序: " + program.toStdString());
            EXPECT_TRUE(r.Name.empty());
            EXPECT_TRUE(r.OptionLines.empty());
        }
}

TEST(Probe, AnEngineThatIgnoresQuitIsKilled)
{
    // The way of counting the fake engines of a script sees one that runs.
    {
        TScript script("on uci: say uciok\n");
        QProcess running;
        running.start(FAKE_ENGINE, {});
        ASSERT_TRUE(running.waitForStarted());
        EXPECT_EQ(ProcessesWithScript(script.ScriptPath()), 1);
        running.kill();
        running.waitForFinished();
        EXPECT_EQ(ProcessesWithScript(script.ScriptPath()), 0);
    }
    struct Case {
        const char* what;
        std::string script;
        bool answered;
    } cases[] = {
        {"answers, then sleeps on quit", "on uci: say id name Sleepy | say uciok\non quit: sleep 600000\n", true},
        {"sleeps on the handshake", "on uci: sleep 600000\non ucci: sleep 600000\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScript script(c.script);
        const TEngineProbeResult r = ProbeEngine(FAKE_ENGINE, script.Dir.path(), "", 300);
        EXPECT_EQ(r.Answered, c.answered) << r.Error;
        EXPECT_EQ(ProcessesWithScript(script.ScriptPath()), 0);
    }
}

TEST(Probe, TheProgramRunsInTheFolderGiven)
{
    // The fake engine records into a file named relative to its working folder.
    TScript script("on uci: say uciok\n");
    QTemporaryDir folder;
    qputenv("KELMIRA_FAKE_RECORD", "here.bin");
    const TEngineProbeResult r = ProbeEngine(FAKE_ENGINE, folder.path(), "uci");
    EXPECT_TRUE(r.Answered) << r.Error;
    QFile record(folder.filePath("here.bin"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll(), "uci\nquit\n");
}

} // namespace
