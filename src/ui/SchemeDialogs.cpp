#include "ui/SchemeDialogs.h"

#include "board/MiniBoard.h"
#include "connector/Recognition.h"
#include "ui/Prompt.h"
#include "ui/SchemeTestView.h"
#include "ui/UiText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

static_assert(TMiniBoard::UnsureCell == UnsureCode, "the mini board shows unsure cells as the reading marks them");

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// How the spy is used, under the scheme's fields.
constexpr const char* SpyHelp = "校准方法：按住左上角的准星，拖到对方程序棋盘左上角的黑车中心，停一下再松开。"
                                "对方棋盘须为红方在下的初始局面。";

// A window's text as the edits take it: at most 254 bytes, never cut inside
// a UTF-8 sequence.
QString ShortTitle(std::string text)
{
    constexpr size_t Limit = 254;
    if (text.size() > Limit) {
        size_t cut = Limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The spy's picture: a sight over a small board cross, drawn here so the
// program needs no picture file for it.
QPixmap SpyPixmap()
{
    QPixmap pixmap(41, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(20.5, 20);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0xff, 0xf4, 0xd6));
    p.drawEllipse(centre, 15, 15);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xb0, 0x20, 0x20), 2));
    p.drawEllipse(centre, 9, 9);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.5));
    p.drawLine(QPointF(centre.x(), 1), QPointF(centre.x(), 14));
    p.drawLine(QPointF(centre.x(), 26), QPointF(centre.x(), 39));
    p.drawLine(QPointF(1, centre.y()), QPointF(14, centre.y()));
    p.drawLine(QPointF(27, centre.y()), QPointF(40, centre.y()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xb0, 0x20, 0x20));
    p.drawEllipse(centre, 2, 2);
    return pixmap;
}

} // namespace

// Spy picture

TSpyPicture::TSpyPicture(QWidget* parent)
    : QLabel(parent)
{
    setFixedSize(41, 40);
    setPixmap(SpyPixmap());
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("按住鼠标左键拖到对方棋盘左上角的黑车上"));
}

void TSpyPicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnPress)
        OnPress();
    else
        QLabel::mousePressEvent(event);
}

// Spy frame

