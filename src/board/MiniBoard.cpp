/*
 * Paints a grid of piece codes, nine columns by ten rows, from pictures held in an array indexed
 * by code. The owner calls LoadImages, fills Codes and asks for an update; paintEvent then lays
 * board, pieces, unsure marks and frame over each other in that order.
 */
#include "board/MiniBoard.h"

#include <QPainter>

TMiniBoard::TMiniBoard(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(180, 198);
}

void TMiniBoard::LoadImages()
{
    for (int id = 1; id <= 15; ++id) {
        QPixmap image;
        // A null picture marks the failure: HasImage turns false and painting skips it. Without
        // picture 15 no pieces are drawn either.
        if (!image.load(QStringLiteral(":/mini/%1.png").arg(id), "PNG"))
            image = QPixmap();
        m_Images[static_cast<size_t>(id)] = image;
    }
}

void TMiniBoard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (HasImage(15)) {
        painter.drawPixmap(0, 0, m_Images[15]);
        for (int cell = 0; cell < 90; ++cell) {
            const int code = Codes[static_cast<size_t>(cell)];
            if (code >= 1 && code <= 14 && HasImage(code))
                painter.drawPixmap(CellOrigin(cell), m_Images[static_cast<size_t>(code)]);
        }
    }
    // A cell the reading could not tell: a question mark on orange.
    for (int cell = 0; cell < 90; ++cell) {
        if (Codes[static_cast<size_t>(cell)] != UnsureCell)
            continue;
        const QRect box(CellOrigin(cell), QSize(18, 18));
        painter.setPen(QPen(QColor(0xb0, 0x40, 0x00), 1));
        painter.setBrush(QColor(0xff, 0xa0, 0x30));
        painter.drawEllipse(box.adjusted(1, 1, -2, -2));
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
    }
    painter.setPen(QPen(Qt::blue, 1));
    painter.setBrush(Qt::NoBrush);
    // drawRect reaches one pixel past the given width and height, so both shrink by one to keep
    // the frame inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
