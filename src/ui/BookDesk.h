#pragma once

#include "book/OpeningBooks.h"

#include <QObject>

class IPrompt;
class QAction;
class TBookPanel;
class TGameController;

// The opening book as the user works it: the panel shows the rows the
// session reports for the shown position and the caption button names their
// book; a double click plays a row, the popup menu edits or deletes one, a
// Ctrl-click on the board proposes a move to add. What is played, stored or
// refused is the session's; the desk asks the user and hands the answer on.
class TBookDesk : public QObject {
public:
    // All four outlive the desk.
    TBookDesk(
        TGameController& controller, TBookPanel& panel, QAction& caption, IPrompt& prompt, QObject* parent = nullptr);

private:
    void EditRow(int row);
    void DeleteRow(int row);
    void AddProposed(TBookMoveEntry entry);

    TGameController& m_Controller;
    TBookPanel& m_Panel;
    IPrompt& m_Prompt;
};
