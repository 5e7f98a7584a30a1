#pragma once

#include <QDockWidget>
#include <QStringList>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class QTextBrowser;
class QTextEdit;
class TccPosition;
class TGameTree;

// "棋谱信息": the game's players and result in a small grid, its move list
// (the line shown; moves that have alternatives are marked, the shown move
// is highlighted, a click goes to a move), the variations of the shown
// position, and the comment of the shown move. It shows what it is given and
// tells what the user asks; a double click on the grid asks for the
// game-information dialog.
class TRecordPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit TRecordPanel(QWidget* parent = nullptr);

    // Shows the game's red player, black player and result, and its moves.
    void ShowGame(const TccPosition& game);
    // The same with the record's tree: the marks, the variations at the shown
    // entry and its comment. editable: variations may be chosen and comments
    // edited.
    void ShowRecord(const TccPosition& game, const TGameTree& tree, bool editable);
    // The panel's width that shows a line of the move list (two rounds) whole,
    // beside a vertical scroll bar.
    int SuitedWidth() const;

    QTableWidget* QipuGrid() const { return m_QipuGrid; }
    QTextEdit* MoveList() const;
    QListWidget* Variations() const { return m_Variations; }
    QPlainTextEdit* CommentBox() const { return m_Comment; }

signals:
    void EditRequested();
    // A history entry clicked in the move list.
    void MoveChosen(int index);
    // A variation chosen (its node in the record's tree).
    void VariationChosen(int node);
    // The comment box's text as the user left it (UTF-8).
    void CommentEdited(const QString& text);

private:
    void ShowTags(const TccPosition& game);
    void ShowMoveList(const QString& html, int shown);

    QTableWidget* m_QipuGrid;
    QTextBrowser* m_MoveList;
    QLabel* m_VariationsTitle;
    QListWidget* m_Variations;
    QLabel* m_CommentTitle;
    QPlainTextEdit* m_Comment;
    QString m_ShownHtml;
    QStringList m_VariationsShown;
    bool m_Showing = false; // the panel sets its widgets: no user edits to report
};
