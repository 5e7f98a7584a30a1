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
    painter.setPen(QPen(Qt::blue, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
