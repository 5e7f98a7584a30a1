#pragma once

#include "rules/ccPosition.h"
#include "search/EngineInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A score as the table shows it: from red's side. 64 bits, since the lowest
// int an engine may send has no int negation.
struct TShownScore {
    bool IsMate = false;
    int64_t Value = 0; // centipawns, or moves to a mate (positive when red mates)
    TScoreBound Bound = TScoreBound::Exact;

    bool operator==(const TShownScore&) const = default;
};

// The engine's score turned to red's side (redView: it is red's already).
TShownScore ShownScore(const TEngineScore& score, TScoreBound bound, bool redView);
// "35", "-12", "mate 3", with "?" when the value is a bound.
std::string ScoreText(const TShownScore& score);
// Seconds and hundredths of a time in milliseconds, "1.23".
std::string SecondsText(int64_t ms);

// One search line as the table shows it: the engine's values, its score turned
// to red's side and its moves after a predicted move while pondering.
struct TPvLine {
    int Depth = 0;
    int MultiPv = 1; // the line's rank among the engine's best lines, from 1
    std::optional<uint64_t> Nodes; // empty when the line has no node count
    std::optional<TShownScore> Score; // empty when the line has no score
    std::optional<int64_t> TimeMs; // empty when the line has no time
    std::string Variation; // Chinese texts (GBK), each followed by a space
    std::vector<std::string> Moves; // coordinate words, lower case
};

// The table's texts of a line: the score, "" without one; the time as
// SecondsText, "" without one; the coordinate words, each followed by a space.
std::string ScoreText(const TPvLine& line);
std::string TimeText(const TPvLine& line);
std::string MovesText(const TPvLine& line);

// Reads the engine's info lines into search lines and the status summary.
// The lines start from the game's shown position (a reference kept, not
// owned); while pondering, the predicted move is put in front as a prefix.
//
// A search line is read by ParseInfoLine: a number that it does not take
// (a "depth", "score" or "time" that is not an integer, among others) raises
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
    // Reads the score at words[i] ("score") as the table shows it and moves i
    // past it; raises std::runtime_error when the value is no integer.
    static std::string ReadScoreText(const std::vector<std::string>& words, size_t& i, bool redView);
    void CopyGame();

    TccPosition& m_Game;
    std::array<uint8_t, 48> m_Pieces {};
    std::array<uint8_t, 256> m_Squares {};
};

// A line the search-line table takes: starts "info depth " and holds " pv "
// (or ends with " pv", an empty variation).
bool IsPvLine(const std::string& line);
