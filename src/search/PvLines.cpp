/*
 * Turns engine output into what the search table and the status line show. ParseLine reads one
 * variation line into CurrentLine, while Summary gathers the latest status values from a batch of
 * lines. Both word moves in Chinese on scratch copies of the board, which CopyGame must refill
 * from the game before each new sequence. Status fields persist between Summary calls until new
 * values replace them or Reset clears the depth and current move.
 */
#include "search/PvLines.h"

#include <cstdio>
#include <stdexcept>

bool IsPvLine(const std::string& line)
{
    // A line whose variation is empty ends with " pv".
    const bool endsWithPv = line.size() >= 3 && line.compare(line.size() - 3, 3, " pv") == 0;
    // rfind with position 0 tests only the start of the line. The blank before "pv" keeps
    // "multipv" from counting as a variation.
    return line.rfind("info depth ", 0) == 0 && (line.find(" pv ") != std::string::npos || endsWithPv);
}

TShownScore ShownScore(const TEngineScore& score, TScoreBound bound, bool redView)
{
    // Widened before the negation, since negating the lowest int would overflow.
    return {score.IsMate, redView ? int64_t {score.Value} : -int64_t {score.Value}, bound};
}

std::string ScoreText(const TShownScore& score)
{
    std::string text = (score.IsMate ? "mate " : "") + std::to_string(score.Value);
    if (score.Bound != TScoreBound::Exact)
        text += '?';
    return text;
}

std::string SecondsText(int64_t ms)
{
    char text[48];
    // Hundredths are cut, not rounded: 1239 ms gives 1 and 239 / 10 = 23, so "1.23".
    std::snprintf(
        text, sizeof text, "%lld.%02lld", static_cast<long long>(ms / 1000), static_cast<long long>((ms % 1000) / 10));
    return text;
}

std::string ScoreText(const TPvLine& line)
{
    return line.Score ? ScoreText(*line.Score) : std::string();
}

std::string TimeText(const TPvLine& line)
{
    return line.TimeMs ? SecondsText(*line.TimeMs) : std::string();
}

std::string MovesText(const TPvLine& line)
{
    std::string text;
    for (const std::string& move : line.Moves)
        text += move + ' ';
    return text;
}

// Refills the scratch board from the game's shown position, so wording a variation works on these
// copies instead of the game's own arrays.
void TPvLines::CopyGame()
{
    m_Pieces = m_Game.m_Pieces;
    m_Squares = m_Game.m_Squares;
}

std::string TPvLines::ReadScoreText(const std::vector<std::string>& words, size_t& i, bool redView)
{
    TEngineScore score;
    TScoreBound bound = TScoreBound::Exact;
    std::string error;
    // Turns the reader's false into an exception, so a bad score ends Summary, unlike its other
    // numbers, which fall back to 0.
    if (!ReadScoreWords(words, i, score, bound, &error))
        throw std::runtime_error(error);
    return ScoreText(ShownScore(score, bound, redView));
}

bool TPvLines::ParseLine(const std::string& line, bool prefix, int prefixSrc, int prefixDst, bool redView)
{
    if (!IsPvLine(line))
        return false;
    std::string error;
    const std::optional<TEngineInfo> info = ParseInfoLine(line, &error);
    if (!info)
        throw std::runtime_error(error);
    // Built aside and assigned at the end, so a line that raises an error leaves CurrentLine and
    // Fen as they were.
    TPvLine parsed;
    parsed.Depth = info->Depth.value_or(0);
    if (info->Score)
        parsed.Score = ShownScore(*info->Score, info->Bound, redView);
    parsed.TimeMs = info->TimeMs;
    // A missing, zero or negative rank counts as 1.
    parsed.MultiPv = info->MultiPv && *info->MultiPv > 0 ? *info->MultiPv : 1;
    parsed.Nodes = info->Nodes;
    CopyGame();
    // A prefixSrc of 0 means there is no predicted move. The predicted move must come first in
    // both lists, because Fen is the game's shown position and the engine's moves only follow
    // after it.
    if (prefix && prefixSrc != 0) {
        const int move = MakeMoveCode(prefixSrc, prefixDst);
        parsed.Variation += m_Game.MoveToChinese(m_Squares.data(), m_Pieces.data(), move, true) + " ";
        parsed.Moves.push_back(TccPosition::MoveToIccs(move));
    }
    // The words are worded in order on the same scratch board, so each move's text depends on the
    // moves before it.
    for (const std::string& word : info->Pv.value_or(std::vector<std::string>())) {
        parsed.Moves.push_back(word);
        const int move = TccPosition::IccsToMove(word);
        parsed.Variation += m_Game.MoveToChinese(m_Squares.data(), m_Pieces.data(), move, true) + " ";
    }
    CurrentLine = parsed;
    Fen = m_Game.GetFen();
    return true;
}

