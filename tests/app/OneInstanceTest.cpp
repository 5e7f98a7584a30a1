/*
 * Tests a lock that lets one copy of a program run per folder, first inside the test process and
 * then with real child processes. InstanceLockName turns a program path into a lock name, and the
 * process tests use it to know which name to look for. They copy the program into temporary
 * folders, start it there, and follow the lock from outside through the kernel's socket table.
 * Starting a process does not mean that it has its lock yet, so a test must wait for the name to
 * appear before it relies on it.
 */
#include "app/OneInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fstream>
#include <memory>
#include <string>

namespace {

// The name comes from the text before the last separator, upper-cased, with the separators after
// the first character turned into underscores. For "/opt/Xq/kelmira" that text is "/opt/Xq", which
// gives "/OPT_XQ"; the leading slash survives.
TEST(InstanceLockName, FolderUpperCasedWithSeparatorsReplaced)
{
    struct Case {
        const char* program;
        const char* name;
    };
    const Case cases[] = {
        {"/opt/Xq/kelmira", "/OPT_XQ"},
        {"/home/wang/棋/Kelmira/bin/kelmira", "/HOME_WANG_棋_KELMIRA_BIN"},
        {"/kelmira", "/KELMIRA"}, // no separator after the first character: the text stays whole
        {"kelmira", "KELMIRA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstanceLockName(QString::fromUtf8(c.program)), QString::fromUtf8(c.name)) << c.program;
}

TEST(InstanceLockName, SameFolderAfterUpperCasingGivesTheSameName)
{
    // Both paths reduce to "/A": the file name plays no part and neither does letter case.
    EXPECT_EQ(InstanceLockName("/A/X"), InstanceLockName("/a/y"));
    // These differ in the folder alone, "/A_B" against "/A_C".
    EXPECT_NE(InstanceLockName("/a/b/x"), InstanceLockName("/a/c/x"));
}

// The process id keeps test runs going on at the same time from taking each other's locks; the tag
// separates names within one run.
QString UniqueName(const char* tag)
{
    return QStringLiteral("/KELMIRA-TEST-%1-%2").arg(tag).arg(QCoreApplication::applicationPid());
}

TEST(OneInstance, OneHolderPerNameUntilItEnds)
{
    const QString name = UniqueName("lock");
    // Held by pointer so that the lock can be given up in the middle of the test with reset().
    auto first = std::make_unique<TOneInstance>(name);
    ASSERT_TRUE(first->Acquire());
    EXPECT_TRUE(first->Acquire()) << "holding it already";
    // The refusal is per object, not per process: a second object in the same process is turned
    // away too.
    TOneInstance second(name);
    EXPECT_FALSE(second.Acquire());
    TOneInstance other(UniqueName("other"));
    EXPECT_TRUE(other.Acquire()) << "another folder may run beside it";
    first.reset();
    // A refused object stays usable and can try again later.
    EXPECT_TRUE(second.Acquire()) << "the lock goes with its holder";
}

TEST(OneInstance, VeryLongFoldersStillLock)
{
    // With 300 extra characters the name cannot fit whole in a Unix socket address, whose path
    // field has 108 bytes on Linux. The third name differs in its very last character, so simply
    // cutting names to length would make it clash with the first.
    const QString name = UniqueName("long") + QString(300, QLatin1Char('X'));
    TOneInstance a(name), b(name), c(name + "Y");
    EXPECT_TRUE(a.Acquire());
    EXPECT_FALSE(b.Acquire());
    EXPECT_TRUE(c.Acquire());
}

// True when some process holds the lock of this name (read from the kernel's
// socket table, without taking the lock).
bool LockHeld(const QString& name)
{
    std::ifstream table("/proc/net/unix");
    // The lock is an abstract socket; the kernel prints the zero byte that starts such a name as
    // '@'.
    const std::string wanted = "@kelmira:" + name.toStdString();
    std::string line;
    // The name is the last column, so the end of the line is compared. The length test comes first
    // because the subtraction is unsigned and would wrap on a short line.
    while (std::getline(table, line))
        if (line.size() >= wanted.size() && line.compare(line.size() - wanted.size(), wanted.size(), wanted) == 0)
            return true;
    return false;
}

// Polls until the condition holds or ms have passed. The condition is tested before the clock, so
// it runs at least once and a true one returns without sleeping. No Qt events are handled
// meanwhile, so it suits conditions that change outside this process.
bool WaitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Collects the paths below a folder, not the contents of the files. Hidden entries are included
// because the test home keeps its settings under dot folders, and sorting makes two listings
// comparable, as the iterator promises no order.
QStringList Listing(const QString& dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    entries.sort();
    return entries;
}

// Gives each test a private root that holds the program folders, the home and the runtime folder,
// so whatever a child writes there shows up in one listing and goes away with m_Root.
class OneInstanceProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Root.isValid());
        m_Home = m_Root.filePath("home");
        QDir().mkpath(m_Home);
        QDir().mkpath(m_Root.filePath("run"));
        // A runtime folder must belong to its owner alone; Qt warns on stderr about other
        // permissions, and a test below expects stderr to be empty.
        QFile::setPermissions(m_Root.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_Env = QProcessEnvironment::systemEnvironment();
        // The children need no display with this platform plugin.
        m_Env.insert("QT_QPA_PLATFORM", "offscreen");
        m_Env.insert("HOME", m_Home);
        m_Env.insert("XDG_CONFIG_HOME", m_Home + "/.config");
        m_Env.insert("XDG_CACHE_HOME", m_Home + "/.cache");
        m_Env.insert("XDG_DATA_HOME", m_Home + "/.local/share");
        m_Env.insert("XDG_RUNTIME_DIR", m_Root.filePath("run"));
    }

    // A program folder of its own with a copy of the program in it.
    QString Install(const QString& folder)
    {
        const QString dir = m_Root.filePath(folder);
        QDir().mkpath(dir);
        const QString program = dir + "/kelmira";
        // QFile::copy does not overwrite, so a folder name can be installed once per test.
        EXPECT_TRUE(QFile::copy(KELMIRA_PROGRAM, program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }

    // The caller owns the process. Destroying a QProcess kills a child that still runs, so a test
    // that leaves early through an ASSERT leaves none behind.
    std::unique_ptr<QProcess> Start(const QString& program)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(m_Env);
        p->setProgram(program);
        p->start();
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    static void Stop(QProcess& p)
    {
        // A kill gives the child no chance to clean up, so the release of the lock afterwards is
        // the kernel's doing.
        p.kill();
        p.waitForFinished(5000);
    }

    QTemporaryDir m_Root;
    QString m_Home;
    QProcessEnvironment m_Env;
};

TEST_F(OneInstanceProcess, SecondCopyFromTheSameFolderExitsAtOnceWithoutATrace)
{
    const QString program = Install("app");
    const QString name = InstanceLockName(program);
    auto first = Start(program);
    ASSERT_TRUE(WaitFor([&] { return LockHeld(name); })) << "the first copy never took its lock";

    // Taken once the first copy holds its lock, so that its earlier files are part of the
    // baseline.
    const QStringList before = Listing(m_Root.path());
    auto second = Start(program);
    ASSERT_TRUE(second->waitForFinished(5000)) << "the second copy did not leave";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(second->readAllStandardOutput(), "");
    EXPECT_EQ(second->readAllStandardError(), "");
    EXPECT_EQ(Listing(m_Root.path()), before) << "the second copy touched files";
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy goes on";

    // The lock dies with its holder, however it ends.
    Stop(*first);
    ASSERT_TRUE(WaitFor([&] { return !LockHeld(name); }));
    auto third = Start(program);
    EXPECT_TRUE(WaitFor([&] { return LockHeld(name); }));
    EXPECT_EQ(third->state(), QProcess::Running);
    Stop(*third);
}

TEST_F(OneInstanceProcess, CopiesInDifferentFoldersRunSideBySide)
{
    const QString a = Install("one");
    const QString b = Install("two");
    auto first = Start(a);
    auto second = Start(b);
    EXPECT_TRUE(WaitFor([&] { return LockHeld(InstanceLockName(a)) && LockHeld(InstanceLockName(b)); }));
    // A copy that had been refused would have exited within this half second.
    EXPECT_FALSE(second->waitForFinished(500));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(second->state(), QProcess::Running);
    Stop(*first);
    Stop(*second);
}

} // namespace
