/*
 * Builds the dialogs for engine level, move number, clock times, game information, game choice,
 * book moves and the about text. Each constructor copies the caller's values into widgets. An
 * outcome is then read through a const method such as Result() or Chosen(), which takes the
 * widgets as they stand and cannot tell whether the dialog was accepted, so the caller has to
 * check that first. The game information dialog differs: it writes into the caller's game itself
 * before closing. Record and book texts are GBK in the data and are converted on the way into a
 * widget.
 */
#include "ui/Dialogs.h"

#include "records/Pgn.h"
#include "rules/Gbk.h"
#include "ui/UiText.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The range is set before the value because a new QSpinBox spans only 0 to 99: in the other order
// 300 seconds would be cut to 99. A value outside lo..hi moves to the nearer bound, so a depth of
// 0 shows as 1 in a box from 1 to 63.
QSpinBox* Spin(int lo, int hi, int value, const QString& suffix = {})
{
    auto* s = new QSpinBox;
    s->setRange(lo, hi);
    s->setValue(value);
    if (!suffix.isEmpty())
        s->setSuffix(QStringLiteral(" ") + suffix);
    return s;
}

// The roles decide whether a button makes the box emit accepted or rejected. The box is returned
// without a parent, so the caller must put it into a layout of the dialog.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* box = new QDialogButtonBox;
    box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace

// The radio button id, the page index and LevelType are the same number from 0 to 2, so the
// captions and the page() calls below must stay in the same order.
TfrmEngineLevel::TfrmEngineLevel(const TEngineLevel& level, QWidget* parent)
    : QDialog(parent)
    , m_Level(level)
{
    setWindowTitle(QStringLiteral("引擎水平"));
    auto* layout = new QVBoxLayout(this);
    auto* types = new QHBoxLayout;
    cxrgLevel = new QButtonGroup(this);
    const char* captions[3] = {"每步固定搜索层数", "每步固定搜索时间", "包干加秒制"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(captions[i]));
        cxrgLevel->addButton(b, i);
        types->addWidget(b);
    }
    layout->addLayout(types);

    Pages = new QStackedWidget;
    cxseDepth = Spin(1, 63, static_cast<int>(level.Depth));
    cxseSecPerMove = Spin(0, 600000, level.SecPerMove, QStringLiteral("秒"));
    cxseMinPerGame = Spin(0, 360, level.MinPerGame, QStringLiteral("分钟"));
    cxseIncSecPerMove = Spin(0, 59, level.Increment, QStringLiteral("秒"));
    cxseDecSecPerMove = Spin(0, 59, level.OperationTime, QStringLiteral("秒"));
    cxSecondTimeOutSpinEdit = Spin(1, 180, level.Byoyomi, QStringLiteral("秒"));
    cxTimeOutSpinEdit = Spin(0, 100000, level.TimeOut, QStringLiteral("秒(0不限时间)"));
    auto page = [&](std::initializer_list<std::pair<const char*, QWidget*>> rows) {
        auto* w = new QWidget;
        auto* form = new QFormLayout(w);
        for (const auto& [label, field] : rows)
            form->addRow(QString::fromUtf8(label), field);
        Pages->addWidget(w);
    };
    page({{"每步固定搜索层数", cxseDepth}});
    page({{"每步固定搜索时间", cxseSecPerMove}});
    page({{"包时", cxseMinPerGame}, {"每步加时", cxseIncSecPerMove}, {"操作时间", cxseDecSecPerMove},
        {"读秒", cxSecondTimeOutSpinEdit}});
    layout->addWidget(Pages);
    auto* timeout = new QFormLayout;
    timeout->addRow(QStringLiteral("防超时"), cxTimeOutSpinEdit);
    layout->addLayout(timeout);
    layout->addWidget(OkCancel(this));

    // A type above 2 has no page and falls back to 0. idClicked fires on a user's click, not on
    // setChecked(), so the first page has to be set by hand.
    const int type = level.LevelType <= 2 ? level.LevelType : 0;
    cxrgLevel->button(type)->setChecked(true);
    Pages->setCurrentIndex(type);
    connect(cxrgLevel, &QButtonGroup::idClicked, Pages, &QStackedWidget::setCurrentIndex);
}

