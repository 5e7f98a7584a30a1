#pragma once

#include "FakeScreen.h"

#include <array>
#include <cmath>
#include <cstdint>

// A board drawn the way browsers and scaled desktops draw one: at any pitch
// in real numbers, every edge anti-aliased (each pixel the mean of 4 x 4 points
// inside it), so the same piece looks a little different on each cell. Lines
// are 1.2 pixels wide, pieces discs with a ring and a mark of their kind (a
// pattern of blocks) in red or black on a light face.
struct TSmoothBoard {
    double X = 40.25; // centre of the top-left cell
    double Y = 40.25;
    double Pitch = 62.5;
    // Colours, which a test may shift a little.
    uint32_t Background = 0x00dcb478;
    uint32_t Line = 0x00503010;
    uint32_t Face = 0x00f4e4c0;
    uint32_t Red = 0x00c01818;
    uint32_t Black = 0x00202020;

    int Width() const { return static_cast<int>(std::ceil(2 * X + 8 * Pitch)); }
    int Height() const { return static_cast<int>(std::ceil(2 * Y + 9 * Pitch)); }

    // Each kind's mark, king to pawn: which of the 4 x 4 blocks inside the
    // face are inked (bit 4 * row + column).
    std::array<uint16_t, 7> Marks = {0x0660, 0x9009, 0x0f00, 0x8421, 0x1248, 0xf00f, 0x0ff0};
    uint16_t Mark(int code) const { return Marks[static_cast<size_t>((code - 1) % 7)]; }

    // The colour at a point of the board (continuous coordinates, pixel k
    // covering [k - 0.5, k + 0.5)). covered: how much of each cell's piece
    // is drawn (1 whole, 0.5 the left half only).
    uint32_t ColourAt(double px, double py, const std::array<int, 90>& codes, const std::array<double, 90>& drawn) const
    {
        const int c = static_cast<int>(std::lround((px - X) / Pitch)),
                  r = static_cast<int>(std::lround((py - Y) / Pitch));
        if (c >= 0 && c <= 8 && r >= 0 && r <= 9) {
            const int cell = 9 * r + c;
            const int code = codes[static_cast<size_t>(cell)];
            const double dx = px - (X + c * Pitch), dy = py - (Y + r * Pitch);
            const double radius = 0.44 * Pitch, d = std::sqrt(dx * dx + dy * dy);
            const bool inPiece
                = code != 0 && d <= radius && dx <= (drawn[static_cast<size_t>(cell)] - 0.5) * 2 * radius;
            if (inPiece) {
                const uint32_t ink = code <= 7 ? Red : Black;
                if (d >= radius - 0.08 * Pitch)
                    return ink; // the ring
                const double block = 0.13 * Pitch;
                const int bx = static_cast<int>(std::floor(dx / block + 2)),
                          by = static_cast<int>(std::floor(dy / block + 2));
                if (bx >= 0 && bx < 4 && by >= 0 && by < 4 && (Mark(code) >> (4 * by + bx) & 1))
                    return ink;
                return Face;
            }
        }
        // The grid: ten rows, nine files, the river cut through the inner files.
        const double fx = (px - X) / Pitch, fy = (py - Y) / Pitch;
        const double half = 0.6;
        if (fx >= -0.01 && fx <= 8.01) {
            const double nearRow = std::round(fy);
            if (nearRow >= 0 && nearRow <= 9 && std::abs(py - (Y + nearRow * Pitch)) <= half)
                return Line;
        }
        if (fy >= -0.01 && fy <= 9.01) {
            const double nearFile = std::round(fx);
            const bool river = fy > 4 && fy < 5 && nearFile > 0 && nearFile < 8;
            if (nearFile >= 0 && nearFile <= 8 && !river && std::abs(px - (X + nearFile * Pitch)) <= half)
                return Line;
        }
        return Background;
    }

    // Paints the board into the window: codes in screen order; drawn tells
    // how much of each piece is there (1 all, 0.5 its left half).
    void Paint(TFakeScreen& screen, TWindowId window, const std::array<int, 90>& codes,
        const std::array<double, 90>& drawn = Whole()) const
    {
        const TFakeScreen::TWindow& w = screen.Window(window);
        PaintRect(screen, window, codes, drawn, {0, 0, w.Rect.Width, w.Rect.Height});
    }
    // Only the squares of the cells whose codes differ from before.
    void Repaint(TFakeScreen& screen, TWindowId window, const std::array<int, 90>& before,
        const std::array<int, 90>& codes, const std::array<double, 90>& drawn = Whole()) const
    {
        for (int i = 0; i < 90; ++i) {
            if (before[static_cast<size_t>(i)] == codes[static_cast<size_t>(i)])
                continue;
            const int left = static_cast<int>(std::floor(X + (i % 9 - 0.5) * Pitch)) - 1;
            const int top = static_cast<int>(std::floor(Y + (i / 9 - 0.5) * Pitch)) - 1;
            const int side = static_cast<int>(std::ceil(Pitch)) + 3;
            PaintRect(screen, window, codes, drawn, {left, top, side, side});
        }
    }
    void PaintRect(TFakeScreen& screen, TWindowId window, const std::array<int, 90>& codes,
        const std::array<double, 90>& drawn, TScreenRect area) const
    {
        TFakeScreen::TWindow& w = screen.Window(window);
        for (int y = std::max(0, area.Y); y < std::min(w.Rect.Height, area.Y + area.Height); ++y)
            for (int x = std::max(0, area.X); x < std::min(w.Rect.Width, area.X + area.Width); ++x) {
                int sum[3] = {};
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const uint32_t p = ColourAt(x - 0.375 + 0.25 * sx, y - 0.375 + 0.25 * sy, codes, drawn);
                        sum[0] += static_cast<int>((p >> 16) & 0xff);
                        sum[1] += static_cast<int>((p >> 8) & 0xff);
                        sum[2] += static_cast<int>(p & 0xff);
                    }
                w.Pixels[static_cast<size_t>(y) * static_cast<size_t>(w.Rect.Width) + static_cast<size_t>(x)]
                    = static_cast<uint32_t>((sum[0] + 8) / 16) << 16 | static_cast<uint32_t>((sum[1] + 8) / 16) << 8
                    | static_cast<uint32_t>((sum[2] + 8) / 16);
            }
    }

    static std::array<double, 90> Whole()
    {
        std::array<double, 90> drawn;
        drawn.fill(1.0);
        return drawn;
    }
};