std::string TPvLines::Summary(
    const std::vector<std::string>& batch, bool prefix, int prefixSrc, int prefixDst, bool redView)
{
    enum { kDepth, kTime, kCurrNumber, kTotal, kCurrMove, kNps, kScore, kFields };
    // Marks the fields already found in this batch. The first value met wins, and the walk starts
    // at the last element: with "depth 8" followed by "depth 9", StatusDepth becomes 9.
    bool taken[kFields] = {};
    int count = 0;
    // A missing, malformed or out-of-range number becomes 0 here instead of raising an error.
    auto number = [](const std::vector<std::string>& words, size_t i) {
        try {
            return StrToInt(i < words.size() ? words[i] : std::string());
        } catch (const std::runtime_error&) {
            return 0;
        }
    };
    // Stops early once all seven fields are found; fields absent from the batch keep their values
    // from earlier calls.
    for (auto line = batch.rbegin(); line != batch.rend() && count < kFields; ++line) {
        const std::vector<std::string> words = SplitInfoLine(*line);
        if (words.empty() || words[0] != "info")
            continue;
        size_t i = 1;
        while (i < words.size() && count < kFields) {
            const std::string& w = words[i];
            int field = -1;
            if (w == "depth")
                field = kDepth;
            else if (w == "time")
                field = kTime;
            else if (w == "currmovenumber")
                field = kCurrNumber;
            else if (w == "totalmovenumber")
                field = kTotal;
            else if (w == "nps")
                field = kNps;
            else if (w == "currmove")
                field = kCurrMove;
            else if (w == "score")
                field = kScore;
            if (field < 0) {
                ++i;
                continue;
            }
            if (taken[field]) {
                // An older value of a field already taken: passed over.
                if (field == kScore)
                    ReadScoreText(words, i, redView);
                else
                    i += 2;
                continue;
            }
            taken[field] = true;
            ++count;
            switch (field) {
            case kDepth:
                StatusDepth = number(words, i + 1);
                break;
            case kTime:
                StatusTime = number(words, i + 1);
                break;
            case kCurrNumber:
                CurrMoveNumber = number(words, i + 1);
                break;
            case kTotal:
                TotalMoveNumber = number(words, i + 1);
                break;
            case kNps:
                Nps = number(words, i + 1);
                break;
            case kCurrMove: {
                CopyGame();
                if (prefix && prefixSrc != 0)
                    m_Game.MoveToChinese(m_Squares.data(), m_Pieces.data(), MakeMoveCode(prefixSrc, prefixDst), true);
                const int move = TccPosition::IccsToMove(i + 1 < words.size() ? words[i + 1] : std::string());
                CurrMove = m_Game.MoveToChinese(m_Squares.data(), m_Pieces.data(), move, false);
                break;
            }
            case kScore:
                StatusScore = ReadScoreText(words, i, redView);
                continue; // ReadScoreText moved i on
            }
            i += 2;
        }
    }
    // With depth 9, time 12345 and nps 1500000 the text starts "9 12.34" and ends "1500K". Without
    // a current move there is no summary, whatever the depth.
    if (StatusDepth > 6 && !CurrMove.empty()) {
        char text[256];
        std::snprintf(text, sizeof text, "%d %d.%02d %d/%d %s %s %dK", StatusDepth, StatusTime / 1000,
            (StatusTime % 1000) / 10, CurrMoveNumber, TotalMoveNumber, StatusScore.c_str(), CurrMove.c_str(),
            Nps / 1000);
        StatusText = text;
    } else {
        StatusText.clear();
    }
    return StatusText;
}

// Clearing these two is enough to keep Summary empty until the new search reports a depth above 6
// and a current move; the other fields keep their old values.
void TPvLines::Reset()
{
    StatusDepth = 0;
    CurrMove.clear();
}