// Starts from the copy taken by the constructor, so a member without a field here keeps its old
// value. Fields on the hidden pages are read as well.
TEngineLevel TfrmEngineLevel::Result() const
{
    TEngineLevel l = m_Level;
    l.LevelType = static_cast<uint8_t>(Pages->currentIndex());
    l.Depth = static_cast<unsigned>(cxseDepth->value());
    l.SecPerMove = cxseSecPerMove->value();
    l.MinPerGame = cxseMinPerGame->value();
    l.Increment = cxseIncSecPerMove->value();
    l.OperationTime = cxseDecSecPerMove->value();
    l.TimeOut = cxTimeOutSpinEdit->value();
    l.SetByoyomi(cxSecondTimeOutSpinEdit->value());
    return l;
}

// Spin() pulls current into low..high, so Value() stays within the bounds as long as low does not
// exceed high.
TfrmGotoMove::TfrmGotoMove(int low, int high, int current, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("到某一步(%1-%2)").arg(low).arg(high));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Number = Spin(low, high, current);
    form->addRow(QStringLiteral("第几步"), Number);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

int TfrmGotoMove::Value() const
{
    return Number->value();
}

// Both boxes start unticked, so OK stays disabled until the user picks a side to change.
TfrmAdjustLeftTime::TfrmAdjustLeftTime(int32_t redLeft, int32_t blackLeft, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("调整剩余时间"));
    auto* grid = new QGridLayout(this);
    RedBox = new QCheckBox(QStringLiteral("调整红方剩余时间为"));
    BlackBox = new QCheckBox(QStringLiteral("调整黑方剩余时间为"));
    const int32_t times[2] = {redLeft, blackLeft};
    QCheckBox* boxes[2] = {RedBox, BlackBox};
    for (int side = 0; side < 2; ++side) {
        const int32_t t = times[side];
        // The times are in milliseconds, and each part is what the larger units leave over:
        // 3725000 gives h = 1, m = 62 - 60 = 2 and s = 3725 - 62 * 60 = 5. Fractions of a second
        // are dropped. The bounds below turn 12 hours into 10 and a negative time into zeros.
        const int h = t / 3600000, m = t / 60000 - h * 60, s = t / 1000 - (t / 60000) * 60;
        Fields[side][0] = Spin(0, 10, qBound(0, h, 10), QStringLiteral("小时"));
        Fields[side][1] = Spin(0, 59, qBound(0, m, 59), QStringLiteral("分"));
        Fields[side][2] = Spin(0, 59, qBound(0, s, 59), QStringLiteral("秒"));
        grid->addWidget(boxes[side], side, 0);
        for (int k = 0; k < 3; ++k)
            grid->addWidget(Fields[side][k], side, k + 1);
        connect(boxes[side], &QCheckBox::toggled, this, &TfrmAdjustLeftTime::UpdateEnabled);
    }
    auto* buttons = OkCancel(this);
    // buttons() lists the accept button first. Ok must be set before UpdateEnabled() is called,
    // which dereferences it.
    Ok = qobject_cast<QPushButton*>(buttons->buttons().first());
    grid->addWidget(buttons, 2, 0, 1, 4);
    UpdateEnabled();
}

void TfrmAdjustLeftTime::UpdateEnabled()
{
    const bool on[2] = {RedBox->isChecked(), BlackBox->isChecked()};
    for (int side = 0; side < 2; ++side)
        for (QSpinBox* f : Fields[side])
            f->setEnabled(on[side]);
    Ok->setEnabled(on[0] || on[1]);
}

// The -1 cannot be mistaken for a time, because the fields hold no negative numbers. The largest
// result, 10:59:59, is 39599000 and fits in int32_t.
int32_t TfrmAdjustLeftTime::RedValue() const
{
    if (!RedBox->isChecked())
        return -1;
    return Fields[0][0]->value() * 3600000 + Fields[0][1]->value() * 60000 + Fields[0][2]->value() * 1000;
}

int32_t TfrmAdjustLeftTime::BlackValue() const
{
    if (!BlackBox->isChecked())
        return -1;
    return Fields[1][0]->value() * 3600000 + Fields[1][1]->value() * 60000 + Fields[1][2]->value() * 1000;
}

// Game information

#include "rules/Gbk.h"
#include "rules/ccPosition.h"

#include <QLineEdit>

