#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the link speaks to an engine. The driver and the controller always use
// the "vantor" dialect; this class turns each line into what the engine
// speaks on the way out, and each engine line back on the way in.
//
// Move words name ranks 0 to 9 in the vantor dialect, in UCCI and in UCI as
// xiangqi engines speak it. A multi-variant UCI engine (one that lists the
// option UCI_Variant before "uciok") numbers them 1 to 10, as it does for every
// board ten ranks high; its move words are shifted by one rank both ways.
class TEngineDialect {
public:
    enum TKind { Vantor, Uci, Ucci };

    explicit TEngineDialect(TKind kind = Vantor)
        : m_Kind(kind)
    {
    }
    // "vantor", "uci" or "ucci" (blanks around and case do not matter); anything else is vantor.
    static TKind KindFromName(std::string_view name);
    TKind Kind() const { return m_Kind; }
    // True when lines cross unchanged both ways (the vantor dialect).
    bool PassesThrough() const { return m_Kind == Vantor; }

    std::string_view Handshake() const { return m_Kind == Ucci ? "ucci" : "uci"; }
    std::string_view HandshakeOk() const { return m_Kind == Ucci ? "ucciok" : "uciok"; }

    // True when the engine numbers ranks 1 to 10. Learnt from the handshake;
    // set directly only by tests.
    bool RanksFromOne() const { return m_RanksFromOne; }
    void SetRanksFromOne(bool on) { m_RanksFromOne = on && m_Kind == Uci; }

    // A command of the driver as the engine takes it: one line, or for a go
    // that names its moves to a UCCI engine, two ("banmoves ...", then the go)
    // separated by a line feed.
    std::string Outgoing(std::string_view line);
    // An engine line as the driver reads it; also learns from the handshake.
    std::string Incoming(std::string_view line);

    // A move word with every rank number moved by delta ("h9g7", +1: "h10g8").
    // A word that is no file letter and rank twice comes back unchanged.
    static std::string ShiftMoveWord(std::string_view word, int delta);

private:
    std::string GoLine(std::string_view line) const;
    // UCCI leaves moves out instead of naming those to search: the legal
    // moves of the last position that the list leaves out, or "" when it names all.
    std::string BannedMoves(const std::vector<std::string>& allowed) const;
    void Learn(std::string_view line);

    TKind m_Kind;
    int m_SideToMove = 0; // of the last position sent, for clock words that name sides
    std::string m_Position; // the last position command, in the driver's dialect
    bool m_HandshakeDone = false; // "uciok" seen
    bool m_RanksFromOne = false;
};
