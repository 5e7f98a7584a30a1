#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class IPrompt;
class QWidget;
class TccResource;
class TGameController;

// The file and clipboard commands: opening a game file (one of several
// games chosen from its list), saving, the game's tags, the position editor,
// the book maker, and copying or pasting a position or a game. The game's
// record is the session's; this class asks the user and hands the answers on.
class TFileCommands : public QObject {
    Q_OBJECT
public:
    // All of them outlive the commands; resource may be null (no pictures),
    // owner is the parent of the modal dialogs.
    TFileCommands(TGameController& controller, IPrompt& prompt, TccResource* resource, QWidget* owner);

    // The first game: a game file named as the first of exactly two
    // arguments, else the journal of the last run, else the new game.
    void ShowFirstGame(const QStringList& arguments);
    // "打开": asks for a file first.
    void AskFileOpen();
    // "打开" of a known file.
    void FileOpen(const QString& file);
    void FileSave();
    void FileSaveAs();
    void EditQipuInfo();
    // "编辑局面": the editor on the shown position (black at the bottom when
    // reversed); "确定" starts a game from the edited one.
    void EditPosition(bool reversed);
    // "制作开局库": the dialog, modal.
    void MakeBook();
    void CopyPosition();
    void PastePosition();
    void CopyGameList();
    void PasteGameList();
    // The clipboard holds some text: the paste commands are worth offering.
    bool ClipboardHasText() const { return m_ClipHasText; }

signals:
    void ClipboardChanged();
    // A notice for the status bar (what a file or the clipboard held that was not read).
    void Notice(const QString& text);

private:
    TGameController& m_Controller;
    IPrompt& m_Prompt;
    TccResource* m_Resource;
    QWidget* m_Owner;
    bool m_ClipHasText = false;
};
