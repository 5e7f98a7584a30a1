#pragma once

#include "connector/ConnConfig.h"
#include "connector/Connector.h"
#include "connector/Recognition.h"
#include "db/Sqlite.h"
#include "rules/ccPosition.h"

#include "FakeScreen.h"
#include "FakeTimers.h"

#include <memory>
#include <stdexcept>
#include <string>

// Another Xiangqi program on a scripted screen: a window titled
// "XQ Opponent - 空闲" holding a board at pitch 40 that shows what the test
// plays on it, and the connector's time, moved by the test.
struct TFakeOpponent {
    TFakeScreen Screen;
    TFakeTimers Timers;
    TFakeBoard Board {30, 40};
    TWindowId Top = 0, BoardWindow = 0;
    std::string Placement = InitialPlacement;
    bool Turned = false; // black at the bottom over there

    TFakeOpponent()
    {
        Top = Screen.Add(0, {100, 50, Board.Width() + 120, Board.Height() + 60}, "XQ Opponent - 空闲");
        BoardWindow = Screen.Add(Top, {110, 100, Board.Width(), Board.Height()}, "");
        Show(InitialPlacement);
    }
    // A new connection database at path holding the scheme "对手", calibrated on this board.
    std::unique_ptr<TSqliteDatabase> MakeSchemes(const std::string& path)
    {
        auto schemes = std::make_unique<TSqliteDatabase>(path, TSqliteDatabase::omCreate);
        TConnStore::EnsureTable(*schemes);
        TConnConfig scheme;
        scheme.proj_name = "对手";
        scheme.title = "XQ Opponent";
        if (!Calibrate(Screen, BoardWindow, {Board.Origin, Board.Origin}, scheme))
            throw std::runtime_error("the fake board could not be calibrated");
        TConnStore(*schemes).Save(scheme, "");
        return schemes;
    }
    // The board over there shows placement (a FEN's board field).
    void Show(const std::string& placement)
    {
        Placement = placement;
        Board.Paint(Screen, BoardWindow, CodesFromPlacement(placement, Turned));
    }
    // A move made over there.
    void Play(int move)
    {
        TccPosition p;
        p.LoadFen(Placement + " w");
        p.MakeMove(move);
        Show(p.GetFen().substr(0, p.GetFen().find(' ')));
    }
    // One scan of the link, and the second look that confirms a change.
    void Scan() { Timers.Advance(TConnector::DefaultScanInterval + TConnector::ConfirmDelay); }
};
