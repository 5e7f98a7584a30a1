/*
 * Answers the connector's screen queries from memory, so that a test decides what is seen and can
 * check what was sent. Windows live in a map by id, with the order of the top-levels in one list
 * and the nesting in another. A window's rect is in screen coordinates, for a child too, while
 * filling and reading pixels count from the window's own corner. Clicks, pointer input and close
 * requests are only recorded and change no window. A position travels from a FEN's board field to
 * 90 cell codes, which TFakeBoard paints as pixels that ReadRect then hands to the connector.
 */
#pragma once

#include "connector/ConnConfig.h"
#include "connector/Screen.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

// A scripted screen: windows with texts, areas and pixels that the test sets,
// and a record of every click and pointer movement the connector makes.
class TFakeScreen : public IScreen {
public:
    struct TWindow {
        TWindowId Parent = 0;
        TScreenRect Rect; // on the screen
        std::string Text;
        bool Visible = true;
        bool Enabled = true;
        TWindowId TransientFor = 0;
        // Row by row, sized once by Add. A test that changes the size in Rect has to resize this
        // too, because Fill and ReadRect use Rect.Width as the row length.
        std::vector<uint32_t> Pixels; // Rect.Width * Rect.Height
    };
    // What SendButton was asked to do, with the point exactly as passed. Clicks and TInput go to
    // separate lists, so the order between the two kinds is not kept.
    struct TClick {
        TWindowId Window;
        TScreenPoint Point;
        bool Press;
        bool Sync;
        bool operator==(const TClick&) const = default;
    };
    struct TInput {
        enum { Move, Press, Release } Kind;
        TScreenPoint Point; // the pointer after a move, or where the button acted
        bool operator==(const TInput&) const = default;
    };

    // A new window in front of the others (top-levels) or inside parent.
    TWindowId Add(TWindowId parent, TScreenRect rect, std::string text, uint32_t fill = 0)
    {
        // Ids count up from 0x100 and are not reused, so 0 stays free to mean "no window" and "no
        // parent".
        const TWindowId id = m_NextId++;
        TWindow w;
        w.Parent = parent;
        w.Rect = rect;
        w.Text = std::move(text);
        w.Pixels.assign(static_cast<size_t>(rect.Width) * rect.Height, fill);
        m_Windows[id] = std::move(w);
        // A new top-level goes to the front of the stack, a new child to the end of its parent's
        // list. WindowAt therefore walks the stack forwards and the children backwards to meet the
        // newest first.
        if (parent == 0)
            m_Stack.insert(m_Stack.begin(), id);
        else
            m_Children[parent].push_back(id);
        return id;
    }
    void Remove(TWindowId id)
    {
        // The recursion may add an empty entry to m_Children while this loop runs. That is allowed
        // because a std::map keeps references to its other elements valid.
        for (TWindowId child : m_Children[id])
            Remove(child);
        m_Windows.erase(id);
        std::erase(m_Stack, id);
    }
    // Throws std::out_of_range for an unknown id. The reference stays good until that window is
    // removed, even when others are added.
    TWindow& Window(TWindowId id) { return m_Windows.at(id); }
    void Fill(TWindowId id, TScreenRect r, uint32_t colour)
    {
        // The area is clipped to the window: X = -3 with Width = 5 colours only columns 0 and 1.
        TWindow& w = Window(id);
        for (int y = std::max(0, r.Y); y < std::min(w.Rect.Height, r.Y + r.Height); ++y)
            for (int x = std::max(0, r.X); x < std::min(w.Rect.Width, r.X + r.Width); ++x)
                w.Pixels[static_cast<size_t>(y) * w.Rect.Width + x] = colour;
    }

