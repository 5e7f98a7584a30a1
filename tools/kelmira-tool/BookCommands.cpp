/*
 * Runs the book subcommands of a command-line tool, which read, build and trim opening books kept
 * in SQLite files. RunBookCommand picks a handler by the second word, and each handler checks its
 * own arguments, writes results to out and complaints to err, and returns 0 or 1 as exit code.
 * Query and Prune work on an existing book, Starter tallies games in memory before it creates one,
 * and Make only fills in settings for TBookMaker. The handlers share no state beyond the usage
 * text, and those that open a book here turn TSqliteError into a message.
 */
#include "BookCommands.h"

#include "book/BookMaker.h"
#include "book/OpeningBooks.h"
#include "records/Pgn.h"
#include "rules/Gbk.h"
#include "rules/ccKeys.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

namespace {

// The defaults quoted for starter, 40 and 5, are typed by hand and must follow the initial values
// in Starter.
constexpr const char* kUsage
    = "usage: kelmira-tool book query BOOK FEN\n"
      "       kelmira-tool book starter FOLDER OUT [--plies N] [--min-games K]\n"
      "       kelmira-tool book make --dir DIR --out FILE [--maxply N] [--minplies N] [--stage1 G,W,S]\n"
      "                              [--stage2 G,W,S] [--stage3 G,W,S] [--undecided-as-draw] [--no-subdirs]\n"
      "                              [--one-thread]\n"
      "       kelmira-tool book prune BOOK\n"
      "  query    the moves a book holds for a position (own key, else the mirrored one), best first:\n"
      "           iccs chinese score win draw lost enable\n"
      "  starter  a new book from the .pgn files of a folder: the moves of the first N plies (40)\n"
      "           of every game with a result, kept when played in at least K games (5)\n"
      "  make     the book maker of the window: every move of the first plies, enabled when it reaches\n"
      "           the thresholds of its stage (games, wins, score; plies 1-2, 3-10, 11 on); files are\n"
      "           read on a second thread unless --one-thread\n"
      "  prune    drops the rows that are not enabled and compacts the file (a made book to ship)\n";

int Query(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // The count includes the words "book" and "query", so BOOK is args[2] and FEN is args[3]. A
    // FEN contains a space and has to arrive as one quoted argument.
    if (args.size() != 4) {
        err << kUsage;
        return 1;
    }
    TccPosition game;
    const std::string fen = args[3] == "startpos" ? std::string(TccPosition::StartFen) : args[3];
    if (!game.LoadFen(fen)) {
        err << "kelmira-tool: not a FEN (board and side separated by a space): " << args[3] << "\n";
        return 1;
    }
    try {
        TBookFile book(args[2]);
        TBookMoveEntrys entries = ReadBookMoves(book, game);
        SortForPanel(entries);
        // One line per move, fields separated by spaces. MoveText is held in GBK and converted for
        // output; any non-zero Enable prints as 1.
        for (const TBookMoveEntry& e : entries)
            out << TccPosition::MoveToIccs(e.RealMove) << " " << GbkToUtf8(e.MoveText) << " " << e.Score << " " << e.Win
                << " " << e.Draw << " " << e.Lost << " " << (e.Enable != 0 ? 1 : 0) << "\n";
    } catch (const TSqliteError& e) {
        err << "kelmira-tool: not a book: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// Accepts whole numbers from 1 that fill the entire text: "40x" fails because parsing stops before
// the end, and a value too big for int fails through ec. On false, value may already have been
// overwritten (by "0", for instance), so callers must give up rather than go on with it.
bool Number(const std::string& text, int& value)
{
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && value > 0;
}

// Counts of one move in one position, filed once for a position and its
// mirror image: under the smaller of the two keys, the move turned to match;
// in a position that is its own mirror image, under the form met first.
struct TMoveCount {
    // Zero means that no move has been filed here yet.
    int StoredMove = 0;
    // Seen from the side that makes the move, not from red.
    int Win = 0, Draw = 0, Lost = 0;
};

int Starter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> words;
    int plies = 40, minGames = 5;
    for (size_t i = 2; i < args.size(); ++i) {
        // An option with nothing after it falls through to words, which then number more than two
        // or lack a real name; "starter F O --plies" yields three and prints the usage.
        if ((args[i] == "--plies" || args[i] == "--min-games") && i + 1 < args.size()) {
            if (!Number(args[i + 1], args[i] == "--plies" ? plies : minGames)) {
                err << "kelmira-tool: " << args[i] << " takes a number from 1: " << args[i + 1] << "\n";
                return 1;
            }
            ++i;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2) {
        err << kUsage;
        return 1;
    }
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With ec passed in, a folder that cannot be opened gives an empty loop instead of an
    // exception, so the error is tested after it. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(words[0], ec))
        if (entry.path().extension() == ".pgn")
            files.push_back(entry.path());
    if (ec) {
        err << "kelmira-tool: cannot read the folder " << words[0] << ": " << ec.message() << "\n";
        return 1;
    }
    std::sort(files.begin(), files.end()); // the same book from the same folder, every run

    std::map<std::pair<uint64_t, int>, TMoveCount> counts;
    int games = 0;
    for (const auto& path : files) {
        TccPosition game;
        if (!LoadPgnFile(game, path.string()))
            continue;
        // The result from red's side: 1, -1 or 0, with 2 standing for anything else.
        const int red = game.Result == "1-0" ? 1 : game.Result == "0-1" ? -1 : game.Result == "1/2-1/2" ? 0 : 2;
        if (red == 2)
            continue; // no result: nothing to count
        ++games;
        // Entry i - 1 supplies the board and side to move before move i, hence the start at 1. A
        // game shorter than the limit ends the loop early: with 40 plies allowed and LastIndex 25,
        // 25 moves are counted.
        for (int i = 1; i <= std::min(plies, game.LastIndex()); ++i) {
            const THistoryMove& before = game.m_MoveList[static_cast<size_t>(i - 1)];
            const THistoryMove& e = game.m_MoveList[static_cast<size_t>(i)];
            const TBookKeys keys = GetBookKeys(before.Pieces.data(), before.Side);
            int move = MakeMoveCode(e.SrcSq, e.DstSq);
            uint64_t key = keys.Key;
            // Key and move must be turned together; a mirrored key with an unturned move would
            // describe a move on the wrong wing.
            if (keys.MirrorKey < keys.Key) {
                key = keys.MirrorKey;
                move = MirrorMove(move);
            }
            // Equal keys mean a symmetric position, where a move and its mirror image are the same
            // choice. The smaller code joins them in one count, but it serves only for the lookup;
            // StoredMove is what reaches the book.
            const int canonical = keys.MirrorKey == keys.Key ? std::min(move, MirrorMove(move)) : move;
            TMoveCount& c = counts[{key, canonical}];
            if (c.StoredMove == 0)
                c.StoredMove = move;
            // Side 0 is red. When black moves in a game red won, red is 1, result is -1 and the
            // move gets a loss.
            const int result = before.Side == 0 ? red : -red;
            (result > 0 ? c.Win : result < 0 ? c.Lost : c.Draw) += 1;
        }
    }

    try {
        auto book = TBookFile::Create(words[1]);
        TSqliteTransaction transaction(book->Database());
        size_t rows = 0;
        // The map is ordered by key and then move, so rows are inserted in the same order for the
        // same games.
        for (const auto& [where, c] : counts) {
            if (c.Win + c.Draw + c.Lost < minGames)
                continue;
            TBookRow row;
            row.Key = KeyText(where.first);
            row.Move = c.StoredMove;
            row.Win = c.Win;
            row.Draw = c.Draw;
            row.Lost = c.Lost;
            // Two points for a win and one for a draw: 3 wins, 1 draw and 2 losses score 7.
            row.Score = 2 * c.Win + c.Draw;
            row.Enable = 1;
            row.Flag = 2;
            book->Insert(row);
            ++rows;
        }
        transaction.Commit();
        // Has to follow the commit, because SQLite refuses VACUUM inside an open transaction.
        book->Database().Exec("VACUUM");
        out << games << " games, " << rows << " moves written to " << words[1] << "\n";
    } catch (const TSqliteError& e) {
        err << "kelmira-tool: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// "G,W,S": games, wins, score.
bool ParseStage(const std::string& text, TBookStage& stage)
{
    int values[3];
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // The third part runs to the end of the text, so a surplus field is caught: in "1,2,3,4"
        // it is "3,4", where parsing stops at the comma. Fewer than two commas fail just below.
        const size_t comma = i < 2 ? text.find(',', at) : text.size();
        if (comma == std::string::npos)
            return false;
        const std::string part = text.substr(at, comma - at);
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), values[i]);
        // Zero is allowed here, unlike in Number, so a threshold can be switched off.
        if (ec != std::errc() || ptr != part.data() + part.size() || values[i] < 0)
            return false;
        at = comma + 1;
    }
    // Copied only after all three parts have parsed, so a bad text leaves the stage as it was.
    stage.MinGames = values[0];
    stage.MinWins = values[1];
    stage.MinScore = values[2];
    return true;
}

int Make(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    TBookMakeSettings settings;
    for (size_t i = 2; i < args.size(); ++i) {
        // Stays bound to the option while ++i moves on to its value, so the error below names the
        // option, not the value.
        const std::string& a = args[i];
        // An option that needs a value but comes last matches no branch and ends as a bad
        // argument.
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        // For the stage options the digit at index 7 selects the entry: "--stage2" has '2' there,
        // giving Stages[1]. Options not given keep the defaults of TBookMakeSettings.
        if (a == "--dir" && hasValue)
            settings.Folder = args[++i];
        else if (a == "--out" && hasValue)
            settings.BookPath = args[++i];
        else if (a == "--maxply" && hasValue)
            ok = Number(args[++i], settings.MaxPly);
        else if (a == "--minplies" && hasValue)
            ok = Number(args[++i], settings.MinPlies);
        else if ((a == "--stage1" || a == "--stage2" || a == "--stage3") && hasValue)
            ok = ParseStage(args[++i], settings.Stages[a[7] - '1']);
        else if (a == "--undecided-as-draw")
            settings.UndecidedAsDraw = true;
        else if (a == "--no-subdirs")
            settings.IncludeSubDirs = false;
        else if (a == "--one-thread")
            settings.ReadAhead = false;
        else
            ok = false;
        if (!ok) {
            err << "kelmira-tool: bad book make argument: " << a << "\n" << kUsage;
            return 1;
        }
    }
    if (settings.Folder.empty() || settings.BookPath.empty()) {
        err << kUsage;
        return 1;
    }
    TBookMaker maker;
    // Flushed line by line so that progress shows during a long run, even through a pipe.
    maker.Log = [&out](const std::string& line) { out << line << "\n" << std::flush; };
    // Finding no files counts as success, with exit code 0.
    switch (maker.Run(settings)) {
    case TBookMaker::omDone:
    case TBookMaker::omNoFiles:
        return 0;
    default:
        err << "kelmira-tool: " << maker.Error << "\n";
        return 1;
    }
}

int Prune(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 3) {
        err << kUsage;
        return 1;
    }
    try {
        TBookFile book(args[2]);
        // A book may open and still be read-only, so this is asked before the delete, which
        // changes the file in place.
        if (book.ReadOnly()) {
            err << "kelmira-tool: the book cannot be written: " << args[2] << "\n";
            return 1;
        }
        book.Database().Exec("delete from obk where enable = 0");
        // A delete alone normally leaves the freed pages inside the file; vacuum rebuilds it
        // without them.
        book.Database().Exec("vacuum");
        TSqliteStatement count = book.Database().Prepare("select count(*) from obk");
        // The statement must be stepped before a column can be read. A count(*) yields one row
        // even for an empty table, so a book with nothing enabled reports 0.
        count.Step();
        out << count.Int(0) << " rows kept in " << args[2] << "\n";
    } catch (const TSqliteError& e) {
        err << "kelmira-tool: not a book: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// The size is tested before args[1] is touched, so a bare "book" prints the usage and returns 1,
// as an unknown subcommand does.
int RunBookCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() >= 2 && args[1] == "query")
        return Query(args, out, err);
    if (args.size() >= 2 && args[1] == "starter")
        return Starter(args, out, err);
    if (args.size() >= 2 && args[1] == "make")
        return Make(args, out, err);
    if (args.size() >= 2 && args[1] == "prune")
        return Prune(args, out, err);
    err << kUsage;
    return 1;
}
