#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

// A picture folder of plain test pictures: every file a flat colour that
// tells it apart, so that tests can read back what was drawn where.
//   board.png grey, xy1 / xy2 transparent with a 4x4 dot at (0,0) in yellow / cyan,
//   mask.png a 3-pixel magenta frame with a transparent middle,
//   on.png green, off.png dark grey (8 x 8),
//   pieces: a filled square of colour PieceColor(kind index in file order).
struct TTestPictures {
    QTemporaryDir Dir;
    QString Png() const { return Dir.filePath("png"); }
    QString Wav() const { return Dir.filePath("wav"); }

    static QColor PieceColor(int file) { return QColor::fromHsv((file * 25) % 360, 255, 200 + file % 2 * 40).toRgb(); }
    static QColor BgColor(int n) { return QColor(10 + 50 * n, 200 - 40 * n, 90); }

    TTestPictures()
    {
        const char* sizes[3] = {"small", "medium", "large"};
        const QSize boards[3] = {QSize(292, 318), QSize(432, 472), QSize(572, 626)};
        const int pitch[3] = {26, 40, 54};
        const char* pieces[14] = {"rk", "ra", "rb", "rn", "rr", "rc", "rp", "bk", "ba", "bb", "bn", "br", "bc", "bp"};
        for (int s = 0; s < 3; ++s) {
            const QString dir = Png() + "/" + sizes[s];
            QDir().mkpath(dir);
            Save(Flat(boards[s], QColor(128, 128, 128)), dir + "/board.png");
            Save(Dot(boards[s], Qt::yellow), dir + "/xy1.png");
            Save(Dot(boards[s], Qt::cyan), dir + "/xy2.png");
            QImage mask(pitch[s], pitch[s], QImage::Format_ARGB32);
            mask.fill(Qt::transparent);
            QPainter p(&mask);
            p.setPen(QPen(Qt::magenta, 3));
            p.drawRect(1, 1, pitch[s] - 3, pitch[s] - 3);
            p.end();
            Save(mask, dir + "/mask.png");
            Save(Flat(QSize(8, 8), Qt::green), dir + "/on.png");
            Save(Flat(QSize(8, 8), Qt::darkGray), dir + "/off.png");
            for (int k = 0; k < 14; ++k)
                Save(Flat(QSize(pitch[s], pitch[s]), PieceColor(k)), dir + "/" + pieces[k] + ".png");
        }
        QDir().mkpath(Png() + "/bg");
        for (int n = 0; n < 4; ++n) {
            QImage bg = Flat(QSize(10, 10), BgColor(n));
            bg.setPixelColor(0, 0, Qt::white);
            Save(bg, QStringLiteral("%1/bg/bg%2.png").arg(Png()).arg(n + 1));
        }
        QDir().mkpath(Wav());
        for (const char* name : {"go", "eat", "check"}) {
            QFile f(Wav() + "/" + name + ".wav");
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray("RIFF-") + name);
        }
    }

    // The file index (0..13) of the picture of a piece number.
    static int FileOfPiece(int piece)
    {
        static const int kinds[16] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6, 6};
        return kinds[piece & 15] + (piece >= 32 ? 7 : 0);
    }

private:
    static QImage Flat(QSize size, QColor color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        return image;
    }
    static QImage Dot(QSize size, QColor color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixelColor(x, y, color);
        return image;
    }
    static void Save(const QImage& image, const QString& file)
    {
        if (!image.save(file, "PNG"))
            throw std::runtime_error("cannot write " + file.toStdString());
    }
};
