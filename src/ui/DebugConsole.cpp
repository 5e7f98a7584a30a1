#include "ui/DebugConsole.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Places the controls of the panel below the text: two rows of check boxes in
// three columns, the button above the right-hand one. With common fonts they sit
// as designed (columns at 11, 178 and 338, rows at 31 and 50, the panel 70 pixels
// high); a wider or taller font moves columns right and rows down rather than
// cutting a text.
void PlaceControls(QWidget* panel, QPushButton* button, const std::array<QCheckBox*, 6>& boxes)
{
    const int designedLefts[3] = {11, 178, 338};
    const int designedWidths[6] = {49, 113, 65, 129, 113, 87};
    int widths[6];
    for (int i = 0; i < 6; ++i)
        widths[i] = std::max(designedWidths[i], boxes[i]->sizeHint().width());
    int lefts[3];
    for (int c = 0; c < 3; ++c) {
        lefts[c] = designedLefts[c];
        if (c > 0)
            lefts[c] = std::max(lefts[c], lefts[c - 1] + std::max(widths[c - 1], widths[c + 2]) + 8);
    }
    const QSize buttonHint = button->sizeHint();
    const int buttonHeight = std::max(25, buttonHint.height());
    button->setGeometry(lefts[2] + 12, 5, std::max(75, buttonHint.width()), buttonHeight);
    // A box needs its indicator and one line of text; the margins for the focus
    // frame that it asks for besides may be given up to keep the rows close.
    const QCheckBox* box = boxes[0];
    const int need = std::max(
        {17, box->fontMetrics().height(), box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box)});
    const int pitch = std::max(19, need);
    const int top = std::max(31, 5 + buttonHeight + 1);
    for (int i = 0; i < 6; ++i) {
        const int height = std::clamp(boxes[i]->sizeHint().height(), need, pitch);
        boxes[i]->setGeometry(lefts[i % 3], top + i / 3 * pitch, widths[i], height);
    }
    panel->setFixedHeight(std::max(70, top + 2 * pitch + 1));
}

QCheckBox* NewBox(QWidget* panel, const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, panel);
    box->setChecked(checked);
    return box;
}

bool IsInfo(std::string_view line)
{
    return line.starts_with("info ");
}

} // namespace

TDebugConsole::TDebugConsole(QWidget* parent)
    : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Debug Window"));
    resize(600, 300);

    memDebug = new QPlainTextEdit;
    memDebug->setReadOnly(true);
    memDebug->setLineWrapMode(QPlainTextEdit::NoWrap);
    memDebug->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memDebug->setMaximumBlockCount(MaxLines);
    QPalette colours = memDebug->palette();
    colours.setColor(QPalette::Base, QColor(181, 223, 214));
    colours.setColor(QPalette::Text, Qt::black);
    memDebug->setPalette(colours);
    // The popup menu holds "&Clear" alone, in place of the editor's own.
    auto* clear = new QAction(QStringLiteral("&Clear"), memDebug);
    connect(clear, &QAction::triggered, memDebug, &QPlainTextEdit::clear);
    memDebug->addAction(clear);
    memDebug->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* panel = new QWidget;
    btnScore = new QPushButton(QStringLiteral("&Score"), panel);
    cbShow = NewBox(panel, QStringLiteral("Show"), false);
    cbShowDebugInfo = NewBox(panel, QStringLiteral("Show debug info"), true);
    cbNoInfo = NewBox(panel, QStringLiteral("No info"), false);
    cbOnlyPv = NewBox(panel, QStringLiteral("Only info with pv"), false);
    cbWordWrap = NewBox(panel, QStringLiteral("WordWrap"), false);
    cbAutoScroll = NewBox(panel, QStringLiteral("AutoScroll"), true);
    PlaceControls(panel, btnScore, {cbShow, cbShowDebugInfo, cbNoInfo, cbOnlyPv, cbWordWrap, cbAutoScroll});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(memDebug, 1);
    layout->addWidget(panel);

    connect(cbWordWrap, &QCheckBox::toggled, memDebug,
        [this](bool on) { memDebug->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); });
    connect(btnScore, &QPushButton::clicked, this, &TDebugConsole::ScoreAsked);
}

void TDebugConsole::AppendEngineOutput(const std::vector<std::string>& lines)
{
    if (!cbShow->isChecked())
        return;
    const bool noInfo = cbNoInfo->isChecked();
    const bool onlyPv = cbOnlyPv->isChecked();
    std::string joined;
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 1;
    joined.reserve(size);
    size_t kept = 0;
    for (const std::string& line : lines) {
        if (IsInfo(line) && (noInfo || (onlyPv && line.find(" pv ") == std::string::npos)))
            continue;
        if (kept++ > 0)
            joined += '\n';
        joined += line;
    }
    if (kept == 0)
        return;
    AppendText(QString::fromStdString(joined));
}

void TDebugConsole::AppendDebugLine(const QString& text)
{
    if (cbShow->isChecked() && cbShowDebugInfo->isChecked())
        AppendText(text);
}

void TDebugConsole::ShowConsole()
{
    if (isVisible())
        return;
    show();
    raise();
}

void TDebugConsole::AppendText(const QString& text)
{
    // The editor follows the end by itself when it was there; without
    // "AutoScroll" the view stays where the reader left it.
    QScrollBar* bar = memDebug->verticalScrollBar();
    const int was = bar->value();
    memDebug->appendPlainText(text);
    bar->setValue(cbAutoScroll->isChecked() ? bar->maximum() : was);
}
