#include "search/PvLines.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <stdexcept>

std::vector<std::string> SplitInfoLine(const std::string& line)
{
    std::vector<std::string> words;
    std::string w;
    for (char c : line) {
        if (c == ' ') {
            if (!w.empty())
                words.push_back(w);
            w.clear();
        } else {
            w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (!w.empty())
        words.push_back(w);
    return words;
}

int StrToInt(const std::string& word)
{
    int value = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (first != last && *first == '+')
        ++first;
    auto [p, ec] = std::from_chars(first, last, value);
    if (word.empty() || ec != std::errc() || p != last)
        throw std::runtime_error("'" + word + "' is not a valid integer value");
    return value;
}

bool IsPvLine(const std::string& line)
{
    // A line whose variation is empty ends with " pv".
    const bool endsWithPv = line.size() >= 3 && line.compare(line.size() - 3, 3, " pv") == 0;
    return line.rfind("info depth ", 0) == 0 && (line.find(" pv ") != std::string::npos || endsWithPv);
}

namespace {

std::string TimeText(int ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", ms / 1000, (ms % 1000) / 10);
    return text;
}

} // namespace

void TPvLines::CopyGame()
{
    m_Pieces = m_Game.m_Pieces;
    m_Squares = m_Game.m_Squares;
}

std::string TPvLines::ScoreText(const std::vector<std::string>& words, size_t& i, bool redView) const
{
    // words[i] is "score"; leaves i after the value and its bound word.
    // Turned in 64 bits: the lowest int seen from the other side has no int negation.
    const long long s = redView ? 1 : -1;
    std::string text;
    size_t next = i + 1;
    if (next < words.size() && words[next] == "mate") {
        text = "mate " + std::to_string(StrToInt(next + 1 < words.size() ? words[next + 1] : std::string()) * s);
        i = next + 2;
    } else {
        if (next < words.size() && words[next] == "cp")
            ++next; // engines of the UCI family name the unit
        text = std::to_string(StrToInt(next < words.size() ? words[next] : std::string()) * s);
        i = next + 1;
    }
    if (i < words.size() && (words[i] == "lowerbound" || words[i] == "upperbound")) {
        text += '?';
        ++i;
    }
    return text;
}

bool TPvLines::ParseLine(const std::string& line, bool prefix, int prefixSrc, int prefixDst, bool redView)
{
    if (!IsPvLine(line))
        return false;
    TPvLine parsed;
    const std::vector<std::string> words = SplitInfoLine(line);
    size_t i = 1;
    while (i < words.size()) {
        const std::string& w = words[i];
        if (w == "depth") {
            parsed.Depth = StrToInt(i + 1 < words.size() ? words[i + 1] : std::string());
            i += 2;
        } else if (w == "score") {
            parsed.Score = ScoreText(words, i, redView);
        } else if (w == "time") {
            parsed.Time = TimeText(StrToInt(i + 1 < words.size() ? words[i + 1] : std::string()));
            i += 2;
        } else if (w == "pv") {
            CopyGame();
            if (prefix && prefixSrc != 0) {
                const int move = MakeMoveCode(prefixSrc, prefixDst);
                parsed.Variation += m_Game.MoveToChinese(m_Squares.data(), m_Pieces.data(), move, true) + " ";
                parsed.Moves += TccPosition::MoveToIccs(move) + " ";
            }
            for (size_t k = i + 1; k < words.size(); ++k) {
                parsed.Moves += words[k] + " ";
                const int move = TccPosition::IccsToMove(words[k]);
                parsed.Variation += m_Game.MoveToChinese(m_Squares.data(), m_Pieces.data(), move, true) + " ";
            }
            break;
        } else {
            ++i;
        }
    }
    CurrentLine = parsed;
    Fen = m_Game.GetFen();
    return true;
}

std::string TPvLines::Summary(
    const std::vector<std::string>& batch, bool prefix, int prefixSrc, int prefixDst, bool redView)
{
    enum { kDepth, kTime, kCurrNumber, kTotal, kCurrMove, kNps, kScore, kFields };
    bool taken[kFields] = {};
    int count = 0;
    auto number = [](const std::vector<std::string>& words, size_t i) {
        try {
            return StrToInt(i < words.size() ? words[i] : std::string());
        } catch (const std::runtime_error&) {
            return 0;
        }
    };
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
                    ScoreText(words, i, redView);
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
                StatusScore = ScoreText(words, i, redView);
                continue; // ScoreText moved i on
            }
            i += 2;
        }
    }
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

void TPvLines::Reset()
{
    StatusDepth = 0;
    CurrMove.clear();
}
