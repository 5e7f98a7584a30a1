#include "records/PgnWriter.h"

#include "records/LogFile.h"

#include <cstdio>
#include <stdexcept>

namespace {

void Tag(std::string& out, const char* name, const std::string& value)
{
    out += '[';
    out += name;
    out += " \"";
    out += value;
    out += "\"]\r\n";
}

} // namespace

std::string MakePgnTags(const TccPosition& game)
{
    std::string out;
    Tag(out, "Game", "Chinese Chess");
    for (const TGameTag& tag : kGameTags) {
        if (tag.Field == &TccGameTags::Result) {
            // The start position goes before the result.
            Tag(out, "FEN", game.GetFenAt(0));
            Tag(out, "SetUp", "1");
        }
        Tag(out, tag.Name, game.*tag.Field);
    }
    out += "\r\n";
    return out;
}

std::string MakePgnText(const TccPosition& game)
{
    std::string out = MakePgnTags(game);
    const size_t size = game.m_MoveList.size();
    for (size_t i = 1; i < size; i += 2) {
        out += std::to_string((i - 1) / 2 + 1) + ". " + game.m_MoveList[i].ChineseText;
        if (i + 1 < size)
            out += "  " + game.m_MoveList[i + 1].ChineseText;
        out += "\r\n";
    }
    return out;
}

void WritePgnFile(const std::string& path, const TccPosition& game)
{
    TLogFile file;
    file.FileName = path;
    if (!file.Open(TLogFile::CreateAlways))
        throw std::runtime_error("File not open!");
    file.Write(MakePgnText(game), false);
    file.Flush();
    file.Close();
}

std::string MoveListText(const TccPosition& game)
{
    std::string out;
    char slot[64];
    for (int a = 1; a <= game.LastIndex(); ++a) {
        const char* text = game.m_MoveList[static_cast<size_t>(a)].ChineseText.c_str();
        switch (a % 4) {
        case 1:
            std::snprintf(slot, sizeof slot, "%4d. %s", a / 2 + 1, text);
            break;
        case 2:
            std::snprintf(slot, sizeof slot, "  %s", text);
            break;
        case 3:
            std::snprintf(slot, sizeof slot, "  %4d. %s", a / 2 + 1, text);
            break;
        default:
            std::snprintf(slot, sizeof slot, "  %s\n", text);
            break;
        }
        out += slot;
    }
    return out;
}

std::string PositionClipText(const TccPosition& game)
{
    return game.GetFenAt(game.Index);
}

std::string GameListClipText(const TccPosition& game)
{
    std::string out = "[FEN \"" + game.GetFenAt(0) + "\"]\n";
    for (size_t i = 1; i < game.m_MoveList.size(); ++i)
        out += game.m_MoveList[i].ChineseText + "\n";
    return out;
}
