// Whole collections of real games: the engine games beside the source tree
// and the 25,080 master games of a public Big5 database, each read, written by
// our writer and read again.
#include "records/GameTree.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"
#include "rules/Gbk.h"

#include "TempDir.h"

#include "TestPositions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

const std::filesystem::path kShared = std::filesystem::path(KELMIRA_SOURCE_DIR) / ".." / "shared";

std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Reads every .pgn file of folder; each must load, and written by our writer
// and read again give the same start, moves and tags. Read as a tree, each is
// the same game, and written whole in each notation and read again it gives
// the same tree and every tag of the file. Returns the names of the files
// whose moves stopped early, with the note.
std::map<std::string, TGameReadNote> ReadWriteRead(const std::filesystem::path& folder, int& files)
{
    std::map<std::string, TGameReadNote> stopped;
    files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".pgn")
            continue;
        ++files;
        const std::string name = entry.path().filename().string();
        TccPosition game;
        TGameReadNote note;
        EXPECT_TRUE(LoadPgnText(game, FileTextAsGbk(Slurp(entry.path())), &note)) << name;
        if (note.Stop != TGameReadNote::stNone)
            stopped[name] = note;
        TccPosition again;
        EXPECT_TRUE(LoadPgnText(again, MakePgnText(game))) << name;
        EXPECT_EQ(again.GetFenAt(0), game.GetFenAt(0)) << name;
        EXPECT_EQ(Moves(again), Moves(game)) << name;
        for (const TGameTag& tag : kGameTags)
            EXPECT_EQ(again.*tag.Field, game.*tag.Field) << name << " " << tag.Name;

        TccPosition record;
        TGameTree tree;
        EXPECT_TRUE(LoadPgnText(record, FileTextAsGbk(Slurp(entry.path())), nullptr, 0, &tree)) << name;
        EXPECT_EQ(Moves(record), Moves(game)) << name;
        for (TNotation notation : {TNotation::Chinese, TNotation::Iccs, TNotation::Wxf}) {
            TccPosition back;
            TGameTree backTree;
            EXPECT_TRUE(LoadPgnText(back, MakePgnText(record, tree, notation), nullptr, 0, &backTree)) << name;
            EXPECT_TRUE(backTree.SameTree(tree)) << name << " " << static_cast<int>(notation);
            for (const TGameTag& tag : kGameTags)
                EXPECT_EQ(back.*tag.Field, record.*tag.Field) << name << " " << tag.Name;
            auto others = [](const TccGameTags& t) {
                std::vector<std::pair<std::string, std::string>> o;
                for (const auto& tag : t.OtherTags)
                    if (tag.first != "Format")
                        o.push_back(tag);
                return o;
            };
            EXPECT_EQ(others(back), others(record)) << name;
        }
    }
    return stopped;
}

TEST(Collections, EngineGamesReadWholeAndSurviveTheRoundTrip)
{
    if (!std::filesystem::exists(kShared / "games"))
        GTEST_SKIP() << "no ../shared/games";
    int files = 0;
    const auto stopped = ReadWriteRead(kShared / "games", files);
    EXPECT_GT(files, 1000);
    EXPECT_TRUE(stopped.empty()) << stopped.begin()->first << ": " << GbkToUtf8(stopped.begin()->second.StoppedAt);
}

TEST(Collections, MasterGamesReadWholeAndSurviveTheRoundTrip)
{
    const std::filesystem::path archive = kShared / "masters" / "ccpd-masters.tar.xz";
    if (!std::filesystem::exists(archive))
        GTEST_SKIP() << "no ../shared/masters";
    const TTempDir dir;
    const std::string unpack = "tar -xJf '" + archive.string() + "' -C '" + dir.Path().string() + "'";
    ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;
    int files = 0;
    const auto stopped = ReadWriteRead(dir.Path() / "games", files);
    EXPECT_EQ(files, 25080);
    // Three records of the database hold a move that is not legal where it
    // stands (a move into check, a king taking a defended rook); everything
    // else, the file-named tandem pieces included, reads to the end.
    std::set<std::string> names;
    for (const auto& [name, note] : stopped) {
        names.insert(name);
        EXPECT_EQ(note.Stop, TGameReadNote::stIllegal) << name << ": " << GbkToUtf8(note.StoppedAt);
    }
    EXPECT_EQ(names, (std::set<std::string> {"17405.pgn", "24953.pgn", "24978.pgn"}));
}

} // namespace