TSpyFrame::TSpyFrame()
    : QWidget(nullptr,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
            | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TSpyFrame::Cover(const TScreenRect& rect)
{
    setGeometry(rect.X, rect.Y, std::max(rect.Width, 1), std::max(rect.Height, 1));
    // Only the frame belongs to the window; the marked window shows through.
    const QRegion outer(0, 0, width(), height());
    const QRegion inner(Thickness, Thickness, width() - 2 * Thickness, height() - 2 * Thickness);
    setMask(width() > 2 * Thickness && height() > 2 * Thickness ? outer.subtracted(inner) : outer);
    show();
    raise();
}

void TSpyFrame::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

// Scheme editor

TfrmEditConfig::TfrmEditConfig(
    TSqliteDatabase& db, IScreen& screen, IPrompt* prompt, const TConnConfig& scheme, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_Db(db)
    , m_Screen(screen)
    , m_Prompt(prompt)
    , m_Scheme(scheme)
    , m_FormerName(scheme.proj_name)
{
    setWindowTitle(UiText(scheme.proj_name.empty() ? 2000 : 2001));

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("方案属性"));

    imgSpy = new TSpyPicture(page);
    imgSpy->move(2, 2);
    imgSpy->OnPress = [this] { SpyPress(); };
    MiniBoard = new TMiniBoard(page);
    MiniBoard->LoadImages();
    MiniBoard->move(69, 2);

    auto* lblName = new QLabel(QStringLiteral("方案名称"), page);
    edtProjName = new QLineEdit(Q(scheme.proj_name), page);
    auto* lblTitle = new QLabel(QStringLiteral("标题关键字"), page);
    edtHwndCaption = new QLineEdit(Q(scheme.title), page);
    for (QLineEdit* edit : {edtProjName, edtHwndCaption})
        edit->setMaxLength(100);
    lblName->setBuddy(edtProjName);
    lblTitle->setBuddy(edtHwndCaption);
    lblName->setGeometry(2, 205, 64, 24);
    edtProjName->setGeometry(69, 205, 180, 24);
    lblTitle->setGeometry(2, 233, 64, 24);
    edtHwndCaption->setGeometry(69, 233, 180, 24);
    lblSpyHelp = new QLabel(QString::fromUtf8(SpyHelp), page);
    lblSpyHelp->setWordWrap(true);
    constexpr int HelpWidth = 247;
    lblSpyHelp->setGeometry(2, 262, HelpWidth, lblSpyHelp->heightForWidth(HelpWidth));
    page->setFixedSize(257, lblSpyHelp->geometry().bottom() + 4);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditConfig::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

TfrmEditConfig::~TfrmEditConfig()
{
    if (m_Dragging)
        releaseMouse();
}

void TfrmEditConfig::SpyPress()
{
    m_LastWindow = 0;
    m_LastCalibration.reset();
    HideFrame();
    m_Dragging = true;
    imgSpy->hide();
    // Every move until the release comes here, wherever the pointer goes.
    if (isVisible())
        grabMouse(Qt::PointingHandCursor);
}

void TfrmEditConfig::SpyMove(QPoint global)
{
    if (!m_Dragging)
        return;
    const TScreenPoint point {global.x(), global.y()};
    const TWindowId window = m_Screen.WindowAt(point);
    // Off every window or back over the editor: no failure left to tell.
    if (!window || frameGeometry().contains(global)) {
        m_LastCalibration.reset();
        return;
    }
    const TWindowId own[] = {internalWinId(), m_Frame.internalWinId()};
    for (TWindowId id : own) {
        if (id && (window == id || m_Screen.TopLevelOf(window) == id)) {
            m_LastCalibration.reset();
            return;
        }
    }

    if (window == m_LastWindow) {
        // Resting in the window: calibrate from the point under the pointer.
        MiniBoard->Codes = {};
        if (const auto rect = m_Screen.WindowRect(window)) {
            TCalibrationReport report;
            if (Calibrate(m_Screen, window, {point.X - rect->X, point.Y - rect->Y}, m_Scheme, report))
                MiniBoard->Codes = report.Codes;
            m_LastCalibration = report;
        } else {
            m_LastCalibration = TCalibrationReport {TCalibrationFault::NoWindow};
        }
        MiniBoard->update();
        return;
    }

    // Another window: mark it, and offer its program's title as the name
    // and the part of it that stays during play as the keyword (a state the
    // title shows now would not find the window once it changes).
    m_LastWindow = window;
    m_LastCalibration.reset();
    HideFrame();
    if (const auto rect = m_Screen.WindowRect(window)) {
        m_Frame.Cover(*rect);
        m_MarkedWindow = window;
    }
    const TWindowId top = m_Screen.TopLevelOf(window);
    const std::string title = top ? m_Screen.WindowText(top) : std::string();
    edtProjName->setText(ShortTitle(title));
    edtHwndCaption->setText(ShortTitle(StableTitle(title)));
}

void TfrmEditConfig::SpyRelease()
{
    if (!m_Dragging)
        return;
    const std::optional<TCalibrationReport> last = m_LastCalibration;
    EndDrag();
    if (last && last->Fault != TCalibrationFault::None && m_Prompt)
        m_Prompt->Error(UiText(txtHint), CalibrationFaultText(*last));
}

void TfrmEditConfig::EndDrag()
{
    if (!m_Dragging)
        return;
    HideFrame();
    m_Dragging = false;
    m_LastCalibration.reset();
    releaseMouse();
    imgSpy->show();
}

QString TfrmEditConfig::CalibrationFaultText(const TCalibrationReport& report)
{
    const char* why = "";
    switch (report.Fault) {
    case TCalibrationFault::None:
        return {};
    case TCalibrationFault::NoWindow:
        why = "准星下的窗口已经不在了。";
        break;
    case TCalibrationFault::NoRoom:
        why = "准星离窗口边缘太近，容不下一个棋盘。请停在对方棋盘左上角的车的中心。";
        break;
    case TCalibrationFault::Unreadable:
        why = "读不到这个窗口的图像。";
        break;
    case TCalibrationFault::NoSecondRook:
        why = "在同一行的右边没有找到另一个车。请停在对方棋盘左上角的车的中心，"
              "对方棋盘须为初始局面。";
        break;
    case TCalibrationFault::NotInitialPosition:
        why = "按这次校准读出的棋盘不是初始局面。请停在对方棋盘左上角的车的中心。";
        break;
    case TCalibrationFault::KindsAlike:
        why = "有的棋子分不清。请停在对方棋盘左上角的车的中心，对方棋盘须为初始局面。";
        break;
    }
    static const char* const names[] = {"空格", "红帅", "红仕", "红相", "红马", "红车", "红炮", "红兵", "黑将", "黑士",
        "黑象", "黑马", "黑车", "黑炮", "黑卒"};
    QString text = QStringLiteral("校准失败：") + QString::fromUtf8(why);
    if (report.PitchX > 0)
        text += QStringLiteral("\n找到格距 %1 × %2 像素，认出 %3 个棋子（应为 32 个）。")
                    .arg(report.PitchX, 0, 'f', 2)
                    .arg(report.PitchY, 0, 'f', 2)
                    .arg(report.PiecesFound);
    for (const auto& [a, b] : report.Clashes)
        text += QStringLiteral("\n%1与%2分不清。").arg(QString::fromUtf8(names[a]), QString::fromUtf8(names[b]));
    if (!report.Misread.empty()) {
        QStringList cells;
        for (size_t k = 0; k < report.Misread.size() && k < 12; ++k)
            cells << QString::fromStdString(CellName(report.Misread[k]));
        if (report.Misread.size() > 12)
            cells << QStringLiteral("…");
        text += QStringLiteral("\n与初始局面不同的格子：%1。").arg(cells.join(QLatin1Char(' ')));
    }
    return text;
}

void TfrmEditConfig::HideFrame()
{
    m_Frame.hide();
    m_MarkedWindow = 0;
}

void TfrmEditConfig::mouseMoveEvent(QMouseEvent* event)
{
    if (m_Dragging)
        SpyMove(event->globalPosition().toPoint());
    else
        QDialog::mouseMoveEvent(event);
}

void TfrmEditConfig::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_Dragging && event->button() == Qt::LeftButton)
        SpyRelease();
    else
        QDialog::mouseReleaseEvent(event);
}

