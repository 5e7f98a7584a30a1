#include "ui/MakeBookDialog.h"

#include "ui/Prompt.h"
#include "ui/UiText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace {

QSpinBox* Spin(int lo, int hi, int value)
{
    auto* s = new QSpinBox;
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

// A form whose line edits take the width and whose number fields keep theirs.
QFormLayout* Form()
{
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

// The three stages of the opening, each with its thresholds.
struct TStageFields {
    const char* Caption;
    QSpinBox* TfrmMakeBook::*Games;
    QSpinBox* TfrmMakeBook::*Wins;
    QSpinBox* TfrmMakeBook::*Score;
};
const TStageFields kStages[3] = {
    {"第1~2步的过滤条件", &TfrmMakeBook::edtMinGame1, &TfrmMakeBook::edtMinWin1, &TfrmMakeBook::edtMinScore1},
    {"3~10步的过滤条件", &TfrmMakeBook::edtMinGame2, &TfrmMakeBook::edtMinWin2, &TfrmMakeBook::edtMinScore2},
    {"11步以后的过滤条件", &TfrmMakeBook::edtMinGame3, &TfrmMakeBook::edtMinWin3, &TfrmMakeBook::edtMinScore3},
};

} // namespace

TfrmMakeBook::TfrmMakeBook(IPrompt* prompt, QWidget* parent)
    : QDialog(parent)
    , m_Prompt(prompt)
{
    setWindowTitle(QStringLiteral("制作开局库"));
    const QString programFolder = QCoreApplication::applicationDirPath(); // no trailing separator
    const TBookMakeSettings defaults; // the book maker's own
    auto* layout = new QVBoxLayout(this);

    // Where the games are and where the book goes.
    auto* files = Form();
    edtQipuDir = new QLineEdit(StartFolder(prompt, programFolder));
    edtQipuDir->setReadOnly(true);
    btnSelectDir = new QPushButton(QStringLiteral("选择"));
    btnSelectDir->setAutoDefault(false);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtQipuDir, 1);
    folderRow->addWidget(btnSelectDir);
    files->addRow(QStringLiteral("棋谱目录"), folderRow);
    cbIncludeSubDir = new QCheckBox(QStringLiteral("包括子目录"));
    cbIncludeSubDir->setChecked(defaults.IncludeSubDirs);
    files->addRow(QString(), cbIncludeSubDir);
    edtBookFileName = new QLineEdit(programFolder + QStringLiteral("/new.obk"));
    files->addRow(QStringLiteral("开局库文件"), edtBookFileName);
    rbExcludeNoResultGame = new QRadioButton(QStringLiteral("过滤掉结果不详的棋谱"));
    rbNoResultGameIsDraw = new QRadioButton(QStringLiteral("结果不详的棋谱当和棋处理"));
    (defaults.UndecidedAsDraw ? rbNoResultGameIsDraw : rbExcludeNoResultGame)->setChecked(true);
    auto* undecided = new QHBoxLayout;
    undecided->addWidget(rbExcludeNoResultGame);
    undecided->addSpacing(24);
    undecided->addWidget(rbNoResultGameIsDraw);
    undecided->addStretch(1);
    files->addRow(QString(), undecided);
    edtMaxPly = Spin(1, 300, defaults.MaxPly);
    edtMinMoveCount = Spin(10, 400, defaults.MinPlies);
    auto* plies = new QHBoxLayout;
    plies->addWidget(edtMaxPly);
    plies->addSpacing(24);
    auto* minPliesForm = Form();
    minPliesForm->addRow(QStringLiteral("棋谱至少步数"), edtMinMoveCount);
    plies->addLayout(minPliesForm);
    plies->addStretch(1);
    files->addRow(QStringLiteral("提取步数"), plies);
    layout->addLayout(files);

    // The thresholds of each stage, side by side.
    auto* stages = new QHBoxLayout;
    for (int g = 0; g < 3; ++g) {
        const TStageFields& stage = kStages[g];
        auto* box = new QGroupBox(QString::fromUtf8(stage.Caption));
        auto* form = Form();
        this->*stage.Games = Spin(1, 100, defaults.Stages[g].MinGames);
        this->*stage.Wins = Spin(0, 1000, defaults.Stages[g].MinWins);
        this->*stage.Score = Spin(1, 200, defaults.Stages[g].MinScore);
        form->addRow(QStringLiteral("至少出现的盘数"), this->*stage.Games);
        form->addRow(QStringLiteral("至少赢盘数"), this->*stage.Wins);
        form->addRow(QStringLiteral("至少分数(赢2分,和1分，输0分)"), this->*stage.Score);
        box->setLayout(form);
        stages->addWidget(box);
    }
    // One width for all threshold fields, so that the columns line up.
    int fieldWidth = 0;
    for (const TStageFields& stage : kStages)
        for (auto field : {stage.Games, stage.Wins, stage.Score})
            fieldWidth = std::max(fieldWidth, (this->*field)->sizeHint().width());
    for (const TStageFields& stage : kStages)
        for (auto field : {stage.Games, stage.Wins, stage.Score})
            (this->*field)->setMinimumWidth(fieldWidth);
    layout->addLayout(stages);

    // The run: the progress bar and the log take the remaining height.
    auto* info = new QGroupBox(QStringLiteral("制作过程信息"));
    auto* infoLayout = new QVBoxLayout(info);
    cxpbInfo = new QProgressBar;
    cxpbInfo->setRange(0, 100);
    cxpbInfo->setValue(0);
    memLog = new QPlainTextEdit;
    memLog->setReadOnly(true);
    memLog->setMinimumHeight(memLog->fontMetrics().lineSpacing() * 9);
    infoLayout->addWidget(cxpbInfo);
    infoLayout->addWidget(memLog, 1);
    layout->addWidget(info, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnMakeBook = new QPushButton(QStringLiteral("开始制作"));
    btnMakeBook->setDefault(true);
    btnQuit = new QPushButton(QStringLiteral("退出"));
    btnQuit->setAutoDefault(false);
    buttons->addWidget(btnMakeBook);
    buttons->addWidget(btnQuit);
    layout->addLayout(buttons);

    ChooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start, QFileDialog::ShowDirsOnly);
    };
    connect(btnSelectDir, &QPushButton::clicked, this, &TfrmMakeBook::btnSelectDirClick);
    connect(btnMakeBook, &QPushButton::clicked, this, &TfrmMakeBook::btnMakeBookClick);
    connect(btnQuit, &QPushButton::clicked, this, &TfrmMakeBook::reject);
}

