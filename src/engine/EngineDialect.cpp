#include "engine/EngineDialect.h"

TEngineDialect::TKind TEngineDialect::KindFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("uci"))
        return Uci;
    if (n == QLatin1String("ucci"))
        return Ucci;
    return Vantor;
}

QString TEngineDialect::Outgoing(const QString& line)
{
    if (m_Kind == Vantor)
        return line;
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return line;
    const QString& first = words.front();

    if (first == QLatin1String("uci"))
        return Handshake();
    if (first == QLatin1String("fen")) {
        // Remember who moves in the position: the side letter, then one turn per move.
        int side = words.size() > 2 && words[2] == QLatin1String("b") ? 1 : 0;
        const int movesAt = words.indexOf(QStringLiteral("moves"));
        if (movesAt >= 0)
            side ^= (words.size() - movesAt - 1) & 1;
        m_SideToMove = side;
        return QStringLiteral("position ") + line;
    }
    if (first == QLatin1String("go"))
        return GoLine(words);
    if (first == QLatin1String("score") && words.size() == 1)
        return QStringLiteral("eval");
    if (m_Kind == Ucci && first == QLatin1String("setoption") && words.size() >= 5 && words[1] == QLatin1String("name")) {
        // setoption name N value V  ->  setoption N V
        const int valueAt = words.indexOf(QStringLiteral("value"), 2);
        if (valueAt > 2)
            return QStringLiteral("setoption ") + words.mid(2, valueAt - 2).join(QLatin1Char(' ')) + QLatin1Char(' ') +
                   words.mid(valueAt + 1).join(QLatin1Char(' '));
    }
    return line;
}

QString TEngineDialect::GoLine(const QStringList& words) const
{
    // The driver's increments are whole seconds.
    QStringList out;
    QString wtime, btime, winc, binc;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        const bool hasValue = i + 1 < words.size();
        if (hasValue && (w == QLatin1String("winc") || w == QLatin1String("binc"))) {
            const QString ms = QString::number(words[i + 1].toLongLong() * 1000);
            (w == QLatin1String("winc") ? winc : binc) = ms;
            if (m_Kind == Uci)
                out << w << ms;
            ++i;
        } else if (m_Kind == Ucci && hasValue && (w == QLatin1String("wtime") || w == QLatin1String("btime"))) {
            (w == QLatin1String("wtime") ? wtime : btime) = words[i + 1];
            ++i;
        } else {
            out << w;
        }
    }
    if (m_Kind == Ucci && (!wtime.isEmpty() || !btime.isEmpty())) {
        // UCCI names the clocks by who moves: own time first, then the opponent's.
        const bool red = m_SideToMove == 0;
        const QString own = red ? wtime : btime, ownInc = red ? winc : binc;
        const QString opp = red ? btime : wtime, oppInc = red ? binc : winc;
        if (!own.isEmpty())
            out << QStringLiteral("time") << own;
        if (!ownInc.isEmpty())
            out << QStringLiteral("increment") << ownInc;
        if (!opp.isEmpty())
            out << QStringLiteral("opptime") << opp;
        if (!oppInc.isEmpty())
            out << QStringLiteral("oppincrement") << oppInc;
    }
    return out.join(QLatin1Char(' '));
}

QString TEngineDialect::Incoming(const QString& line) const
{
    if (m_Kind == Vantor)
        return line;
    if (m_Kind == Ucci && line.startsWith(QLatin1String("ucciok")))
        return QStringLiteral("uciok") + line.mid(6);
    if (line == QLatin1String("nobestmove") || line.startsWith(QLatin1String("bestmove (none)")))
        return QStringLiteral("bestmove");
    if (line.startsWith(QLatin1String("info")) && line.contains(QLatin1String(" score cp "))) {
        QString out = line;
        out.replace(QLatin1String(" score cp "), QLatin1String(" score "));
        return out;
    }
    return line;
}

QList<QPair<QString, QString>> ParseEngineOptions(const QString& text)
{
    QList<QPair<QString, QString>> options;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = entry.left(eq).trimmed();
        if (!name.isEmpty())
            options.append({name, entry.mid(eq + 1).trimmed()});
    }
    return options;
}