void TfrmEditConfig::done(int result)
{
    EndDrag();
    QDialog::done(result);
}

void TfrmEditConfig::Error(int id)
{
    if (m_Prompt)
        m_Prompt->Error(UiText(txtHint), UiText(id));
}

void TfrmEditConfig::btnOKClick()
{
    const std::string name = edtProjName->text().trimmed().toStdString();
    const std::string title = edtHwndCaption->text().trimmed().toStdString();
    if (name.empty())
        return Error(908);
    if (title.empty())
        return Error(909);
    TConnStore store(m_Db);
    if (name != m_FormerName && store.NameTaken(name))
        return Error(910);
    m_Scheme.proj_name = name;
    m_Scheme.title = title;
    store.Save(m_Scheme, m_FormerName);
    accept();
}

// Scheme manager

TfrmViewConfig::TfrmViewConfig(TSqliteDatabase& db, IScreen& screen, ITimerService& timers, IPrompt* prompt,
    const std::string& current, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_Db(db)
    , m_Screen(screen)
    , m_Prompt(prompt)
{
    setWindowTitle(QStringLiteral("连接方案管理"));

    cxtlConfig = new QTreeWidget(this);
    cxtlConfig->setHeaderLabels({QStringLiteral("方案名称"), QStringLiteral("窗口标题关键字")});
    cxtlConfig->setRootIsDecorated(false);
    cxtlConfig->setUniformRowHeights(true);
    cxtlConfig->setAllColumnsShowFocus(true);
    cxtlConfig->header()->setStretchLastSection(true);
    cxtlConfig->setColumnWidth(0, 120);
    cxtlConfig->setFixedHeight(100);

    TestView = new TSchemeTestView(screen, timers, this);
    TestView->OnEnded = [this] { TestEnded(); };

    btnTest = new QPushButton(QStringLiteral("连接测试(&C)"), this);
    btnEndTest = new QPushButton(QStringLiteral("结束测试(&D)"), this);
    btnAdd = new QPushButton(QStringLiteral("增加(&A)"), this);
    btnDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
    btnEdit = new QPushButton(QStringLiteral("修改(&E)"), this);
    btnQuit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btnEndTest->setEnabled(false);
    connect(btnTest, &QPushButton::clicked, this, &TfrmViewConfig::btnTestClick);
    connect(btnEndTest, &QPushButton::clicked, this, &TfrmViewConfig::btnEndTestClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmViewConfig::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmViewConfig::btnDeleteClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmViewConfig::btnEditClick);
    connect(btnQuit, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton* b : {btnTest, btnEndTest})
        buttons->addWidget(b);
    buttons->addSpacing(10);
    for (QPushButton* b : {btnAdd, btnDelete, btnEdit})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnQuit);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(8);
    lower->addWidget(TestView, 0, Qt::AlignTop);
    lower->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addWidget(cxtlConfig);
    layout->addLayout(lower);
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    for (const TConnConfig& scheme : TConnStore(db).List())
        AddRow(scheme);
    int selected = 0;
    for (size_t row = 0; row < m_Schemes.size(); ++row)
        if (m_Schemes[row].proj_name == current)
            selected = static_cast<int>(row);
    SetCurrentRow(m_Schemes.empty() ? -1 : selected);
    // A test shows one scheme: choosing another row ends it.
    connect(cxtlConfig, &QTreeWidget::currentItemChanged, this, [this] {
        if (TestView->Running())
            TestView->Stop();
    });
}

