/*
 * Sorts a line of engine output by its opening characters and takes out the parts the layers above
 * need: the moves of a bestmove and the name of an id line. Anything else keeps its text and the
 * kind Other.
 */
#include "engine/EngineLine.h"

#include "rules/ccPosition.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr stops at the end of text, so a line shorter than the prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The word after position at in text (blanks skipped), or "".
std::string_view WordAt(std::string_view text, size_t at)
{
    while (at < text.size() && text[at] == ' ')
        ++at;
    size_t end = at;
    while (end < text.size() && text[end] != ' ')
        ++end;
    return at < text.size() ? text.substr(at, end - at) : std::string_view();
}

} // namespace

TEngineLine ParseEngineLine(std::string_view text)
{
    return ReadEngineLine(std::string(text));
}

TEngineLine ReadEngineLine(std::string&& moved)
{
    TEngineLine line;
    line.Text = std::move(moved);
    // This view points into line.Text, which must not change while the branches below read from
    // it.
    const std::string_view text = line.Text;
    if (StartsWith(text, "bestmove")) {
        line.Kind = TEngineLineKind::BestMove;
        // "bestmovex h2e2" ends a search like any bestmove but names no move.
        if (text.size() > 8 && text[8] == ' ') {
            const std::string_view move = WordAt(text, 8);
            line.MoveText = std::string(move);
            line.Move = TccPosition::IccsToMove(move);
            // The 8 skips " ponder " itself. In "bestmove h2e2 ponder h9g7" it is found at 13, so
            // the reply is read from 21.
            const size_t ponder = text.find(" ponder ");
            if (ponder != std::string_view::npos)
                line.Ponder = TccPosition::IccsToMove(WordAt(text, ponder + 8));
        }
    } else if (StartsWith(text, "info")) {
        line.Kind = TEngineLineKind::Info;
    } else if (StartsWith(text, "uciok")) {
        line.Kind = TEngineLineKind::UciOk;
    } else if (StartsWith(text, "readyok")) {
        line.Kind = TEngineLineKind::ReadyOk;
    } else if (StartsWith(text, "id name ")) {
        line.Kind = TEngineLineKind::IdName;
        std::string_view name = text.substr(8);
        // Blanks at both ends go, including a CR left at the end of the line; those inside the
        // name stay.
        while (!name.empty() && IsBlank(name.front()))
            name.remove_prefix(1);
        while (!name.empty() && IsBlank(name.back()))
            name.remove_suffix(1);
        line.Name = std::string(name);
    }
    return line;
}