    // IScreen
    std::vector<TWindowId> TopLevelWindows(bool visibleOnly) override
    {
        std::vector<TWindowId> list;
        for (TWindowId id : m_Stack)
            if (!visibleOnly || m_Windows.at(id).Visible)
                list.push_back(id);
        return list;
    }
    std::string WindowText(TWindowId id) override { return m_Windows.contains(id) ? m_Windows.at(id).Text : ""; }
    std::optional<TScreenRect> WindowRect(TWindowId id) override
    {
        if (!m_Windows.contains(id))
            return std::nullopt;
        return m_Windows.at(id).Rect;
    }
    TWindowId WindowAt(TScreenPoint p) override
    {
        for (TWindowId top : m_Stack) {
            if (m_Windows.at(top).Visible && Inside(top, p)) {
                TWindowId found = top;
                // Each pass goes one level down, to the frontmost child under the point, and the
                // search ends at a window with no such child.
                for (bool deeper = true; deeper;) {
                    deeper = false;
                    const auto& children = m_Children[found];
                    for (auto it = children.rbegin(); it != children.rend(); ++it) {
                        // A removed child is still listed under its parent, so the id is looked up
                        // before Inside, whose at() would throw.
                        if (m_Windows.contains(*it) && Inside(*it, p)) {
                            found = *it;
                            deeper = true;
                            break;
                        }
                    }
                }
                return found;
            }
        }
        return 0;
    }
    TWindowId TopLevelOf(TWindowId id) override
    {
        // Climbs until a window has no parent; an unknown id gives 0.
        while (m_Windows.contains(id) && m_Windows.at(id).Parent != 0)
            id = m_Windows.at(id).Parent;
        return m_Windows.contains(id) ? id : 0;
    }
    std::vector<TWindowId> Descendants(TWindowId id) override
    {
        std::vector<TWindowId> list;
        // Depth first: a child comes before its own children, and those before its next sibling.
        for (TWindowId child : m_Children[id]) {
            list.push_back(child);
            for (TWindowId d : Descendants(child))
                list.push_back(d);
        }
        return list;
    }
    bool WindowExists(TWindowId id) override { return m_Windows.contains(id); }
    bool WindowEnabled(TWindowId id) override { return m_Windows.contains(id) && m_Windows.at(id).Enabled; }
    TWindowId ActivePopup(TWindowId top) override
    {
        for (TWindowId id : m_Stack)
            if (m_Windows.at(id).TransientFor == top && m_Windows.at(id).Visible)
                return id;
        return top;
    }
    // The window stays until the test calls Remove, which lets a test play a program that ignores
    // the request.
    void CloseWindow(TWindowId id) override { Closed.push_back(id); }
    bool ReadRect(TWindowId id, TScreenRect r, TPixelImage& image) override
    {
        // Refused readings count too.
        ++Reads;
        if (!m_Windows.contains(id) || Unreadable)
            return false;
        const TWindow& w = m_Windows.at(id);
        // An area that sticks out of the window is refused, not clipped, and image is left as it
        // was.
        if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > w.Rect.Width
            || r.Y + r.Height > w.Rect.Height)
            return false;
        image.Width = r.Width;
        image.Height = r.Height;
        image.Pixels.resize(static_cast<size_t>(r.Width) * r.Height);
        // Copied row by row since the two row lengths differ: in a window 380 wide, pixel (2, 1)
        // is at index 382.
        for (int y = 0; y < r.Height; ++y)
            std::copy_n(&w.Pixels[static_cast<size_t>(r.Y + y) * w.Rect.Width + r.X], r.Width,
                &image.Pixels[static_cast<size_t>(y) * r.Width]);
        return true;
    }
    bool SendButton(TWindowId id, TScreenPoint p, bool press, bool sync, int) override
    {
        Clicks.push_back({id, p, press, sync});
        // With SyncAnswers = 2 the first two sync sends succeed, the third finds 0 and fails, and
        // the count is then -1, which turns the check off again. Sends without sync don't count
        // down, and the click is recorded even when the answer is false.
        if (sync && SyncAnswers >= 0 && SyncAnswers-- == 0)
            return false;
        return m_Windows.contains(id);
    }
    std::optional<TScreenPoint> PointerPosition() override { return Pointer; }
    void MovePointer(TScreenPoint p) override
    {
        Pointer = p;
        Inputs.push_back({TInput::Move, p});
    }
    void InjectButton(bool press) override { Inputs.push_back({press ? TInput::Press : TInput::Release, Pointer}); }

    std::vector<TClick> Clicks;
    std::vector<TInput> Inputs;
    std::vector<TWindowId> Closed;
    TScreenPoint Pointer {600, 500};
    int SyncAnswers = -1; // >= 0: that many sync sends succeed, then one fails
    bool Unreadable = false;
    int Reads = 0;

