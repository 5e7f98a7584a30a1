#include "records/Pgn.h"

#include "rules/Gbk.h"

#include <fstream>
#include <sstream>

std::vector<std::string> SplitTextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

namespace {

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

bool IsValidUtf8(const std::string& s, bool& hasHigh)
{
    hasHigh = false;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        if (n > 1)
            hasHigh = true;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

std::string FileTextAsGbk(const std::string& bytes)
{
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        return Utf8ToGbk(bytes.substr(3));
    bool hasHigh = false;
    if (IsValidUtf8(bytes, hasHigh) && hasHigh)
        return Utf8ToGbk(bytes);
    return bytes;
}

void ReadPgnLines(TccPgn& pgn, TccPosition& position, const std::vector<std::string>& lines)
{
    bool moveText = false;
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.empty())
            continue;
        if (!moveText && line[0] != '[')
            moveText = true;
        if (!moveText) {
            // "[NAME "...": the name ends at the first blank, and case does not matter.
            const size_t blank = line.find(' ');
            const size_t q1 = line.find('"');
            const size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
            if (blank == std::string::npos || q2 == std::string::npos)
                continue;
            const std::string_view name = std::string_view(line).substr(1, blank - 1);
            const std::string value = line.substr(q1 + 1, q2 - q1 - 1);
            if (const TGameTag* tag = FindGameTag(name)) {
                pgn.*tag->Field = value;
            } else if (SameTagName(name, "FEN")) {
                pgn.FEN = value;
                position.LoadFen(pgn.FEN); // a value without a space keeps the standard start
            }
            continue;
        }
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token) {
            if (token == "*" || token == "1-0" || token == "0-1" || token == "1/2-1/2" || token[0] == '[')
                return;
            if (token.size() > 8 && token.find('.') != std::string::npos)
                token = token.substr(token.find('.') + 1);
            if (token.size() == 8) {
                THistoryMove e;
                e.ChineseText = token;
                position.m_MoveList.push_back(e);
            }
        }
    }
}

void CutAtFirstIllegalMove(TccPosition& position)
{
    position.Index = 0;
    position.SyncToIndex();
    for (int i = 1; i <= position.LastIndex(); ++i) {
        const THistoryMove& e = position.m_MoveList[static_cast<size_t>(i)];
        if (!position.IsLegalMove(e.SrcSq, e.DstSq)) {
            position.CutHistory(i);
            break;
        }
        position.MakeMove(MakeMoveCode(e.SrcSq, e.DstSq));
        position.m_Side = 1 - position.m_Side;
    }
    position.Index = position.LastIndex();
    position.SyncToIndex();
}

bool LoadPgnText(TccPosition& position, const std::string& gbkText)
{
    position.LoadFen(TccPosition::StartFen);
    position.ResetTags();
    TccPgn pgn;
    ReadPgnLines(pgn, position, SplitTextLines(gbkText));
    position.ReplayChinese();
    if (position.m_MoveList.size() < 2)
        return false;
    static_cast<TccGameTags&>(position) = pgn;
    CutAtFirstIllegalMove(position);
    return true;
}

bool LoadPgnFile(TccPosition& position, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return LoadPgnText(position, FileTextAsGbk(bytes.str()));
}
