#include "ui/FileCommands.h"

#include "control/GameController.h"
#include "records/GameDocument.h"
#include "ui/MakeBookDialog.h"
#include "ui/Prompt.h"
#include "ui/UiText.h"

#include <QApplication>
#include <QClipboard>

TFileCommands::TFileCommands(TGameController& controller, IPrompt& prompt, TccResource* resource, QWidget* owner)
    : QObject(owner)
    , m_Controller(controller)
    , m_Prompt(prompt)
    , m_Resource(resource)
    , m_Owner(owner)
{
    QClipboard* clipboard = QApplication::clipboard();
    m_ClipHasText = !clipboard->text().isEmpty();
    connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
        m_ClipHasText = !clipboard->text().isEmpty();
        emit ClipboardChanged();
    });
}

void TFileCommands::ShowFirstGame(const QStringList& arguments)
{
    std::vector<std::string> words;
    for (const QString& a : arguments)
        words.push_back(a.toStdString());
    for (const std::string& error : m_Controller.StartFirstGame(words))
        m_Prompt.Error(UiText(txtHint), QString::fromStdString(error));
}

void TFileCommands::AskFileOpen()
{
    const QString file = m_Prompt.OpenFileName(QStringLiteral("打开棋谱文件"), UiText(txtGameFileFilter));
    if (!file.isEmpty())
        FileOpen(file);
}

void TFileCommands::FileOpen(const QString& file)
{
    // A file of several games: the user chooses one from the list.
    const std::string path = file.toStdString();
    int number = 0;
    const std::vector<TPgnGameSummary> games = TGameDocument::ListGames(path);
    if (games.size() > 1 && !m_Prompt.ChooseGame(file, games, number))
        return;
    TccPosition game;
    TGameTree tree;
    std::string error, notice;
    if (m_Controller.Document().Open(path, game, error, number, &notice, &tree)) {
        m_Controller.TakeOverGame(game, tree);
        if (!notice.empty())
            emit Notice(QString::fromStdString(notice));
    } else if (!error.empty()) {
        m_Prompt.Error(UiText(txtHint), QString::fromStdString(error));
    }
}

void TFileCommands::FileSave()
{
    if (!m_Controller.Document().Save(m_Controller.Game(), m_Controller.Tree()))
        FileSaveAs();
}

void TFileCommands::FileSaveAs()
{
    // The file types, in the order of TNotation, then XQF.
    int type = 0;
    QString file = m_Prompt.SaveFileNameOfType(QStringLiteral("另存棋谱为"),
        QStringLiteral("标准棋谱文件(*.pgn)|*.pgn|ICCS坐标格式棋谱(*.pgn)|*.pgn|WXF格式棋谱(*.pgn)|*.pgn|"
                       "XQF棋谱文件(*.xqf)|*.xqf"),
        type);
    if (file.isEmpty())
        return;
    if (type == 3 && !file.endsWith(QStringLiteral(".xqf"), Qt::CaseInsensitive))
        file += QStringLiteral(".xqf");
    const TNotation notation = type == 1 ? TNotation::Iccs : type == 2 ? TNotation::Wxf : TNotation::Chinese;
    m_Controller.Document().SaveAs(file.toStdString(), m_Controller.Game(), m_Controller.Tree(), notation);
}

void TFileCommands::EditQipuInfo()
{
    TccPosition game = m_Controller.Game();
    if (m_Prompt.EditGameInfo(game))
        m_Controller.SetTags(game);
}

void TFileCommands::EditPosition(bool reversed)
{
    std::string fen = m_Controller.Game().GetFen();
    if (!m_Prompt.EditPosition(m_Resource, fen, reversed))
        return;
    // The editor lets any board through; one the engine cannot search is refused here.
    std::string checked, error;
    if (!TGameDocument::PastePosition(fen, checked, error)) {
        m_Prompt.ErrorBox(QString::fromStdString(error));
        return;
    }
    m_Controller.StartFromPosition(checked);
}

void TFileCommands::MakeBook()
{
    // Made for each opening and gone when it closes; its close waits for a run to end.
    TfrmMakeBook dialog(&m_Prompt, m_Owner);
    dialog.exec();
}

void TFileCommands::CopyPosition()
{
    QApplication::clipboard()->setText(QString::fromStdString(TGameDocument::PositionText(m_Controller.Game())));
}

void TFileCommands::CopyGameList()
{
    QApplication::clipboard()->setText(
        QString::fromStdString(TGameDocument::GameListText(m_Controller.Game(), m_Controller.Tree())));
}

void TFileCommands::PastePosition()
{
    std::string fen, error;
    if (!TGameDocument::PastePosition(QApplication::clipboard()->text().toStdString(), fen, error)) {
        if (!error.empty())
            m_Prompt.Information(UiText(txtHint), QString::fromStdString(error));
        return;
    }
    m_Controller.StartFromPosition(fen);
}

void TFileCommands::PasteGameList()
{
    TccPosition pasted;
    TGameTree tree;
    std::string error, notice;
    if (!TGameDocument::PasteGameList(QApplication::clipboard()->text().toStdString(), pasted, error, &notice, &tree)) {
        if (!error.empty())
            m_Prompt.Error(UiText(txtHint), QString::fromStdString(error));
        return;
    }
    m_Controller.StartNewGame(pasted.m_Fen, false);
    m_Controller.TakeOverGame(pasted, tree);
    if (!notice.empty())
        emit Notice(QString::fromStdString(notice));
}
