#pragma once

#include "connector/ConnConfig.h"
#include "connector/Screen.h"

#include <QDialog>
#include <QLabel>
#include <QPoint>

#include <functional>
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
// board then shows the board as the link will read it. "确定" checks the name
// and title and stores the scheme (its former row replaced); database errors
// pass through as TSqliteError.
class TfrmEditConfig : public QDialog {
public:
    // db, screen and prompt are not owned and outlive the dialog.
    TfrmEditConfig(
        TSqliteDatabase& db, IScreen& screen, IPrompt* prompt, const TConnConfig& scheme, QWidget* parent = nullptr);
    ~TfrmEditConfig() override;

    // The scheme as edited so far; after "确定" the one stored.
    const TConnConfig& Scheme() const { return m_Scheme; }

    // The spy drag, in screen coordinates; the mouse events call these.
    void SpyPress();
    void SpyMove(QPoint global);
    void SpyRelease();
    bool Dragging() const { return m_Dragging; }
    // The window that carries the frame, 0 when none.
    TWindowId MarkedWindow() const { return m_MarkedWindow; }

    // "确定": checks, stores and closes with OK; stays open after an error.
    void btnOKClick();
    // Closing ends a drag first, so neither the grab nor the frame outlives it.
    void done(int result) override;

    TSpyPicture* imgSpy;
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

    TSqliteDatabase& m_Db;
    IScreen& m_Screen;
    IPrompt* m_Prompt;
    TConnConfig m_Scheme;
    std::string m_FormerName;
    bool m_Dragging = false;
    TWindowId m_LastWindow = 0; // under the pointer at the last move
    TWindowId m_MarkedWindow = 0;
    TSpyFrame m_Frame;
};

// "连接方案管理": lists the schemes of the table "conn", adds, edits and
// deletes them, and tests one live on the mini board. Stays on top of other
// windows. Database errors pass through as TSqliteError.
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
};
