#include "records/Mxq.h"

#include <cctype>
#include <fstream>
#include <sstream>

std::vector<std::string> ReadMxqRecords(const std::string& bytes)
{
    std::vector<std::string> records;
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t n = static_cast<unsigned char>(bytes[i++]);
        const std::string record = bytes.substr(i, n);
        i += n;
        if (n == 0)
            continue;
        records.push_back(record.substr(0, record.find('\0')));
    }
    return records;
}

namespace {

bool SameWord(const std::string& a, const char* b)
{
    const std::string w(b);
    if (a.size() != w.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(w[i])))
            return false;
    return true;
}

// A record's square: file digit "0".."8", rank letter "A".."J"; 0 when it names none.
int RecordSquare(char file, char rank)
{
    if (file < '0' || file > '8' || rank < 'A' || rank > 'J')
        return 0;
    return (77 - rank) * 16 + (file - 45);
}

} // namespace

void ReadMxq(TccPosition& position, const std::vector<std::string>& records)
{
    if (records.size() > 2) {
        position.Site = records[0];
        position.Date = records[1];
        position.Event = records[2];
        const std::string& title = records[2];
        const size_t first = title.find('-');
        const size_t second = first == std::string::npos ? first : title.find('-', first + 1);
        if (second != std::string::npos) {
            position.Red = title.substr(0, first);
            position.Black = title.substr(second + 1);
            const std::string word = title.substr(first + 1, second - first - 1);
            // 胜 和 负 in GBK
            position.Result = word == "\xCA\xA4" ? "1-0"
                : word == "\xBA\xCD"             ? "1/2-1/2"
                : word == "\xB8\xBA"             ? "0-1"
                                                 : "*";
        }
    }
    size_t moves = records.size(), ends = records.size();
    for (size_t i = 0; i < records.size(); ++i) {
        if (moves == records.size() && SameWord(records[i], "Moves"))
            moves = i;
        if (ends == records.size() && SameWord(records[i], "Ends"))
            ends = i;
    }
    if (moves >= ends)
        return;
    for (size_t i = moves + 1; i < ends; ++i) {
        THistoryMove e;
        e.IccsText = records[i];
        position.m_MoveList.push_back(e);
    }
}

void ReplayMxq(TccPosition& position)
{
    position.Index = 0;
    position.SyncToIndex();
    for (int i = 1; i <= position.LastIndex(); ++i) {
        THistoryMove& e = position.m_MoveList[static_cast<size_t>(i)];
        const std::string& t = e.IccsText;
        const int s = t.size() >= 5 ? RecordSquare(t[0], t[1]) : 0;
        const int d = t.size() >= 5 ? RecordSquare(t[3], t[4]) : 0;
        if (!s || !d || !position.IsLegalMove(s, d)) {
            position.CutHistory(i); // the game ends before a move that cannot be played
            break;
        }
        const int move = MakeMoveCode(s, d);
        e.SrcSq = s;
        e.DstSq = d;
        e.ChineseText = position.MoveToChinese(move);
        e.IccsText = TccPosition::MoveToIccs(move);
        e.Captured = position.MakeMove(move);
        e.Squares = position.m_Squares;
        e.Pieces = position.m_Pieces;
        e.Side = 1 - position.m_Side;
        position.m_Side = 1 - position.m_Side;
    }
    position.Index = position.LastIndex();
}

bool LoadMxqBytes(TccPosition& position, const std::string& bytes)
{
    position.LoadFen(TccPosition::StartFen);
    position.ResetTags();
    ReadMxq(position, ReadMxqRecords(bytes));
    ReplayMxq(position);
    return position.m_MoveList.size() >= 2;
}

bool LoadMxqFile(TccPosition& position, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return LoadMxqBytes(position, bytes.str());
}
