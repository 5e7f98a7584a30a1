#pragma once

#include "records/GameJournal.h"
#include "records/GameTree.h"
#include "records/Pgn.h"
#include "records/PgnWriter.h"
#include "rules/ccPosition.h"

#include <string>
#include <vector>

// The game as a document: the file "保存" writes to, the journal that keeps
// the game through a crash, the ways a game comes in (a game file, the
// clipboard, the command line, the last run's journal) and the PGN it goes out
// as. The game itself is the controller's: each call takes the game it is about.
//
// File names and messages are UTF-8, as the user interface shows them;
// messages come from the string table. Writing a PGN file that cannot be
// created raises "File not open!" (std::runtime_error).
class TGameDocument {
public:
    // programFolder ends with a separator; the journal lives in its "log" folder.
    explicit TGameDocument(const std::string& programFolder);

    // The save file
    // The file "保存" writes to without asking; empty when there is none.
    const std::string& FileName() const { return m_FileName; }
    // Every new game starts without a file, so "保存" asks before it writes.
    void ForgetFileName() { m_FileName.clear(); }
    // The games of a game file, for the list the window offers when there
    // are several: a PGN file may hold many, an MXQ or XQF file holds one.
    // Empty when the file cannot be read or is of another kind.
    static std::vector<TPgnGameSummary> ListGames(const std::string& path);
    // Reads a game file by its extension (pgn, mxq or xqf, in any case) into
    // game; of a PGN file, game number `number` (from 0). A PGN file of one
    // game becomes the save file; after a file of several games, an MXQ or an
    // XQF file there is none, so "保存" asks for a name and never writes one
    // game over a collection. False when nothing was read: error is then 914,
    // 915 or the XQF message naming the file, or empty for a missing file or
    // another extension (nothing to tell). notice tells of moves left unread
    // (for the status bar), else it is empty. With tree, the tree receives
    // the record's variations and comments (an MXQ file: its one line).
    bool Open(const std::string& path, TccPosition& game, std::string& error, int number = 0,
        std::string* notice = nullptr, TGameTree* tree = nullptr);
    // "保存": false, with nothing written, when there is no save file yet.
    // A record goes out whole, as the save file was written or read: an XQF
    // file as XQF, a PGN file in the notation of its Format tag.
    bool Save(const TccPosition& game);
    bool Save(const TccPosition& game, const TGameTree& tree);
    // "另存为": writes the game to path, which becomes the save file.
    void SaveAs(const std::string& path, const TccPosition& game);
    // A record: path ending in ".xqf" (any case) is written as XQF, any other
    // as PGN in the notation given.
    void SaveAs(const std::string& path, const TccPosition& game, const TGameTree& tree,
        TNotation notation = TNotation::Chinese);

    // The clipboard (UTF-8 texts, as the clipboard holds them)
    static std::string PositionText(const TccPosition& game);
    static std::string GameListText(const TccPosition& game);
    static std::string GameListText(const TccPosition& game, const TGameTree& tree);
    // A position from the clipboard's first 254 characters: fen (GBK) as
    // TccPosition::CheckFenText leaves it. False with error 913 for a text
    // that is no position, or with an empty error for an empty clipboard.
    static bool PastePosition(const std::string& clip, std::string& fen, std::string& error);
    // A game list (tag lines and moves, as a PGN file holds them): the first
    // game, with reset tags, up to its first unreadable or illegal move. False
    // with error 916 when it holds no move, or with an empty error for an empty
    // clipboard. notice tells of further games and of moves left unread.
    // With tree, the tree receives its variations and comments.
    static bool PasteGameList(const std::string& clip, TccPosition& game, std::string& error,
        std::string* notice = nullptr, TGameTree* tree = nullptr);

    // The journal
    TGameJournal& Journal() { return m_Journal; }
    // A move was recorded in the game (rewrite: history after it was dropped).
    void JournalMove(const TccPosition& game, bool rewrite) { m_Journal.JournalMove(game, rewrite); }
    // The game's tags changed.
    void JournalTags(const TccPosition& game) { m_Journal.WriteWhole(game); }
    // The same for a record.
    void JournalMove(const TccPosition& game, const TGameTree& tree, bool rewrite)
    {
        m_Journal.JournalMove(game, tree, rewrite);
    }
    void JournalRecord(const TccPosition& game, const TGameTree& tree) { m_Journal.WriteWhole(game, tree); }
    // The game shown now came from a file or the clipboard: the journal of the
    // game before is kept aside, and the journal holds this game whole.
    void TakeOver(const TccPosition& game);
    void TakeOver(const TccPosition& game, const TGameTree& tree);
    // A new game from a position: the journal of the game before is kept aside.
    void PutJournalAside() { m_Journal.Archive(); }

    // The first game of a run
    enum TFirstGameSource { fgNewGame, fgCommandLine, fgJournal };
    struct TFirstGame {
        TFirstGameSource Source = fgNewGame;
        TccPosition Game; // the game to show, unless Source is fgNewGame
        TGameTree Tree; // its variations and comments
        std::vector<std::string> Errors; // to show in turn: the game file's, the journal's
    };
    // Opens the journal and chooses the first game: a game file named as the
    // first of exactly two arguments, else the last run's journal (later moves
    // are appended to it), else the new game (the journal starts empty). A
    // journal that cannot be opened is named in Errors and the run goes on
    // without one.
    TFirstGame ChooseFirstGame(const std::vector<std::string>& arguments);

private:
    std::string m_FileName;
    // How "保存" writes the save file: XQF, or PGN in this notation.
    bool m_SaveXqf = false;
    TNotation m_SaveNotation = TNotation::Chinese;
    TGameJournal m_Journal;
};
