// What a new scheme takes from the other program's window: the keyword from
// its title, and the calibration with the reason when there is none.
#include "connector/ConnConfig.h"
#include "connector/Connector.h"
#include "connector/Recognition.h"

#include "FakeScreen.h"

#include <gtest/gtest.h>

namespace {

TEST(StableTitle, CutsTheStateBehindTheFirstSeparatorAndTrims)
{
    const struct {
        const char* Title;
        const char* Stable;
    } cases[] = {
        {"XQ Opponent - 空闲", "XQ Opponent"},
        {"XQ Opponent - 等候", "XQ Opponent"},
        {"  XQ Opponent - 对局  ", "XQ Opponent"},
        {"象棋-对局", "象棋"},
        {"中国象棋 — 对局中", "中国象棋"},
        {"中国象棋–等候", "中国象棋"},
        {"棋桥 | 空闲", "棋桥"},
        {"棋桥｜空闲", "棋桥"},
        {"象棋对弈：等候", "象棋对弈"},
        {"象棋 - 对局 - 红方走", "象棋"}, // everything behind the first cut
        {"XQ-Pro - 空闲", "XQ-Pro"}, // a separator after a blank goes first
        {"XQ-Pro", "XQ"},
        {"\xE3\x80\x80象棋\xE3\x80\x80-\xE3\x80\x80空闲", "象棋"}, // ideographic spaces
        {"- 空闲", "- 空闲"}, // nothing would stay in front
        {"-XQ - 空闲", "-XQ"},
        {"XQ -", "XQ"},
        {"XQ Opponent", "XQ Opponent"},
        {"  XQ\t", "XQ"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StableTitle(c.Title), c.Stable) << "[" << c.Title << "]";
}

// The keyword taken from a title finds the window whatever state it shows
// later; the whole title stops finding it at the first change.
TEST(StableTitle, TheKeywordStillFindsTheWindowAfterTheStateChanges)
{
    TFakeScreen screen;
    const TWindowId top = screen.Add(0, {0, 0, 500, 500}, "XQ Opponent - 空闲");
    TConnConfig whole, stable;
    whole.title = screen.WindowText(top);
    stable.title = StableTitle(screen.WindowText(top));
    for (const char* state : {"空闲", "等候", "对局"}) {
        screen.Window(top).Text = std::string("XQ Opponent - ") + state;
        EXPECT_EQ(FindSchemeWindow(screen, stable), top) << state;
    }
    EXPECT_EQ(FindSchemeWindow(screen, whole), 0u);
}

class CalibrationFault : public ::testing::Test {
protected:
    TFakeScreen Screen;
    TFakeBoard Board {30, 40};
    TWindowId Top = Screen.Add(0, {0, 0, Board.Width() + 20, Board.Height() + 60}, "XQ - 空闲");
    TWindowId Window = Screen.Add(Top, {10, 40, Board.Width(), Board.Height()}, "");

    void Show(const char* placement) { Board.Paint(Screen, Window, CodesFromPlacement(placement)); }
};

TEST_F(CalibrationFault, EachFailureSaysWhyAndKeepsTheScheme)
{
    const TScreenPoint rook {Board.Origin, Board.Origin};
    const struct {
        const char* Name;
        const char* Placement;
        TScreenPoint Point;
        bool Unreadable;
        bool Gone;
        TCalibrationFault Fault;
    } cases[] = {
        {"the rook", InitialPlacement, rook, false, false, TCalibrationFault::None},
        {"window gone", InitialPlacement, rook, false, true, TCalibrationFault::NoWindow},
        {"near the right edge", InitialPlacement, {Board.Width() - 100, Board.Origin}, false, false,
            TCalibrationFault::NoRoom},
        {"near the bottom edge", InitialPlacement, {Board.Origin, Board.Height() - 100}, false, false,
            TCalibrationFault::NoRoom},
        {"at the left edge", InitialPlacement, {2, Board.Origin}, false, false, TCalibrationFault::NoRoom},
        {"pixels unreadable", InitialPlacement, rook, true, false, TCalibrationFault::Unreadable},
        {"no second rook", "rnbakabn1/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR", rook, false, false,
            TCalibrationFault::NoSecondRook},
        {"on the king", InitialPlacement, {Board.Origin + 4 * Board.Pitch, Board.Origin}, false, false,
            TCalibrationFault::NoSecondRook},
        // The twin rook is there, but the board is not in its initial position.
        {"a moved board", "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR", rook, false, false,
            TCalibrationFault::NotInitialPosition},
        // Plain background twice in a row: a twin square, but no board; the
        // kinds taken from the background all look alike.
        {"the background", InitialPlacement, {Board.Origin + Board.Pitch / 2, Board.Origin + 9 * Board.Pitch / 2},
            false, false, TCalibrationFault::KindsAlike},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Show(c.Placement);
        Screen.Unreadable = c.Unreadable;
        TConnConfig scheme;
        scheme.proj_name = "kept";
        const TConnConfig before = scheme;
        std::array<int, 90> codes {};
        auto fault = static_cast<TCalibrationFault>(-1); // none of them

        const bool ok = Calibrate(Screen, c.Gone ? 0x999 : Window, c.Point, scheme, &codes, &fault);
        EXPECT_EQ(fault, c.Fault);
        EXPECT_EQ(ok, c.Fault == TCalibrationFault::None);
        if (ok) {
            EXPECT_EQ(scheme.square_width, Board.Pitch - 1);
            EXPECT_EQ(codes, CodesFromPlacement(InitialPlacement));
        } else {
            EXPECT_EQ(scheme, before);
            EXPECT_EQ(codes, (std::array<int, 90> {}));
        }
    }
}

} // namespace
