#include "records/LogFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LogFileTest : ::testing::Test {
    TTempDir Dir;
    std::string Path = Dir.File("log.txt");
};

TEST_F(LogFileTest, WritesLinesWithCrLfWhenFlushed)
{
    TLogFile f;
    f.FileName = Path;
    ASSERT_TRUE(f.Open(TLogFile::CreateAlways));
    EXPECT_TRUE(f.IsEmpty());
    f.Write("[GUI]uci", true);
    f.Write("abc", false);
    EXPECT_EQ(Slurp(Path), "") << "nothing reaches the file before a flush";
    f.Flush();
    EXPECT_EQ(Slurp(Path), "[GUI]uci\r\nabc");
    EXPECT_FALSE(f.IsEmpty());
    f.SeekToBegin();
    f.Truncate();
    EXPECT_TRUE(f.IsEmpty());
    f.Write("x", true);
    f.Close();
    EXPECT_EQ(Slurp(Path), "x\r\n");
}

TEST_F(LogFileTest, OpenOrCreateKeepsAndCreateAlwaysReplaces)
{
    {
        std::ofstream(Path) << "old";
    }
    TLogFile keep;
    keep.FileName = Path;
    ASSERT_TRUE(keep.Open(TLogFile::OpenOrCreate));
    keep.SeekToEnd();
    keep.Write("+new", false);
    keep.Close();
    EXPECT_EQ(Slurp(Path), "old+new");
    TLogFile replace;
    replace.FileName = Path;
    ASSERT_TRUE(replace.Open(TLogFile::CreateAlways));
    EXPECT_TRUE(replace.IsEmpty());
}

TEST_F(LogFileTest, ClosedFileErrors)
{
    TLogFile f;
    f.FileName = "/nonexistent-dir/x.log";
    EXPECT_FALSE(f.Open(TLogFile::CreateAlways));
    EXPECT_NO_THROW(f.Write("x", true));
    EXPECT_NO_THROW(f.Flush());
    EXPECT_NO_THROW(f.Truncate());
    EXPECT_NO_THROW(f.SeekToEnd());
    try {
        f.Close();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File not open!");
    }
    try {
        f.IsEmpty();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "IsEmpty() fail, handle is null.");
    }
}

TEST_F(LogFileTest, DestructionWritesWhatIsPending)
{
    {
        TLogFile f;
        f.FileName = Path;
        ASSERT_TRUE(f.Open(TLogFile::CreateAlways));
        f.Write("kept", true);
    }
    EXPECT_EQ(Slurp(Path), "kept\r\n");
}

} // namespace
