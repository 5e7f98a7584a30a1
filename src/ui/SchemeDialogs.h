#pragma once

#include "connector/ConnConfig.h"
#include "connector/Recognition.h"
#include "connector/Screen.h"

#include <QDialog>
#include <QLabel>
#include <QPoint>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class IPrompt;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TMiniBoard;
class TSchemeTestView;
class TSqliteDatabase;

// The spy picture of the scheme editor: a small hand the user drags over the
// other program's board. It only reports the press; the editor follows the
// drag from there.
class TSpyPicture : public QLabel {
public:
    explicit TSpyPicture(QWidget* parent = nullptr);
    std::function<void()> OnPress;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The black frame that marks the window under the spy. Another program's
// window cannot be drawn on for long (it repaints over anything drawn into
// it), so the frame is a window of its own: frameless, transparent inside and
// to input, over the marked window's area.
class TSpyFrame : public QWidget {
public:
    static constexpr int Thickness = 6;
    TSpyFrame();
    void Cover(const TScreenRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "增加方案" / "修改方案": edits one connection scheme. Dragging the spy picture
// over the other program's board (shown in its initial position, red at the
// bottom) and resting on black's top-left rook calibrates the scheme; the mini
// board then shows the board as the link will read it, and a calibration that
// failed is explained when the drag ends. A label under the fields tells how.
// Entering a window offers its program's title as the name, and the part of
// it that stays during play as the keyword. "确定" checks the name and title
// and stores the scheme (its former row replaced); database errors pass
// through as TSqliteError.
class TfrmEditConfig : public QDialog {
public:
    // db, screen and prompt are not owned and outlive the dialog.
    TfrmEditConfig(
        TSqliteDatabase& db, IScreen& screen, IPrompt* prompt, const TConnConfig& scheme, QWidget* parent = nullptr);
    ~TfrmEditConfig() override;

    // The scheme as edited so far; after "确定" the one stored.
    const TConnConfig& Scheme() const { return m_Scheme; }

    // The spy drag, in screen coordinates; the mouse events call these. The
    // release tells through the prompt why the last calibration in the
    // marked window failed, if it did.
    void SpyPress();
    void SpyMove(QPoint global);
    void SpyRelease();
    bool Dragging() const { return m_Dragging; }
    // The window that carries the frame, 0 when none.
    TWindowId MarkedWindow() const { return m_MarkedWindow; }

    // "确定": checks, stores and closes with OK; stays open after an error.
    void btnOKClick();
    // Closing ends a drag first (saying nothing), so neither the grab nor the
    // frame outlives it.
    void done(int result) override;

    // The user's text of a failed calibration: "校准失败：", why, and what it
    // saw (the pitch, the pieces found, the kinds that look alike, the cells
    // not as at the start).
    static QString CalibrationFaultText(const TCalibrationReport& report);

    TSpyPicture* imgSpy;
    QLabel* lblSpyHelp; // how to calibrate, always shown
    TMiniBoard* MiniBoard;
    QLineEdit* edtProjName;
    QLineEdit* edtHwndCaption;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    TSpyFrame* Frame() { return &m_Frame; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Error(int id);
    void HideFrame();
    void EndDrag();

    TSqliteDatabase& m_Db;
    IScreen& m_Screen;
    IPrompt* m_Prompt;
    TConnConfig m_Scheme;
    std::string m_FormerName;
    bool m_Dragging = false;
    TWindowId m_LastWindow = 0; // under the pointer at the last move
    TWindowId m_MarkedWindow = 0;
    // The outcome of the last calibration tried in the marked window; none
    // while no calibration has been tried there.
    std::optional<TCalibrationReport> m_LastCalibration;
    TSpyFrame m_Frame;
};

// "连接方案管理": lists the schemes of the table "conn", adds, edits and
// deletes them, and tests one live on the mini board. A scheme just stored
// becomes the selected row, and SavedName() hands it to the caller. Stays on
// top of other windows. Database errors pass through as TSqliteError.
class TfrmViewConfig : public QDialog {
public:
    // db, screen, timers and prompt are not owned and outlive the dialog;
    // current names the scheme to select (none: the first).
    TfrmViewConfig(TSqliteDatabase& db, IScreen& screen, ITimerService& timers, IPrompt* prompt,
        const std::string& current, QWidget* parent = nullptr);
    ~TfrmViewConfig() override;

    // Opens the editor on scheme at (left, top); true on "确定", with scheme
    // then holding the stored fields.
    bool EditConfig(TConnConfig& scheme, int left, int top);
    // Shows the editor and returns its result; modal unless replaced (tests
    // answer the editor here).
    std::function<int(TfrmEditConfig&)> RunEditor;

    // The buttons' handlers.
    void btnTestClick();
    void btnEndTestClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnEditClick();

    // The schemes of the rows, in the list's order; the current row, -1 when none.
    const std::vector<TConnConfig>& Schemes() const { return m_Schemes; }
    int CurrentRow() const;
    void SetCurrentRow(int row);
    bool Testing() const;
    // The name of the scheme stored last by "增加" or "修改" while the dialog
    // was open, for the caller to take as its scheme; empty when none was
    // (or it has been deleted since).
    const std::string& SavedName() const { return m_SavedName; }

    QTreeWidget* cxtlConfig;
    QPushButton* btnTest;
    QPushButton* btnEndTest;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnEdit;
    QPushButton* btnQuit;
    TSchemeTestView* TestView;

private:
    void AddRow(const TConnConfig& scheme);
    void ShowRow(int row);
    void TestEnded();

    TSqliteDatabase& m_Db;
    IScreen& m_Screen;
    IPrompt* m_Prompt;
    std::vector<TConnConfig> m_Schemes; // one per row of the list, in its order
    std::string m_SavedName;
};
