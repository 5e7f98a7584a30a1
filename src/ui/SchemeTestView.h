#pragma once

#include "board/MiniBoard.h"
#include "connector/Connector.h"

#include <QWidget>

#include <memory>

// The live test of a connection scheme: the mini board shows, ten times a
// second, what the link reads from the other program's board, cell by cell
// and without any judgement. The scheme dialogs place it; the test ends on
// Stop, when the board window goes, or with the view.
class TSchemeTestView : public QWidget {
public:
    TSchemeTestView(IScreen& screen, ITimerService& timers, QWidget* parent = nullptr);

    // False when the scheme's window or its board window cannot be found.
    bool Start(const TConnConfig& scheme);
    void Stop() { m_Tester.Stop(); }
    bool Running() const { return m_Tester.Running(); }

    TMiniBoard* Board() { return m_Board; }
    // Called when a test ends, whatever ended it.
    std::function<void()> OnEnded;

private:
    TMiniBoard* m_Board;
    TSchemeTester m_Tester;
};
