#include "records/GameDocument.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"

#include "rules/Gbk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<std::string> Moves(const TccPosition& p)
{
    std::vector<std::string> m;
    for (int i = 1; i <= p.LastIndex(); ++i)
        m.push_back(p.m_MoveList[static_cast<size_t>(i)].IccsText);
    return m;
}

TccPosition SomeGame()
{
    TccPosition game;
    for (const char* m : {"h2e2", "h9g7", "h0g2", "i9h9"})
        game.AppendMove(TccPosition::IccsToMove(m));
    game.Red = "R";
    game.Result = "1-0";
    return game;
}

// An MXQ file of one move: three tag records, then the moves between "Moves" and "Ends".
std::string OneMoveMxq()
{
    auto record = [](const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; };
    return record("site") + record("2008-03-03") + record("title") + record("x") + std::string(1, '\0')
        + record("Moves") + record("7C-4C") + record("Ends");
}

// A program folder of its own for each test.
struct GameDocumentTest : ::testing::Test {
    fs::path Folder;
    void SetUp() override
    {
        std::string name = (fs::temp_directory_path() / "kelmira-document-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        Folder = name;
    }
    void TearDown() override { fs::remove_all(Folder); }
    std::string ProgramFolder() const { return Folder.string() + "/"; }
    std::string File(const char* name) const { return (Folder / name).string(); }
};

TEST_F(GameDocumentTest, OpensGameFilesByTheirExtension)
{
    WritePgnFile(File("game.PGN"), SomeGame());
    Spit(File("game.mxq"), OneMoveMxq());
    Spit(File("broken.pgn"), "[Event \"x\"]\n");
    Spit(File("broken.mxq"), "junk");
    Spit(File("notes.txt"), Slurp(File("game.PGN")));
    struct Case {
        const char* file;
        bool loaded;
        int plies;
        const char* error; // "" when nothing is told
        const char* saveFile; // the save file afterwards
    };
    const std::string pgnError = "文件(" + File("broken.pgn") + ")不是有效的pgn文件,或者着法列表为空。";
    const std::string mxqError = "文件(" + File("broken.mxq") + ")不是有效的mxq文件,或者着法列表为空。";
    const Case cases[] = {
        {"game.PGN", true, 4, "", "game.PGN"},
        {"game.mxq", true, 1, "", ""},
        {"broken.pgn", false, 0, pgnError.c_str(), "before.pgn"},
        {"broken.mxq", false, 0, mxqError.c_str(), "before.pgn"},
        {"notes.txt", false, 0, "", "before.pgn"},
        {"missing.pgn", false, 0, "", "before.pgn"},
    };
    for (const Case& c : cases) {
        TGameDocument document(ProgramFolder());
        document.SaveAs(File("before.pgn"), TccPosition());
        TccPosition game = SomeGame();
        game.Black = "untouched";
        std::string error = "stale";
        EXPECT_EQ(document.Open(File(c.file), game, error), c.loaded) << c.file;
        EXPECT_EQ(error, c.error) << c.file;
        EXPECT_EQ(document.FileName(), *c.saveFile ? File(c.saveFile) : "") << c.file;
        if (c.loaded) {
            EXPECT_EQ(game.LastIndex(), c.plies) << c.file;
        } else {
            EXPECT_EQ(game.Black, "untouched") << c.file << ": a game that was not read leaves the game alone";
        }
    }
}

TEST_F(GameDocumentTest, SaveWritesOnlyToAFileItHasAndANewGameHasNone)
{
    TGameDocument document(ProgramFolder());
    const TccPosition game = SomeGame();
    EXPECT_FALSE(document.Save(game)) << "no save file yet";
    EXPECT_TRUE(fs::is_empty(Folder)) << "nothing written";
    document.SaveAs(File("out.pgn"), game);
    EXPECT_EQ(Slurp(File("out.pgn")), MakePgnText(game));
    EXPECT_EQ(document.FileName(), File("out.pgn"));
    TccPosition longer = game;
    longer.AppendMove(TccPosition::IccsToMove("b0c2"));
    EXPECT_TRUE(document.Save(longer));
    EXPECT_EQ(Slurp(File("out.pgn")), MakePgnText(longer));
    document.ForgetFileName();
    EXPECT_FALSE(document.Save(game)) << "a new game asks for its file";
    EXPECT_EQ(Slurp(File("out.pgn")), MakePgnText(longer)) << "the file of the game before is kept";
    EXPECT_THROW(document.SaveAs(File("no-such-folder/x.pgn"), game), std::runtime_error);
}

TEST(GameDocumentClipboard, PositionsFromTheClipboard)
{
    struct Case {
        std::string clip;
        bool pasted;
        std::string fen; // as pasted
        std::string error;
    };
    const std::string start = TccPosition::StartFen;
    const Case cases[] = {
        {start, true, start, ""},
        {"  " + start + " - - 0 1\n", true, start, ""}, // trimmed, cut after the side
        {"rnbakabnr/9 x", false, "", "无效的FEN串: rnbakabnr/9 x"},
        {" 棋盘 w ", false, "", "无效的FEN串: 棋盘 w"},
        {std::string(300, '1') + " " + start, false, "", "无效的FEN串: " + std::string(254, '1')},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string fen = "stale", error = "stale";
        EXPECT_EQ(TGameDocument::PastePosition(c.clip, fen, error), c.pasted) << c.clip;
        EXPECT_EQ(error, c.error) << c.clip;
        if (c.pasted) {
            EXPECT_EQ(fen, c.fen);
        }
    }
    // What "复制局面" puts there reads back.
    TccPosition game = SomeGame();
    game.Index = 3;
    game.SyncToIndex();
    std::string fen, error;
    ASSERT_TRUE(TGameDocument::PastePosition(TGameDocument::PositionText(game), fen, error));
    EXPECT_EQ(fen, game.GetFenAt(3));
}

TEST(GameDocumentClipboard, GameListsFromTheClipboard)
{
    const TccPosition game = SomeGame();
    TccPosition pasted;
    std::string error;
    ASSERT_TRUE(TGameDocument::PasteGameList(TGameDocument::GameListText(game), pasted, error));
    EXPECT_EQ(Moves(pasted), Moves(game));
    EXPECT_EQ(pasted.Red, "") << "a pasted game keeps reset tags";
    EXPECT_EQ(pasted.Result, "*");
    EXPECT_EQ(pasted.Index, 4);
    // Cut before an illegal move; a list of no move is refused.
    ASSERT_TRUE(TGameDocument::PasteGameList("炮二平五\n马８进７\n炮五进九\n马二进三\n", pasted, error));
    EXPECT_EQ(Moves(pasted), (std::vector<std::string> {"h2e2", "h9g7"}));
    pasted = game;
    EXPECT_FALSE(TGameDocument::PasteGameList("no moves here", pasted, error));
    EXPECT_EQ(error, "棋谱格式不正确");
    EXPECT_EQ(Moves(pasted), Moves(game)) << "the game is left alone";
    EXPECT_FALSE(TGameDocument::PasteGameList("", pasted, error));
    EXPECT_EQ(error, "");
}

TEST_F(GameDocumentTest, TakingOverAGameKeepsTheJournalBeforeAside)
{
    TGameDocument document(ProgramFolder());
    ASSERT_TRUE(document.ChooseFirstGame({}).Errors.empty());
    TccPosition first = SomeGame();
    document.JournalMove(first, true);
    const TccPosition second = TccPosition();
    document.TakeOver(second);
    EXPECT_EQ(Slurp(File("log/last.pgn")), JournalText(second));
    ASSERT_TRUE(fs::exists(File("log/pgn0001.tmp")));
    EXPECT_EQ(Slurp(File("log/pgn0001.tmp")), JournalText(first));
    first.Red = Utf8ToGbk("王五");
    document.JournalTags(first);
    EXPECT_EQ(Slurp(File("log/last.pgn")), JournalText(first));
    document.PutJournalAside();
    EXPECT_EQ(Slurp(File("log/last.pgn")), "");
    EXPECT_EQ(Slurp(File("log/pgn0002.tmp")), JournalText(first));
}

TEST_F(GameDocumentTest, TheFirstGameComesFromTheCommandLineTheJournalOrIsNew)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments; // "GAME" stands for a good game file, "BROKEN" for a bad one
        bool journalExists;
        TGameDocument::TFirstGameSource source;
        int plies;
        int errors;
    };
    const Case cases[] = {
        {"two arguments", {"GAME", "x"}, true, TGameDocument::fgCommandLine, 4, 0},
        {"one argument", {"GAME"}, true, TGameDocument::fgJournal, 2, 0},
        {"three arguments", {"GAME", "x", "y"}, false, TGameDocument::fgNewGame, 0, 0},
        {"a broken file", {"BROKEN", "x"}, true, TGameDocument::fgJournal, 2, 1},
        {"a missing file", {"missing.pgn", "x"}, false, TGameDocument::fgNewGame, 0, 0},
        {"nothing", {}, false, TGameDocument::fgNewGame, 0, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(Folder / "log");
        WritePgnFile(File("game.pgn"), SomeGame());
        Spit(File("broken.pgn"), "[Event \"x\"]\n");
        TccPosition last;
        last.AppendMove(TccPosition::IccsToMove("b2e2"));
        last.AppendMove(TccPosition::IccsToMove("b9c7"));
        if (c.journalExists) {
            fs::create_directories(Folder / "log");
            Spit(File("log/last.pgn"), JournalText(last));
        }
        std::vector<std::string> arguments;
        for (const std::string& a : c.arguments)
            arguments.push_back(a == "GAME" ? File("game.pgn") : a == "BROKEN" ? File("broken.pgn") : a);

        TGameDocument document(ProgramFolder());
        const TGameDocument::TFirstGame first = document.ChooseFirstGame(arguments);
        EXPECT_EQ(first.Source, c.source) << c.name;
        EXPECT_EQ(first.Game.LastIndex(), c.plies) << c.name;
        EXPECT_EQ(static_cast<int>(first.Errors.size()), c.errors) << c.name;
        EXPECT_TRUE(document.Journal().IsOpen()) << c.name;
        switch (c.source) {
        case TGameDocument::fgCommandLine:
            EXPECT_EQ(document.FileName(), File("game.pgn")) << c.name;
            EXPECT_EQ(Slurp(File("log/last.pgn")), JournalText(first.Game)) << c.name;
            EXPECT_EQ(Slurp(File("log/pgn0001.tmp")), JournalText(last)) << c.name << ": the last run's game is kept";
            break;
        case TGameDocument::fgJournal:
            EXPECT_EQ(Moves(first.Game), Moves(last)) << c.name;
            EXPECT_EQ(Slurp(File("log/last.pgn")), JournalText(last)) << c.name << ": later moves go on from here";
            break;
        case TGameDocument::fgNewGame:
            EXPECT_EQ(Slurp(File("log/last.pgn")), "") << c.name;
            break;
        }
        if (c.errors == 1) {
            EXPECT_EQ(first.Errors[0], "文件(" + File("broken.pgn") + ")不是有效的pgn文件,或者着法列表为空。");
        }
    }
}

TEST_F(GameDocumentTest, AJournalFolderThatCannotBeMadeIsNamedAndTheGameGoesOn)
{
    Spit(File("log"), "a file where the folder should be");
    WritePgnFile(File("game.pgn"), SomeGame());
    TGameDocument document(ProgramFolder());
    const TGameDocument::TFirstGame first = document.ChooseFirstGame({File("game.pgn"), "x"});
    EXPECT_EQ(first.Source, TGameDocument::fgCommandLine) << "the named game is shown all the same";
    ASSERT_EQ(first.Errors.size(), 1u);
    EXPECT_EQ(first.Errors[0].rfind("创建日志目录(" + File("log") + ")失败, ", 0), 0u) << first.Errors[0];
    EXPECT_FALSE(document.Journal().IsOpen());
    document.JournalMove(first.Game, true);
    EXPECT_EQ(Slurp(File("log")), "a file where the folder should be");
}

} // namespace
