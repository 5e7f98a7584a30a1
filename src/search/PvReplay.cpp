/*
 * Replays a search line on a separate game and prepares the move list and caption texts for
 * showing it.
 */
#include "search/PvReplay.h"

#include "rules/StringTable.h"

#include <sstream>

bool ReplaySearchLine(const std::string& fen, const std::string& moves, TccPosition& game)
{
    std::istringstream in(moves);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return ReplaySearchLine(fen, words, game);
}

bool ReplaySearchLine(const std::string& fen, const std::vector<std::string>& moves, TccPosition& game)
{
    // Played on a local game and moved out at the end, so an unreadable FEN leaves the caller's
    // game untouched.
    TccPosition replay;
    if (!replay.LoadFen(fen))
        return false;
    for (const std::string& word : moves) {
        const int move = TccPosition::IccsToMove(word);
        // Legality is tested in the position reached by the words before, so each accepted move
        // must be appended before the next test.
        if (move == 0 || !replay.IsLegalMove(SrcOf(move), DstOf(move)))
            break;
        replay.AppendMove(move);
    }
    game = std::move(replay);
    return true;
}

std::vector<std::string> ReplayListTexts(const TccPosition& game)
{
    std::vector<std::string> texts;
    for (int i = 0; i <= game.LastIndex(); ++i) {
        const int n = i + 1;
        // Entry 0 is the start and gets no number; entries 1 and 3 give n = 2 and 4, so numbers 1
        // and 2.
        std::string number = n % 2 == 0 ? std::to_string(n / 2) : std::string();
        number.insert(0, number.size() < 3 ? 3 - number.size() : 0, ' ');
        texts.push_back(number + " " + game.m_MoveList[static_cast<size_t>(i)].ChineseText);
    }
    return texts;
}

std::string ReplayCaption(int depth, const std::string& score, const std::string& time)
{
    std::string caption = LoadStr(924);
    size_t at = 0;
    for (const std::string& field : {std::to_string(depth), score, time}) {
        at = caption.find("%s", at);
        if (at == std::string::npos)
            break;
        caption.replace(at, 2, field);
        // Continues behind the inserted text, so a "%s" inside a field is not filled in.
        at += field.size();
    }
    return caption;
}
