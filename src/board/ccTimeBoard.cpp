/*
 * Draws the clock panel of both sides. SetTimes and SetDisplayType store their values and call
 * update(), so painting happens later from the event loop, and paintEvent shows whatever the
 * members hold by then. The texts stand in two fixed columns, at x 10 and x 140.
 */
#include "board/ccTimeBoard.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace {

// "%H:%M:%S" of a time in ms, fields truncated towards zero.
QString ClockText(int32_t t)
{
    // Each field is the whole units less those already counted in the larger one: 3725999 ms gives
    // h 1, m 62 - 60 = 2 and s 3725 - 3720 = 5, so "01:02:05".
    const int32_t h = t / 3600000, m = t / 60000 - h * 60, s = t / 1000 - (t / 60000) * 60;
    return QString::asprintf("%02d:%02d:%02d", h, m, s);
}

} // namespace

TccTimeBoard::TccTimeBoard(QWidget* parent)
    : QWidget(parent)
    , RedLabel(QStringLiteral("红方"))
    , BlackLabel(QStringLiteral("黑方"))
    , UsedLabel(QStringLiteral("已用时间"))
    , LeftLabel(QStringLiteral("剩余时间"))
    , MoveLabel(QStringLiteral("每步用时"))
{
    setFixedSize(250, 100);
}

void TccTimeBoard::SetDisplayType(TDisplayType type)
{
    if (type == m_DisplayType)
        return;
    m_DisplayType = type;
    update();
}

void TccTimeBoard::SetTimes(
    int32_t redLeft, int32_t redUsed, int32_t redMove, int32_t blackLeft, int32_t blackUsed, int32_t blackMove)
{
    m_RedLeft = redLeft;
    m_RedUsed = redUsed;
    m_RedMove = redMove;
    m_BlackLeft = blackLeft;
    m_BlackUsed = blackUsed;
    m_BlackMove = blackMove;
    update();
}

void TccTimeBoard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.setPen(QColor(100, 149, 237));
    // A one-pixel outline reaches one pixel past its rectangle's width and height; without the -1
    // the right and bottom edges would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().buttonText().color());
    const QFontMetrics fm = p.fontMetrics();
    // drawText takes the baseline, so the ascent is added to let y name the top of the line.
    auto text = [&](int x, int y, const QString& s) { p.drawText(x, y + fm.ascent(), s); };
    text(10, 10, QStringLiteral("[%1]").arg(RedLabel));
    text(140, 10, QStringLiteral("[%1]").arg(BlackLabel));
    const bool left = m_DisplayType == dtLeftTime;
    const QString label = left ? LeftLabel : UsedLabel;
    text(10, 30, QStringLiteral("%1: %2").arg(label, ClockText(left ? m_RedLeft : m_RedUsed)));
    text(140, 30, QStringLiteral("%1: %2").arg(label, ClockText(left ? m_BlackLeft : m_BlackUsed)));
    text(10, 50, QStringLiteral("%1: %2").arg(MoveLabel, ClockText(m_RedMove)));
    text(140, 50, QStringLiteral("%1: %2").arg(MoveLabel, ClockText(m_BlackMove)));
}

void TccTimeBoard::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_PopupMenu)
        m_PopupMenu->popup(event->globalPos());
}
