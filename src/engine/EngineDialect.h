#pragma once

#include <string>
#include <string_view>

// How the link speaks to an engine. The driver and the controller always use
// the "vantor" dialect; this class turns each line into what the engine
// speaks on the way out, and each engine line back on the way in.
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

    std::string_view Handshake() const { return m_Kind == Ucci ? "ucci" : "uci"; }
    std::string_view HandshakeOk() const { return m_Kind == Ucci ? "ucciok" : "uciok"; }

    // A command of the driver as the engine takes it.
    std::string Outgoing(std::string_view line);
    // An engine line as the driver reads it.
    std::string Incoming(std::string_view line) const;

private:
    std::string GoLine(std::string_view line) const;

    TKind m_Kind;
    int m_SideToMove = 0; // of the last position sent, for clock words that name sides
};