namespace {

// The dialog's rows, in the order the form shows them; the result has buttons of its own.
struct TQipuInfoRow {
    // Must be a name that FindGameTag() knows, since TagValue() dereferences what it returns
    // without a check.
    const char* Tag;
    const char* Caption;
    QLineEdit* TfrmEditQipuInfo::*Edit;
};
// The constructor and btnOkClick() both walk this table, so a row added here is shown and stored
// without further code once the dialog has a line edit for it.
const TQipuInfoRow kQipuInfoRows[] = {
    {"Event", "赛事", &TfrmEditQipuInfo::edtEvent},
    {"Date", "日期", &TfrmEditQipuInfo::edtDate},
    {"Round", "轮次", &TfrmEditQipuInfo::edtRound},
    {"Site", "地点", &TfrmEditQipuInfo::edtSite},
    {"Red", "红方", &TfrmEditQipuInfo::edtRed},
    {"RedTeam", "红队", &TfrmEditQipuInfo::edtRedTeam},
    {"Black", "黑方", &TfrmEditQipuInfo::edtBlack},
    {"BlackTeam", "黑队", &TfrmEditQipuInfo::edtBlackTeam},
};

// The table entry holds a pointer to a member; applied to game it gives a reference, so the same
// call serves for reading a tag and for assigning it.
std::string& TagValue(TccPosition& game, const char* tag)
{
    return game.*FindGameTag(tag)->Field;
}

} // namespace

// Keeps a reference to game, not a copy, so game must outlive the dialog. Cancelling leaves it
// untouched, as only btnOkClick() writes to it.
TfrmEditQipuInfo::TfrmEditQipuInfo(TccPosition& game, QWidget* parent)
    : QDialog(parent)
    , m_Game(game)
{
    setWindowTitle(QStringLiteral("编辑棋谱信息"));
    setFixedSize(455, 363);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [&](const char* label, const std::string& value) {
        auto* e = new QLineEdit(QString::fromStdString(GbkToUtf8(value)));
        form->addRow(QString::fromUtf8(label), e);
        return e;
    };
    for (const TQipuInfoRow& row : kQipuInfoRows)
        this->*row.Edit = edit(row.Caption, TagValue(game, row.Tag));
    // The radio buttons need no button group: once the layouts are in place they share the dialog
    // as parent, and Qt keeps sibling radio buttons exclusive.
    auto* results = new QHBoxLayout;
    rbWin = new QRadioButton(QStringLiteral("1-0"));
    rbDraw = new QRadioButton(QStringLiteral("1/2-1/2"));
    rbLost = new QRadioButton(QStringLiteral("0-1"));
    rbUnknow = new QRadioButton(QStringLiteral("*"));
    for (QRadioButton* b : {rbWin, rbDraw, rbLost, rbUnknow})
        results->addWidget(b);
    form->addRow(QStringLiteral("结果"), results);
    layout->addLayout(form);
    // OkCancel() would connect accepted straight to accept() and the edits would be lost; here it
    // goes to btnOkClick(), which stores them and then accepts.
    auto* box = new QDialogButtonBox;
    box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &TfrmEditQipuInfo::btnOkClick);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    (game.Result == "1-0"              ? rbWin
            : game.Result == "0-1"     ? rbLost
            : game.Result == "1/2-1/2" ? rbDraw
                                       : rbUnknow)
        ->setChecked(true);
}

// Overwrites every tag in the table, edited or not, with the trimmed text in GBK. A result other
// than the three known ones has selected rbUnknow, so unless the user picks another it is stored
// as "*".
void TfrmEditQipuInfo::btnOkClick()
{
    auto take = [](QLineEdit* e) { return Utf8ToGbk(e->text().trimmed().toStdString()); };
    for (const TQipuInfoRow& row : kQipuInfoRows)
        TagValue(m_Game, row.Tag) = take(this->*row.Edit);
    m_Game.Result = rbWin->isChecked() ? "1-0" : rbLost->isChecked() ? "0-1" : rbDraw->isChecked() ? "1/2-1/2" : "*";
    accept();
}

