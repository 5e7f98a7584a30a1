#pragma once

// Writes XQF files for the tests: the plain early layout (version below 11)
// and the keyed later one with keys of the test's choosing, so that every
// version the reader knows has a fixture of its own.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// One move record. Squares are XQF squares: file * 10 + rank from red's lower
// left corner ("h2" is 72); 90 and up are off the board.
struct TXqfFixtureRecord {
    int From = 0;
    int To = 0;
    bool HasReply = false; // the next record is this move's first reply
    bool HasVariation = false; // another move stands in this one's place, after this one's subtree
    std::string Comment;
};

inline int XqfSquare(std::string_view square)
{
    return (square[0] - 'a') * 10 + (square[1] - '0');
}

// The record of a coordinate move such as "h2e2".
inline TXqfFixtureRecord XqfRecord(std::string_view iccs, bool hasReply, std::string comment = {})
{
    TXqfFixtureRecord r;
    r.From = XqfSquare(iccs.substr(0, 2));
    r.To = XqfSquare(iccs.substr(2, 2));
    r.HasReply = hasReply;
    r.Comment = std::move(comment);
    return r;
}

// A main line without comments: every record but the last has a reply.
inline std::vector<TXqfFixtureRecord> XqfLine(std::initializer_list<const char*> moves)
{
    std::vector<TXqfFixtureRecord> line;
    for (const char* m : moves)
        line.push_back(XqfRecord(m, true));
    if (!line.empty())
        line.back().HasReply = false;
    return line;
}

// The 32 piece squares of a FEN board, in the file's order: red's rook,
// knight, bishop, advisor, king, advisor, bishop, knight, rook, two cannons,
// five pawns, then black's the same; 255 for a piece not on the board.
inline std::array<int, 32> XqfPieces(std::string_view fenBoard)
{
    constexpr std::string_view order = "RNBAKABNRCCPPPPP";
    std::array<int, 32> pieces;
    pieces.fill(255);
    int rank = 9, file = 0;
    for (const char c : fenBoard) {
        if (c == ' ')
            break;
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '9') {
            file += c - '0';
        } else {
            const bool black = c >= 'a';
            const char upper = black ? static_cast<char>(c - 32) : c;
            for (size_t slot = 0; slot < order.size(); ++slot) {
                int& square = pieces[slot + (black ? 16 : 0)];
                if (order[slot] == upper && square == 255) {
                    square = file * 10 + rank;
                    break;
                }
            }
            ++file;
        }
    }
    return pieces;
}

struct TXqfFixture {
    int Version = 10;
    // Keyed versions: the mask (byte 3), the or-keys (bytes 8 to 11) and the
    // keys of comments, piece squares, move sources and move destinations
    // (bytes 12 to 15).
    uint8_t KeyMask = 0;
    std::array<uint8_t, 4> KeyOr {};
    std::array<uint8_t, 4> Keys {};
    std::array<int, 32> Pieces = XqfPieces("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR");
    int SideByte = 0;
    int ResultByte = 0;
    std::string Title, Event, Date, Site, Red, Black; // GBK
    std::string RootComment;
    std::vector<TXqfFixtureRecord> Records; // in file order, after the root record

    std::string Bytes() const
    {
        const bool keyed = Version >= 11;
        std::string out(0x400, '\0');
        auto put = [&out](size_t at, int value) { out[at] = static_cast<char>(value & 0xFF); };
        put(0, 'X');
        put(1, 'Q');
        put(2, Version);
        put(3, KeyMask);
        for (int i = 0; i < 4; ++i) {
            put(8 + i, KeyOr[i]);
            put(12 + i, Keys[i]);
        }

        // Offsets: f(k) = 54 k^2 + 221; pieces f(k1) * k1, sources f(k2) * pieces,
        // destinations f(k3) * sources, all modulo 256; comments (k0 * 256 + k1) % 32000 + 767.
        auto f = [](int k) { return 54 * k * k + 221; };
        const int piece = keyed ? f(Keys[1]) * Keys[1] % 256 : 0;
        const int source = keyed ? f(Keys[2]) * piece % 256 : 0;
        const int destination = keyed ? f(Keys[3]) * source % 256 : 0;
        const int comment = keyed ? (Keys[0] * 256 + Keys[1]) % 32000 + 767 : 0;
        constexpr std::string_view mask = "[(C) Copyright Mr. Dong Shiwei.]";
        std::array<int, 32> stream {};
        for (int i = 0; keyed && i < 32; ++i)
            stream[i] = (KeyOr[i % 4] | (Keys[i % 4] & KeyMask)) & mask[i];

        for (int i = 0; i < 32; ++i) {
            const int slot = Version >= 12 ? (piece + 1 + i) % 32 : i;
            put(0x10 + i, Pieces[slot] + piece);
        }
        put(0x32, SideByte);
        put(0x33, ResultByte);
        auto text = [&](size_t at, const std::string& s) {
            put(at, static_cast<int>(s.size()));
            out.replace(at + 1, s.size(), s);
        };
        text(0x50, Title);
        text(0xD0, Event);
        text(0x110, Date);
        text(0x120, Site);
        text(0x130, Red);
        text(0x140, Black);

        auto record = [&](const TXqfFixtureRecord& r, bool root, int noise) {
            std::string plain(4, '\0');
            int flags = 0;
            if (keyed)
                flags = (r.HasReply ? 0x80 : 0) | (r.HasVariation ? 0x40 : 0) | (r.Comment.empty() ? 0 : 0x20) | noise;
            else
                flags = (r.HasReply ? 0xF0 : 0) | (r.HasVariation ? 0x0F : 0);
            plain[0] = static_cast<char>(root ? 24 : r.From + 24 + source);
            plain[1] = static_cast<char>(root ? 32 : r.To + 32 + destination);
            plain[2] = static_cast<char>(flags);
            plain[3] = static_cast<char>(root ? 0xFF : keyed ? noise * 3 : 0);
            if (!keyed || !r.Comment.empty()) {
                const uint32_t length = static_cast<uint32_t>(r.Comment.size() + comment);
                for (int b = 0; b < 4; ++b)
                    plain += static_cast<char>(length >> (8 * b));
            }
            plain += r.Comment;
            for (const char c : plain)
                out += static_cast<char>(c + stream[(out.size() - 0x400) % 32]);
        };
        TXqfFixtureRecord root;
        root.HasReply = !Records.empty();
        root.Comment = RootComment;
        record(root, true, 0x05);
        int noise = 0;
        for (const TXqfFixtureRecord& r : Records)
            record(r, false, noise++ % 32);
        return out;
    }
};
