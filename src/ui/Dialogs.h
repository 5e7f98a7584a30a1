#pragma once

#include "search/EngineLevel.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// "引擎水平": edits a copy of the level; on "确定" the copy is written back.
class TfrmEngineLevel : public QDialog {
public:
    TfrmEngineLevel(const TEngineLevel& level, QWidget* parent = nullptr);
    // The level as the dialog leaves it (type from the shown page, the threshold derived).
    TEngineLevel Result() const;

    QButtonGroup* cxrgLevel;
    QStackedWidget* Pages;
    QSpinBox* cxseDepth;
    QSpinBox* cxseSecPerMove;
    QSpinBox* cxseMinPerGame;
    QSpinBox* cxseIncSecPerMove;
    QSpinBox* cxseDecSecPerMove;
    QSpinBox* cxSecondTimeOutSpinEdit;
    QSpinBox* cxTimeOutSpinEdit;

private:
    TEngineLevel m_Level;
};

// "到某一步(lo-hi)": one number between the bounds, preset to the current index.
class TfrmGotoMove : public QDialog {
public:
    TfrmGotoMove(int low, int high, int current, QWidget* parent = nullptr);
    int Value() const;
    QSpinBox* Number;
};

// "调整剩余时间": new remaining times per side, -1 for a side left as it is.
class TfrmAdjustLeftTime : public QDialog {
public:
    TfrmAdjustLeftTime(int32_t redLeft, int32_t blackLeft, QWidget* parent = nullptr);
    int32_t RedValue() const;
    int32_t BlackValue() const;

    QCheckBox* RedBox;
    QCheckBox* BlackBox;
    QSpinBox* Fields[2][3]; // side, hours / minutes / seconds
    QPushButton* Ok;

private:
    void UpdateEnabled();
};

class QLineEdit;
class QRadioButton;
class TccPosition;

// "编辑棋谱信息": the game's tags; on "确定" they are written back, trimmed.
class TfrmEditQipuInfo : public QDialog {
public:
    explicit TfrmEditQipuInfo(TccPosition& game, QWidget* parent = nullptr);
    void btnOkClick();

    QLineEdit *edtEvent, *edtDate, *edtRound, *edtSite, *edtRed, *edtRedTeam, *edtBlack, *edtBlackTeam;
    QRadioButton *rbWin, *rbDraw, *rbLost, *rbUnknow;

private:
    TccPosition& m_Game;
};

class QTableWidget;
struct TPgnGameSummary;

// "选择棋谱": the games of a file of several, one row each (number, red,
// black, result, event, date, moves); a double click or "确定" chooses.
class TfrmGameList : public QDialog {
public:
    TfrmGameList(const QString& file, const std::vector<TPgnGameSummary>& games, QWidget* parent = nullptr);
    // The chosen game, from 0.
    int Chosen() const;

    QTableWidget* Games;
};

class QLabel;
struct TBookMoveEntry;

// "修改开局库着法" / "增加开局库着发": a book move's counts, score and enable
// flag on one tab; WriteTo puts them into an entry.
class TfrmEditBookMove : public QDialog {
public:
    TfrmEditBookMove(const TBookMoveEntry& entry, bool adding, QWidget* parent = nullptr);
    // Score, win, draw, lost and enable as the dialog shows them; the rest stays.
    void WriteTo(TBookMoveEntry& entry) const;

    QLabel* lblMove;
    QSpinBox *seWin, *seDraw, *seLost, *seScore;
    QCheckBox* cbEnable;
};

// "关于": the program's box, titled "Kelmira", of a fixed size, over the
// middle of its parent; "确定" (Enter or Esc) closes it.
class TfrmAbout : public QDialog {
public:
    explicit TfrmAbout(const QString& text, QWidget* parent = nullptr);

    QLabel* lblText;
    QPushButton* btnOk;

protected:
    void showEvent(QShowEvent* event) override;
};
