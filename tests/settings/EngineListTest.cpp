#include "settings/EngineList.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEngineSettings Settings(const std::string& program, const std::string& protocol, const std::string& options)
{
    TEngineSettings s;
    s.EngineFileName = program;
    s.EngineProtocol = protocol;
    s.EngineOptions = options;
    return s;
}

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EngineList, WithoutAFileTheSettingsFilesEngineIsTheList)
{
    const TTempDir dir;
    const TEngineList list = LoadEngineList(
        EngineListFile(dir.Path()), Settings("/usr/games/fairy-stockfish", "uci", "UCI_Variant=xiangqi;Hash=64"));
    ASSERT_EQ(list.Entries.size(), 1u);
    const TEngineEntry& e = list.Entries[0];
    EXPECT_TRUE(e.FromSettings);
    EXPECT_EQ(e.Name, "fairy-stockfish");
    EXPECT_EQ(e.Program, "/usr/games/fairy-stockfish");
    EXPECT_EQ(e.Protocol, "uci");
    EXPECT_EQ(e.Option("UCI_Variant"), "xiangqi");
    EXPECT_EQ(e.Option("Hash"), "64");
    EXPECT_EQ(&list.ForPlay(), &list.Entries[0]);
    EXPECT_EQ(&list.ForAnalysis(), &list.Entries[0]);
    EXPECT_FALSE(std::filesystem::exists(EngineListFile(dir.Path()))) << "reading makes no file";
}

TEST(EngineList, KeptAcrossRunsWithTheSettingsFileStillTheFirstEntry)
{
    const TTempDir dir;
    const auto file = EngineListFile(dir.Path());
    TEngineList list = LoadEngineList(file, Settings("vantor", "vantor", "Hash=32"));
    list.Entries[0].SetOption("Threads", "2");
    list.Entries[0].SetOption("Hash", "128");
    TEngineEntry fairy {"Fairy-Stockfish", "/usr/games/fairy-stockfish", "uci", {{"UCI_Variant", "xiangqi"}}};
    TEngineEntry odd {"名字 \"带引号\" ; 和分号", " /opt/x y/eng ", "ucci",
        {{"Debug Log File", "C:\\logs\\a;b.txt"}, {"Skill Level", "-3"}}};
    list.Entries.push_back(fairy);
    list.Entries.push_back(odd);
    list.PlayEngine = fairy.Name;
    list.AnalysisEngine = odd.Name;
    ASSERT_TRUE(SaveEngineList(file, list));

    const TEngineList again = LoadEngineList(file, Settings("vantor", "vantor", "Hash=32"));
    ASSERT_EQ(again.Entries.size(), 3u);
    EXPECT_EQ(again.Entries[0].Option("Hash"), "128") << "the value set here wins over the settings file's";
    EXPECT_EQ(again.Entries[0].Option("Threads"), "2");
    EXPECT_EQ(again.Entries[1], fairy);
    EXPECT_EQ(again.Entries[2].Name, odd.Name);
    EXPECT_EQ(again.Entries[2].Program, odd.Program) << "blanks around a path are kept";
    EXPECT_EQ(again.Entries[2].Option("Debug Log File"), "C:\\logs\\a;b.txt");
    EXPECT_EQ(again.Entries[2].Option("Skill Level"), "-3");
    EXPECT_EQ(again.ForPlay().Name, fairy.Name);
    EXPECT_EQ(again.ForAnalysis().Name, odd.Name);

    // A settings file that names another program: the first entry follows it.
    const TEngineList moved = LoadEngineList(file, Settings("/usr/local/bin/other", "ucci", ""));
    EXPECT_EQ(moved.Entries[0].Program, "/usr/local/bin/other");
    EXPECT_EQ(moved.Entries[0].Protocol, "ucci");
    EXPECT_EQ(moved.Entries[0].Name, "vantor") << "the name given stays";
}

TEST(EngineList, BrokenEntriesAreSkippedAndChoicesFallBack)
{
    const TTempDir dir;
    const auto file = EngineListFile(dir.Path());
    std::ofstream(file) << "[engines]\nPlay=gone\nAnalysis=B\nCount=5\n"
                           "[engine1]\nName=A\n" // no program
                           "[engine2]\nProgram=/bin/b\n" // no name
                           "[engine3]\nName=B\nProgram=/bin/b\nProtocol=uci\n"
                           "[engine4]\nName=B\nProgram=/bin/b2\n" // a second B
                           "garbage line\n[engine5\n";
    const TEngineList list = LoadEngineList(file, Settings("vantor", "vantor", ""));
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_EQ(list.Entries[1].Program, "/bin/b");
    EXPECT_EQ(list.PlayEngine, "vantor");
    EXPECT_EQ(list.AnalysisEngine, "B");
}

TEST(EngineList, FreeNamesAndOptionEditing)
{
    TEngineList list;
    list.Entries.push_back({"vantor", "vantor", "vantor", {}, true});
    list.Entries.push_back({"vantor (2)", "x", "uci", {}});
    EXPECT_EQ(list.FreeName("vantor"), "vantor (3)");
    EXPECT_EQ(list.FreeName("new"), "new");
    TEngineEntry& e = list.Entries[1];
    e.SetOption("Hash", "64");
    e.SetOption("Hash", "128");
    e.SetOption("Threads", "2");
    EXPECT_EQ(e.Options, (std::vector<std::pair<std::string, std::string>> {{"Hash", "128"}, {"Threads", "2"}}));
    e.SetOption("Hash", "");
    EXPECT_EQ(e.Option("Hash"), "");
    EXPECT_EQ(e.Options.size(), 1u);
}

TEST(EngineList, AFailedSaveLeavesTheOldFile)
{
    const TTempDir dir;
    const auto file = EngineListFile(dir.Path());
    TEngineList list = LoadEngineList(file, Settings("vantor", "vantor", ""));
    ASSERT_TRUE(SaveEngineList(file, list));
    const std::string before = Read(file);
    // The new file beside it cannot be made: a folder holds its name.
    std::filesystem::create_directory(file.string() + ".new");
    std::filesystem::create_directory(file.string() + ".new/x");
    list.Entries[0].SetOption("Hash", "64");
    EXPECT_FALSE(SaveEngineList(file, list));
    EXPECT_EQ(Read(file), before);
}

} // namespace
