#pragma once

#include <QWidget>

#include <cstdint>

class QMenu;

// The clock display: both sides' used or remaining time and the time of the
// current move, 250 x 100 pixels.
class TccTimeBoard : public QWidget {
public:
    enum TDisplayType { dtUsedTime, dtLeftTime };

    explicit TccTimeBoard(QWidget* parent = nullptr);

    void SetDisplayType(TDisplayType type);
    TDisplayType DisplayType() const { return m_DisplayType; }
    void SetPopupMenu(QMenu* menu) { m_PopupMenu = menu; }
    // Times in ms: remaining, used and move time of each side; then repaint.
    void SetTimes(
        int32_t redLeft, int32_t redUsed, int32_t redMove, int32_t blackLeft, int32_t blackUsed, int32_t blackMove);

    QString RedLabel, BlackLabel, UsedLabel, LeftLabel, MoveLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TDisplayType m_DisplayType = dtUsedTime;
    QMenu* m_PopupMenu = nullptr;
    int32_t m_RedLeft = 0, m_RedUsed = 0, m_RedMove = 0, m_BlackLeft = 0, m_BlackUsed = 0, m_BlackMove = 0;
};
