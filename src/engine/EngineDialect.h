#pragma once

#include <QString>
#include <QStringList>

// How the link speaks to an engine. The driver and the controller always use
// the "vantor" dialect; this class turns each line into what the engine
// speaks on the way out, and each engine line back on the way in.
class TEngineDialect {
public:
    enum TKind { Vantor, Uci, Ucci };

    explicit TEngineDialect(TKind kind = Vantor) : m_Kind(kind) {}
    // "vantor", "uci" or "ucci" (case does not matter); anything else is vantor.
    static TKind KindFromName(const QString& name);
    TKind Kind() const { return m_Kind; }

    QString Handshake() const { return m_Kind == Ucci ? QStringLiteral("ucci") : QStringLiteral("uci"); }
    QString HandshakeOk() const { return m_Kind == Ucci ? QStringLiteral("ucciok") : QStringLiteral("uciok"); }

    // A command of the driver as the engine takes it.
    QString Outgoing(const QString& line);
    // An engine line as the driver reads it.
    QString Incoming(const QString& line) const;

private:
    QString GoLine(const QStringList& words) const;

    TKind m_Kind;
    int m_SideToMove = 0; // of the last position sent, for clock words that name sides
};

// "NAME=VALUE;NAME=VALUE" as pairs, blanks around names and values trimmed,
// empty entries and entries without "=" skipped.
QList<QPair<QString, QString>> ParseEngineOptions(const QString& text);