TfrmMakeBook::~TfrmMakeBook()
{
    // A run still going when the dialog goes away (its owner went first) is
    // waited for: the worker calls back into the dialog to its last line.
    if (m_Worker.joinable())
        m_Worker.join();
}

TBookMakeSettings TfrmMakeBook::Settings() const
{
    TBookMakeSettings s;
    s.Folder = edtQipuDir->text().toStdString();
    s.IncludeSubDirs = cbIncludeSubDir->isChecked();
    s.BookPath = edtBookFileName->text().trimmed().toStdString();
    s.UndecidedAsDraw = rbNoResultGameIsDraw->isChecked();
    s.MaxPly = edtMaxPly->value();
    s.MinPlies = edtMinMoveCount->value();
    for (int g = 0; g < 3; ++g) {
        const TStageFields& stage = kStages[g];
        s.Stages[g] = {(this->*stage.Score)->value(), (this->*stage.Games)->value(), (this->*stage.Wins)->value()};
    }
    return s;
}

QString TfrmMakeBook::StartFolder(const IPrompt* prompt, const QString& programFolder)
{
    const auto* boxes = dynamic_cast<const TMessageBoxPrompt*>(prompt);
    const QString given = boxes ? QDir::cleanPath(boxes->StartFolder()) : QString();
    const QFileInfo program(programFolder);
    if (!given.isEmpty() && QFileInfo(given).isDir() && QFileInfo(given) != program)
        return given;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir() && QFileInfo(documents) != program)
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

void TfrmMakeBook::btnSelectDirClick()
{
    const QString folder = ChooseFolder(UiText(4000), edtQipuDir->text());
    if (!folder.isEmpty())
        edtQipuDir->setText(folder);
}

void TfrmMakeBook::btnMakeBookClick()
{
    if (m_Running)
        return;
    const TBookMakeSettings settings = Settings();
    memLog->clear();
    cxpbInfo->setRange(0, 100);
    cxpbInfo->setValue(0);
    // Disabled from the start: whether the run finds files is known only at its end.
    btnMakeBook->setEnabled(false);
    m_Running = true;
    m_CloseAsked = false;
    m_Worker = std::thread([this, settings] {
        auto post = [this](auto call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); };
        TBookMaker maker;
        maker.Log = [&](const std::string& line) {
            post([this, text = QString::fromStdString(line)] { ShowLogLine(text); });
        };
        // The writing phase reports every position: only what moves the bar
        // by a thousandth goes over, so the window's queue never floods.
        int lastDone = -1, lastTotal = -1;
        maker.Progress = [&](int done, int total) {
            if (total <= 0)
                return;
            const bool worth = total != lastTotal || done == total
                || int64_t(done) * 1000 / total != int64_t(lastDone) * 1000 / total;
            if (!worth)
                return;
            lastDone = done;
            lastTotal = total;
            post([this, done, total] { ShowProgress(done, total); });
        };
        TBookMaker::TOutcome outcome = TBookMaker::omCutShort;
        QString error;
        try {
            outcome = maker.Run(settings);
            error = QString::fromStdString(maker.Error);
        } catch (const std::exception& e) {
            // Nothing may unwind out of the thread: told as a run cut short.
            outcome = TBookMaker::omCutShort;
            error = QString::fromUtf8(e.what());
        }
        post([this, outcome, error] { RunEnded(outcome, error); });
    });
}

void TfrmMakeBook::ShowLogLine(const QString& line)
{
    memLog->appendPlainText(line);
}

void TfrmMakeBook::ShowProgress(int done, int total)
{
    if (cxpbInfo->maximum() != total)
        cxpbInfo->setRange(0, total);
    cxpbInfo->setValue(done);
}

void TfrmMakeBook::RunEnded(TBookMaker::TOutcome outcome, const QString& error)
{
    // The worker's last act was to ask for this call: the join is at once.
    if (m_Worker.joinable())
        m_Worker.join();
    switch (outcome) {
    case TBookMaker::omRefused:
        m_Prompt->ErrorBox(error);
        btnMakeBook->setEnabled(true);
        break;
    case TBookMaker::omNoFiles:
    case TBookMaker::omNoGames:
        // Nothing was made and the new file is gone: another folder may do.
        m_Prompt->Information(UiText(txtHint), error);
        btnMakeBook->setEnabled(true);
        break;
    case TBookMaker::omDone:
        m_Prompt->Message(UiText(txtHint), UiText(4007));
        break;
    case TBookMaker::omCutShort:
        m_Prompt->ErrorBox(error);
        break;
    }
    m_Running = false;
    emit RunFinished(outcome);
    if (m_CloseAsked) {
        m_CloseAsked = false;
        QDialog::reject();
    }
}

void TfrmMakeBook::reject()
{
    if (m_Running) {
        m_CloseAsked = true;
        return;
    }
    QDialog::reject();
}
