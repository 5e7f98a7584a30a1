#include "ui/SchemeTestView.h"

TSchemeTestView::TSchemeTestView(IScreen& screen, ITimerService& timers, QWidget* parent)
    : QWidget(parent)
    , m_Board(new TMiniBoard(this))
    , m_Tester(screen, timers)
{
    m_Board->LoadImages();
    setFixedSize(m_Board->size());
    m_Tester.OnCodes = [this](const std::array<int, BoardCells>& codes) {
        m_Board->Codes = codes;
        m_Board->update();
    };
    m_Tester.OnEnded = [this] {
        if (OnEnded)
            OnEnded();
    };
}

bool TSchemeTestView::Start(const TConnConfig& scheme)
{
    m_Board->Codes = {};
    m_Board->update();
    return m_Tester.Start(scheme);
}
