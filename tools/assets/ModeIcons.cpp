// The five small pictures of the status bar that tell what the engine does:
// 0 resting, 1 thinking on its own move, 2 pondering, 3 analysing, 4 demonstrating.
#include "AssetArt.h"

#include <QPainter>
#include <QPainterPath>

QImage DrawModeIcon(int mode)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colors[5]
        = {QColor(150, 150, 150), QColor(200, 40, 30), QColor(40, 90, 200), QColor(30, 150, 60), QColor(230, 140, 20)};
    const QColor c = colors[mode];
    QRadialGradient fill(QPointF(6, 5), 9);
    fill.setColorAt(0, c.lighter(160));
    fill.setColorAt(1, c.darker(120));
    p.setBrush(fill);
    p.setPen(QPen(c.darker(170), 1));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (mode) {
    case 0: // a pause: two bars
        p.drawLine(QPointF(6.5, 5.5), QPointF(6.5, 10.5));
        p.drawLine(QPointF(9.5, 5.5), QPointF(9.5, 10.5));
        break;
    case 1: { // a play arrow
        QPainterPath arrow;
        arrow.moveTo(6, 5);
        arrow.lineTo(11, 8);
        arrow.lineTo(6, 11);
        arrow.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(arrow);
        break;
    }
    case 2: // a crescent: thinking in the background
        p.drawArc(QRectF(5, 4.5, 7, 7), 60 * 16, 240 * 16);
        break;
    case 3: // a magnifier
        p.drawEllipse(QRectF(4.5, 4.5, 5, 5));
        p.drawLine(QPointF(9, 9), QPointF(11.5, 11.5));
        break;
    default: // two arrows chasing: both sides played
        p.drawArc(QRectF(4.5, 4.5, 7, 7), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4.5, 4.5, 7, 7), 210 * 16, 150 * 16);
        break;
    }
    return image;
}