TfrmViewConfig::~TfrmViewConfig()
{
    TestView->OnEnded = nullptr;
    TestView->Stop();
}

int TfrmViewConfig::CurrentRow() const
{
    QTreeWidgetItem* item = cxtlConfig->currentItem();
    return item ? cxtlConfig->indexOfTopLevelItem(item) : -1;
}

void TfrmViewConfig::SetCurrentRow(int row)
{
    QTreeWidgetItem* item = row >= 0 ? cxtlConfig->topLevelItem(row) : nullptr;
    cxtlConfig->setCurrentItem(item);
    if (item)
        cxtlConfig->scrollToItem(item);
}

bool TfrmViewConfig::Testing() const
{
    return TestView->Running();
}

void TfrmViewConfig::AddRow(const TConnConfig& scheme)
{
    m_Schemes.push_back(scheme);
    cxtlConfig->addTopLevelItem(new QTreeWidgetItem(QStringList {Q(scheme.proj_name), Q(scheme.title)}));
}

void TfrmViewConfig::ShowRow(int row)
{
    QTreeWidgetItem* item = cxtlConfig->topLevelItem(row);
    item->setText(0, Q(m_Schemes[static_cast<size_t>(row)].proj_name));
    item->setText(1, Q(m_Schemes[static_cast<size_t>(row)].title));
}

bool TfrmViewConfig::EditConfig(TConnConfig& scheme, int left, int top)
{
    TfrmEditConfig editor(m_Db, m_Screen, m_Prompt, scheme, this);
    editor.move(left, top);
    const int result = RunEditor ? RunEditor(editor) : editor.exec();
    if (result != QDialog::Accepted)
        return false;
    scheme = editor.Scheme();
    return true;
}

void TfrmViewConfig::btnTestClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const TConnConfig& scheme = m_Schemes[static_cast<size_t>(row)];
    if (!TestView->Start(scheme)) {
        if (m_Prompt)
            m_Prompt->Message(
                UiText(txtHint), UiText(txtNoSchemeWindow).replace(QStringLiteral("%s"), Q(scheme.title)));
        return;
    }
    btnTest->setEnabled(false);
    btnEndTest->setEnabled(true);
}

void TfrmViewConfig::btnEndTestClick()
{
    TestView->Stop();
}

void TfrmViewConfig::TestEnded()
{
    btnTest->setEnabled(true);
    btnEndTest->setEnabled(false);
}

void TfrmViewConfig::btnAddClick()
{
    TConnConfig scheme;
    if (const int row = CurrentRow(); row >= 0) {
        scheme = m_Schemes[static_cast<size_t>(row)];
        scheme.proj_name.clear();
    }
    if (!EditConfig(scheme, x(), y()))
        return;
    AddRow(scheme);
    SetCurrentRow(static_cast<int>(m_Schemes.size()) - 1);
    m_SavedName = scheme.proj_name;
}

void TfrmViewConfig::btnEditClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    TConnConfig scheme = m_Schemes[static_cast<size_t>(row)];
    if (!EditConfig(scheme, x(), y()))
        return;
    m_Schemes[static_cast<size_t>(row)] = scheme;
    ShowRow(row);
    SetCurrentRow(row);
    m_SavedName = scheme.proj_name;
}

void TfrmViewConfig::btnDeleteClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const std::string name = m_Schemes[static_cast<size_t>(row)].proj_name;
    if (!m_Prompt || !m_Prompt->Question(UiText(txtHint), UiText(907).replace(QStringLiteral("%s"), Q(name))))
        return;
    TConnStore(m_Db).Delete(name);
    delete cxtlConfig->takeTopLevelItem(row);
    m_Schemes.erase(m_Schemes.begin() + row);
    if (name == m_SavedName)
        m_SavedName.clear();
}
