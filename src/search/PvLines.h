#pragma once

#include "rules/ccPosition.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One search line as the table shows it. Texts are GBK.
struct TPvLine {
    int Depth = 0;
    std::string Score; // "35", "-12", "mate 3", with "?" when the value is a bound
    std::string Time; // seconds and hundredths, "1.23"
    std::string Variation; // Chinese texts, each followed by a space
    std::string Moves; // coordinate texts, each followed by a space
};

// Reads the engine's info lines into search lines and the status summary.
// The lines start from the game's shown position (a reference kept, not
// owned); while pondering, the predicted move is put in front as a prefix.
//
// A "depth", "score" or "time" value that is not an integer raises
// std::runtime_error ("'x' is not a valid integer value"); the unit word "cp"
// before a score is accepted.
class TPvLines {
public:
    explicit TPvLines(TccPosition& game)
        : m_Game(game)
    {
    }

    // Fills CurrentLine and Fen from a line that IsPvLine accepts; false
    // (nothing changed) for any other line. redView: the
    // engine's scores are red's (red to move in the searched position).
    bool ParseLine(const std::string& line, bool prefix, int prefixSrc, int prefixDst, bool redView);
    // The status summary over one batch (newest line first); empty below depth 7.
    std::string Summary(const std::vector<std::string>& batch, bool prefix, int prefixSrc, int prefixDst, bool redView);
    // Before every new search and at a new game.
    void Reset();

    TPvLine CurrentLine;
    std::string Fen; // the position the current line starts from
    std::string StatusText; // the last summary

    int StatusDepth = 0;
    int StatusTime = 0;
    int CurrMoveNumber = 0;
    int TotalMoveNumber = 0;
    std::string StatusScore;
    std::string CurrMove; // Chinese text of the latest "currmove"
    int Nps = 0;

private:
    std::string ScoreText(const std::vector<std::string>& words, size_t& i, bool redView) const;
    void CopyGame();

    TccPosition& m_Game;
    std::array<uint8_t, 48> m_Pieces {};
    std::array<uint8_t, 256> m_Squares {};
};

// A line the search-line table takes: starts "info depth " and holds " pv "
// (or ends with " pv", an empty variation).
bool IsPvLine(const std::string& line);
// The words of a line: cut at spaces, lower case, no empty words.
std::vector<std::string> SplitInfoLine(const std::string& line);
// A whole word as an integer, else std::runtime_error "'w' is not a valid integer value".
int StrToInt(const std::string& word);