private:
    bool Inside(TWindowId id, TScreenPoint p) const
    {
        // The right and bottom edges lie outside: X = 100 with Width = 10 covers 100 to 109.
        const TScreenRect& r = m_Windows.at(id).Rect;
        return p.X >= r.X && p.Y >= r.Y && p.X < r.X + r.Width && p.Y < r.Y + r.Height;
    }

    TWindowId m_NextId = 0x100;
    std::map<TWindowId, TWindow> m_Windows;
    std::map<TWindowId, std::vector<TWindowId>> m_Children;
    std::vector<TWindowId> m_Stack; // front to back
};

// A board drawn into a fake window: cell centres at (origin + pitch * c,
// origin + pitch * r); each piece code is a square of its own colour with a
// mark, the empty cells show the background crossed by grid lines.
struct TFakeBoard {
    int Origin = 30;
    int Pitch = 40;
    static constexpr uint32_t Background = 0x00e0c090;
    static constexpr uint32_t Line = 0x00402000;

    // Nine files have eight gaps and ten ranks nine, with a margin of Origin on each side: 380 by
    // 420 at the defaults.
    int Width() const { return 2 * Origin + 8 * Pitch; }
    int Height() const { return 2 * Origin + 9 * Pitch; }
    // Code 1 gives 0x00901010 and code 2 gives 0x00a02020.
    static uint32_t PieceColour(int code) { return 0x00101010u * static_cast<uint32_t>(code) + 0x00800000u; }

    // codes in screen order (cell 0 top-left as shown)
    void Paint(TFakeScreen& screen, TWindowId board, const std::array<int, 90>& codes) const
    {
        // The whole board is redrawn each time, in the order background, lines, pieces, so nothing
        // of the last position shows through.
        screen.Fill(board, {0, 0, Width(), Height()}, Background);
        for (int r = 0; r < 10; ++r)
            screen.Fill(board, {Origin, Origin + r * Pitch, 8 * Pitch + 1, 1}, Line);
        for (int c = 0; c < 9; ++c)
            screen.Fill(board, {Origin + c * Pitch, Origin, 1, 9 * Pitch + 1}, Line);
        // At pitch 40 half is 19 and a piece is 39 pixels wide, which leaves one pixel free
        // between neighbours.
        const int half = (Pitch - 1) / 2;
        for (int i = 0; i < 90; ++i) {
            const int code = codes[static_cast<size_t>(i)];
            if (code == 0)
                continue;
            // Cell 64 is column 1, row 7, so at the defaults its centre is (70, 310).
            const int cx = Origin + (i % 9) * Pitch, cy = Origin + (i / 9) * Pitch;
            screen.Fill(board, {cx - half, cy - half, 2 * half + 1, 2 * half + 1}, PieceColour(code));
            screen.Fill(board, {cx - 2, cy - 3, 2 + code % 4, 5}, 0x00ffffff); // a mark of its own
        }
    }
};

// Screen codes from a FEN's board field; reversed turns the board.
inline std::array<int, 90> CodesFromPlacement(const std::string& placement, bool reversed = false)
{
    std::array<int, 90> codes {};
    int i = 0;
    for (char ch : placement) {
        if (ch == ' ')
            break;
        if (ch == '/')
            continue;
        if (ch >= '1' && ch <= '9') {
            i += ch - '0';
            continue;
        }
        const std::string letters = PieceLetters;
        const size_t code = letters.find(ch);
        // A letter's index in PieceLetters is its code, and index 0 is kept for the empty cell. A
        // letter not found there still takes up a cell, and the test on i keeps a placement that
        // is too long from writing past the array.
        if (i < 90 && code != std::string::npos && code > 0)
            codes[static_cast<size_t>(i)] = static_cast<int>(code);
        ++i;
    }
    // Cell i changes places with cell 89 - i, which is a half turn of the board.
    if (reversed)
        std::reverse(codes.begin(), codes.end());
    return codes;
}