// Row n of the table is game n of the vector. Sorting is not switched on, so Chosen() can return
// the row as the index; column 0 shows n + 1 for the reader.
TfrmGameList::TfrmGameList(const QString& file, const std::vector<TPgnGameSummary>& games, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(UiText(7010) + QStringLiteral(" - ") + file);
    auto* layout = new QVBoxLayout(this);
    Games = new QTableWidget(static_cast<int>(games.size()), 7);
    Games->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("红方"), QStringLiteral("黑方"),
        QStringLiteral("结果"), QStringLiteral("赛事"), QStringLiteral("日期"), QStringLiteral("步数")});
    Games->verticalHeader()->hide();
    Games->setSelectionBehavior(QAbstractItemView::SelectRows);
    Games->setSelectionMode(QAbstractItemView::SingleSelection);
    Games->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto text = [](const std::string& gbk) { return QString::fromStdString(GbkToUtf8(gbk)); };
    for (int row = 0; row < static_cast<int>(games.size()); ++row) {
        const TPgnGameSummary& g = games[static_cast<size_t>(row)];
        const QString cells[7] = {QString::number(row + 1), text(g.Tags.Red), text(g.Tags.Black), text(g.Tags.Result),
            text(g.Tags.Event), text(g.Tags.Date), QString::number(g.Moves)};
        for (int column = 0; column < 7; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == 0 || column == 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Games->setItem(row, column, item);
        }
    }
    // Widths are fitted to the contents first and then raised to the minimums: a name column
    // fitted at 60 becomes 90. Column 4 has minimum 0 because it is stretched over the remaining
    // width.
    Games->resizeColumnsToContents();
    // Room for three-character names and the usual result texts.
    const int minimum[7] = {40, 90, 90, 64, 0, 90, 48};
    for (int column = 0; column < 7; ++column)
        Games->setColumnWidth(column, std::max(Games->columnWidth(column), minimum[column]));
    Games->horizontalHeader()->setStretchLastSection(false);
    Games->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    Games->selectRow(0);
    connect(Games, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    layout->addWidget(Games);
    layout->addWidget(OkCancel(this));
    resize(720, 420);
}

// currentRow() is -1 when no row is current, as in an empty table. The answer is 0 then too, so
// the caller must make sure that there is a game 0.
int TfrmGameList::Chosen() const
{
    return Games->currentRow() < 0 ? 0 : Games->currentRow();
}

// Book moves

#include "book/OpeningBooks.h"

#include <QTabWidget>

TfrmEditBookMove::TfrmEditBookMove(const TBookMoveEntry& entry, bool adding, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(adding ? UiText(txtAddBookMove) : QStringLiteral("修改开局库着法"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    lblMove = new QLabel(QString::fromStdString(GbkToUtf8(entry.MoveText)));
    lblMove->setStyleSheet(QStringLiteral("color: blue"));
    form->addRow(QStringLiteral("着法"), lblMove);
    const int most = 200000000;
    seWin = Spin(0, most, entry.Win);
    seDraw = Spin(0, most, entry.Draw);
    seLost = Spin(0, most, entry.Lost);
    seScore = Spin(0, most, entry.Score);
    form->addRow(QStringLiteral("胜局数"), seWin);
    form->addRow(QStringLiteral("和局数"), seDraw);
    form->addRow(QStringLiteral("负局数"), seLost);
    form->addRow(QStringLiteral("分数"), seScore);
    cbEnable = new QCheckBox(QStringLiteral("允  许      "));
    cbEnable->setLayoutDirection(Qt::RightToLeft); // the box after its caption
    // Any nonzero Enable shows as ticked, and WriteTo() stores a tick as 1, so a 2 comes back as
    // 1.
    cbEnable->setChecked(entry.Enable != 0);
    form->addRow(cbEnable);
    tabs->addTab(page, QStringLiteral("开局库着法"));
    layout->addWidget(tabs);
    layout->addWidget(OkCancel(this));
    // Taken after the layout is filled, so the hint covers all rows. At least 260 wide: a hint of
    // 200 by 240 becomes 260 by 240.
    setFixedSize(sizeHint().expandedTo(QSize(260, 0)));
}

void TfrmEditBookMove::WriteTo(TBookMoveEntry& entry) const
{
    entry.Win = seWin->value();
    entry.Draw = seDraw->value();
    entry.Lost = seLost->value();
    entry.Score = seScore->value();
    entry.Enable = cbEnable->isChecked() ? 1 : 0;
}

// About

#include <QShowEvent>

// The label's width is fixed so that the wrapped text has a definite height. The dialog's own size
// is frozen last, when the layout holds everything to be measured.
TfrmAbout::TfrmAbout(const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Kelmira"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(14);
    lblText = new QLabel(text);
    lblText->setWordWrap(true);
    lblText->setFixedWidth(400);
    layout->addWidget(lblText);
    btnOk = new QPushButton(QStringLiteral("确定"));
    btnOk->setDefault(true);
    btnOk->setFixedWidth(90);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint());
}

// Placed anew at each show, since the parent may have moved. With the parent's centre at (800,
// 500), a 440 by 200 dialog gets its top left corner at (580, 400). Without a parent the position
// is left to Qt.
void TfrmAbout::showEvent(QShowEvent* event)
{
    // Over the middle of the main window, wherever that stands.
    if (QWidget* owner = parentWidget())
        move(owner->window()->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}
