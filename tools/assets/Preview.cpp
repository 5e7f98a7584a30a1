/*
 * Reads the finished pictures back from the asset directory and composes them into larger PNGs
 * that a person can look over. For each size set it builds a whole position in both orientations,
 * with enlarged cuts and the click circles. Sheets of pieces and lamps, the mini board and the
 * tiled backgrounds follow. Positions are arrays of 90 file stems, so one table supplies both the
 * cell of a piece and the picture to load. A failed save clears the result but does not stop the
 * later previews.
 */
#include "AssetArt.h"

#include <QDir>
#include <QPainter>

#include <array>
#include <cstdio>

namespace {

// Start position by cell (row-major from the top left): file stems, empty for none.
std::array<QString, 90> StartPosition()
{
    // A cell index is row * 9 + column. Cells that are not assigned below stay empty strings,
    // which the drawing loops skip.
    std::array<QString, 90> cells;
    const char* back[9] = {"r", "n", "b", "a", "k", "a", "b", "n", "r"};
    for (int c = 0; c < 9; ++c) {
        // Row 0 is black's back rank and row 9, from cell 81, is red's. The rank reads the same
        // from both ends, so one list serves both sides.
        cells[c] = QStringLiteral("b") + back[c];
        cells[81 + c] = QStringLiteral("r") + back[c];
    }
    for (int c : {1, 7}) {
        // Rows 2 and 7: the cannons land on cells 19 and 25 for black, 64 and 70 for red.
        cells[18 + c] = QStringLiteral("bc");
        cells[63 + c] = QStringLiteral("rc");
    }
    for (int c : {0, 2, 4, 6, 8}) {
        cells[27 + c] = QStringLiteral("bp");
        cells[54 + c] = QStringLiteral("rp");
    }
    return cells;
}

// Turns a two-letter stem into the number of its mini picture: red gives 1 to 7, black 8 to 14.
// "rk" gives 1 + 0 = 1 and "bp" gives 8 + 6 = 14. The stem must not be empty, since both letters
// are read unchecked.
int MiniCode(const QString& stem)
{
    const QString kinds = QStringLiteral("kabnrcp");
    return (stem[0] == QLatin1Char('r') ? 1 : 8) + static_cast<int>(kinds.indexOf(stem[1]));
}

bool Save(const QImage& image, const QString& file)
{
    if (!image.save(file, "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("preview: %s\n", qPrintable(file));
    return true;
}

// Fast transformation repeats pixels without blending, so a source pixel becomes a sharp k by k
// block and edge flaws stay visible.
QImage Zoom(const QImage& image, int k)
{
    return image.scaled(image.width() * k, image.height() * k, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

bool WritePreviews(const QString& assetDir, const QString& previewDir)
{
    // The result is not tested here; if the directory cannot be made, the saves below fail and
    // report it.
    QDir().mkpath(previewDir);
    bool ok = true;
    std::array<QString, 90> start = StartPosition();
    // A red cannon has moved to the centre file: marker on both cells.
    const int moveFrom = 63 + 7, moveTo = 63 + 4;
    // Cell 70 is copied to the empty cell 67 before it is cleared; the other order would lose the
    // cannon.
    start[moveTo] = start[moveFrom];
    start[moveFrom].clear();

    for (const TSizeSet& set : kSizeSets) {
        const QString dir = assetDir + QStringLiteral("/png/") + QLatin1String(set.Folder) + QLatin1Char('/');
        // Captures by reference, so a picture that cannot be read clears the function's ok, while
        // the null image is still returned and composing goes on.
        auto load = [&](const QString& name) {
            QImage image(dir + name);
            if (image.isNull()) {
                std::fprintf(stderr, "Cannot read %s\n", qPrintable(dir + name));
                ok = false;
            }
            return image;
        };
        const QImage board = load(QStringLiteral("board.png"));
        const QImage mask = load(QStringLiteral("mask.png"));
        const QImage on = load(QStringLiteral("on.png")), off = load(QStringLiteral("off.png"));
        // Gives the top left pixel of a cell. Cell 67 is column 4, row 7, so it lies 4 and 7
        // pitches from First.
        auto origin
            = [&](int cell) { return QPoint(set.First + set.Pitch * (cell % 9), set.First + set.Pitch * (cell / 9)); };
        // The first two lamps are at the top and the last two at the bottom; the lighting below
        // relies on this order.
        const QPoint lamps[4] = {QPoint(8, 8), QPoint(set.Width - 24, 8), QPoint(8, set.Height - 24),
            QPoint(set.Width - 24, set.Height - 24)};
        for (int turned = 0; turned < 2; ++turned) {
            QImage shot(set.Width, set.Height, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&shot);
            // The new picture's pixels are uninitialised, so the board goes first and has to cover
            // the whole area.
            p.drawImage(0, 0, board);
            p.drawImage(0, 0, load(turned ? QStringLiteral("xy2.png") : QStringLiteral("xy1.png")));
            for (int i = 0; i < 90; ++i)
                if (!start[i].isEmpty())
                    p.drawImage(origin(turned ? 89 - i : i), load(start[i] + QStringLiteral(".png")));
            // Drawn after the pieces so that the marker lies over the cannon on its new cell.
            // Turning the board maps cell i to 89 - i, which reverses rows and columns together:
            // 67 becomes 22.
            for (int i : {moveFrom, moveTo})
                p.drawImage(origin(turned ? 89 - i : i), mask);
            // Black to move: the lamps on black's side are lit.
            const bool topLit = !turned;
            p.drawImage(lamps[0], topLit ? on : off);
            p.drawImage(lamps[1], topLit ? on : off);
            p.drawImage(lamps[2], topLit ? off : on);
            p.drawImage(lamps[3], topLit ? off : on);
            p.end();
            const QString stem = previewDir + QStringLiteral("/preview-") + QLatin1String(set.Folder)
                + (turned ? QStringLiteral("-turned") : QString());
            ok &= Save(shot, stem + QStringLiteral(".png"));
            if (!turned) {
                // Painting on this copy detaches it from board, which the turned pass still needs
                // unmarked.
                QImage empty = board;
                QPainter e(&empty);
                e.drawImage(0, 0, load(QStringLiteral("xy1.png")));
                e.end();
                ok &= Save(Zoom(empty.copy(0, set.Height / 4, set.Width / 2 + set.Pitch, set.Height / 2),
                               set.Pitch < 40 ? 3 : 2),
                    stem + QStringLiteral("-empty-zoom.png"));
                // The click areas and the points, as the program's debug view draws them.
                QImage check = shot;
                QPainter q(&check);
                q.setRenderHint(QPainter::Antialiasing);
                q.setPen(QPen(Qt::blue, 1, Qt::DashLine));
                for (int i = 0; i < 90; ++i) {
                    const QPoint o = origin(i);
                    // The circle is inset by one pixel on each side of the cell, so neighbouring
                    // circles do not touch.
                    q.drawEllipse(QRect(o.x() + 1, o.y() + 1, set.Pitch - 2, set.Pitch - 2));
                }
                q.end();
                ok &= Save(check, stem + QStringLiteral("-click.png"));
                // Cut from shot, not from check, so the circles do not appear here.
                ok &= Save(Zoom(shot.copy(0, 0, set.Width / 2 + set.Pitch, set.Height / 2), set.Pitch < 40 ? 3 : 2),
                    stem + QStringLiteral("-zoom.png"));
            }
        }
    }

    // The piece pictures of every set side by side, enlarged.
    {
        // Seven red stems come before seven black ones; the two-row sheets below use k / 7 as the
        // row and depend on this.
        const char* stems[14] = {"rk", "ra", "rb", "rn", "rr", "rc", "rp", "bk", "ba", "bb", "bn", "br", "bc", "bp"};
        QImage sheet(14 * 60 + 20, 3 * 60 + 20, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(222, 186, 128));
        QPainter p(&sheet);
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 14; ++k) {
                const QString file = assetDir + QStringLiteral("/png/") + QLatin1String(kSizeSets[s].Folder)
                    + QLatin1Char('/') + QLatin1String(stems[k]) + QStringLiteral(".png");
                p.drawImage(10 + k * 60, 10 + s * 60, QImage(file));
            }
        p.end();
        ok &= Save(sheet, previewDir + QStringLiteral("/preview-pieces.png"));
        // Each set enlarged, two rows of seven, on a piece of its own board.
        for (int s = 0; s < 3; ++s) {
            const TSizeSet& set = kSizeSets[s];
            const QString dir = assetDir + QStringLiteral("/png/") + QLatin1String(set.Folder) + QLatin1Char('/');
            const QImage board(dir + QStringLiteral("board.png"));
            QImage part(7 * set.Pitch, 2 * set.Pitch, QImage::Format_ARGB32_Premultiplied);
            QPainter q(&part);
            // Starts at column 0 of row 5, so the board's points fall under the pieces, which are
            // placed one pitch apart.
            q.drawImage(0, 0, board, set.First, set.First + set.Pitch * 5);
            for (int k = 0; k < 14; ++k)
                q.drawImage((k % 7) * set.Pitch, (k / 7) * set.Pitch,
                    QImage(dir + QLatin1String(stems[k]) + QStringLiteral(".png")));
            q.end();
            // Whole factor that brings the width near 1400: a pitch of 40 gives 1400 / 280 = 5. A
            // pitch above 200 would give 0.
            const int zoom = 1400 / part.width();
            ok &= Save(Zoom(part, zoom),
                previewDir + QStringLiteral("/preview-pieces-%1-x%2.png").arg(QLatin1String(set.Folder)).arg(zoom));
        }
    }

    // Lamps and markers of every set on their board corner, enlarged.
    {
        QImage sheet(3 * 64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&sheet);
        for (int s = 0; s < 3; ++s) {
            const TSizeSet& set = kSizeSets[s];
            const QString dir = assetDir + QStringLiteral("/png/") + QLatin1String(set.Folder) + QLatin1Char('/');
            // Cut to 64 by 64 so it stays in its own slot. It also covers whatever the previous
            // set's marker spilled over the border.
            p.drawImage(s * 64, 0, QImage(dir + QStringLiteral("board.png")), 0, 0, 64, 64);
            p.drawImage(s * 64 + 8, 8, QImage(dir + QStringLiteral("on.png")));
            p.drawImage(s * 64 + 8, 36, QImage(dir + QStringLiteral("off.png")));
            p.drawImage(s * 64 + 30, 6, QImage(dir + QStringLiteral("mask.png")));
        }
        p.end();
        ok &= Save(Zoom(sheet, 6), previewDir + QStringLiteral("/preview-lamps-x6.png"));
    }

    // Mini board with the start position.
    {
        // Nine columns and ten rows of 18 pixels with a margin of 9 all round: 162 + 18 by 180 +
        // 18.
        QImage shot(180, 198, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&shot);
        p.drawImage(0, 0, QImage(assetDir + QStringLiteral("/mini/15.png")));
        // Built afresh, because start already has the cannon moved.
        const std::array<QString, 90> cells = StartPosition();
        for (int i = 0; i < 90; ++i)
            if (!cells[i].isEmpty())
                p.drawImage(9 + 18 * (i % 9), 9 + 18 * (i / 9),
                    QImage(assetDir + QStringLiteral("/mini/%1.png").arg(MiniCode(cells[i]))));
        p.end();
        ok &= Save(shot, previewDir + QStringLiteral("/preview-mini.png"));
        ok &= Save(Zoom(shot, 3), previewDir + QStringLiteral("/preview-mini-x3.png"));
    }

    // Backgrounds tiled 3x3, to show the seams if there are any.
    for (int n = 1; n <= 4; ++n) {
        const QImage tile(assetDir + QStringLiteral("/png/bg/bg%1.png").arg(n));
        // The nine tiles cover the sheet completely, so it needs no fill first.
        QImage shot(tile.width() * 3, tile.height() * 3, QImage::Format_RGB32);
        QPainter p(&shot);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                p.drawImage(x * tile.width(), y * tile.height(), tile);
        p.end();
        ok &= Save(shot, previewDir + QStringLiteral("/preview-bg%1.png").arg(n));
    }
    return ok;
}
