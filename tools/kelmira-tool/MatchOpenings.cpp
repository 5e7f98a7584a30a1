#include "MatchOpenings.h"

#include "rules/ccPosition.h"

#include <sstream>

namespace {

std::string Trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

} // namespace

bool ReadMatchOpenings(std::string_view text, std::vector<TMatchOpening>& openings, std::string& error)
{
    std::vector<TMatchOpening> read;
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        std::string line = Trimmed(raw.substr(0, raw.find('#')));
        if (line.empty())
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        TMatchOpening opening;
        if (line.find('/') != std::string::npos) {
            if (!TccPosition::CheckFenText(line)) {
                error = where + "not a FEN: " + line;
                return false;
            }
            opening.Fen = line;
        } else {
            opening.Fen = TccPosition::StartFen;
            TccPosition pos;
            std::istringstream words(line);
            std::string word;
            while (words >> word) {
                const int move = TccPosition::IccsToMove(word);
                if (move == 0 || !pos.IsLegalMove(SrcOf(move), DstOf(move))) {
                    error = where + "illegal move " + word;
                    return false;
                }
                pos.AppendMove(move);
                opening.Moves.push_back(move);
            }
        }
        read.push_back(std::move(opening));
    }
    openings.insert(openings.end(), read.begin(), read.end());
    return true;
}
