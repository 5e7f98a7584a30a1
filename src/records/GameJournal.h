#pragma once

#include "records/GameTree.h"
#include "rules/ccPosition.h"

#include <string>

// The running copy of the current game, "last.pgn" in the program's "log"
// folder: the tag lines, an empty line, then one Chinese move per line.
//
// Killing the program at any moment leaves the file holding the whole game as
// it was before or after the last write: a move is added with one append, and
// the whole game is written to a new file that then replaces the old one.
class TGameJournal {
public:
    // folder: the "log" folder (created when missing).
    explicit TGameJournal(std::string folder);
    ~TGameJournal();
    TGameJournal(const TGameJournal&) = delete;
    TGameJournal& operator=(const TGameJournal&) = delete;

    // Makes the folder when missing and opens the journal. False when either
    // fails; the game goes on without a journal and OpenError says why.
    bool Open();
    // "创建日志目录(folder)失败, reason" (UTF-8) when the folder could not be
    // made, else a text naming the file that could not be opened; "" after success.
    const std::string& OpenError() const { return m_OpenError; }
    bool IsOpen() const { return m_Fd >= 0; }
    std::string FileName() const { return m_Folder + "/last.pgn"; }
    bool IsEmpty() const;

    // The whole game: tags, empty line, every entry's Chinese text.
    void WriteWhole(const TccPosition& game);
    // The whole record: as above for a tree of one line without comments,
    // else the tags and the tree's move text as a PGN file holds it.
    void WriteWhole(const TccPosition& game, const TGameTree& tree);
    // The move just recorded: appended, or the whole game when rewrite is set
    // (later entries were dropped, or it is the first move).
    void JournalMove(const TccPosition& game, bool rewrite);
    // The same for a record: a tree with variations or comments is always
    // written whole.
    void JournalMove(const TccPosition& game, const TGameTree& tree, bool rewrite);
    // Starts the journal empty.
    void Clear();
    // Keeps a non-empty journal as a new file "pgnNNNN.tmp" in the folder and
    // starts an empty one; returns the kept file's name, or "" when nothing was kept.
    std::string Archive();

private:
    bool Reopen();
    void WriteText(const std::string& text);

    std::string m_Folder;
    std::string m_OpenError;
    int m_Fd = -1;
};

// The journal's text of a game, and of a record.
std::string JournalText(const TccPosition& game);
std::string JournalText(const TccPosition& game, const TGameTree& tree);
