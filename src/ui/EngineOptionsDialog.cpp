/*
 * Builds a form from the options an engine announces, one row for each that the front end does not
 * manage itself, and gives the settings back as name and value text. Each row first shows its
 * default and remembers how its widget reads it; the current values are laid over that, and
 * Values() later returns the rows that differ. Push buttons carry no value and are gathered by
 * name in m_Pressed instead. accept() checks the rows, marks the bad ones and closes the dialog
 * when there are none, while an edit of a marked row takes its mark away.
 */
#include "ui/EngineOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>

namespace {

// The view need not end in a zero byte, so its length is passed along.
QString Text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string Std(const QString& s)
{
    return s.toUtf8().toStdString();
}

// The whole text has to be one number. from_chars takes a minus sign but no plus, hence the plus
// is removed first: "+16" gives 16. "16MB" stops early, a number too large for long long reports
// an error and empty text has no digits, so these give nullopt.
std::optional<long long> Number(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A range whose minimum lies above its maximum cannot be put into a spin box; AddRow() gives such
// an option a plain text field.
bool SpinInSpinBox(const TEngineOptionSpec& spec)
{
    return spec.Type == TEngineOptionSpec::Spin && spec.Min <= spec.Max;
}

// Setting bit 0x20 turns ASCII capitals into small letters, so "TRUE" and "True" match. The length
// is tested first because std::equal reads as many characters of "true" as value has.
bool TrueWord(std::string_view value)
{
    return value.size() == 4
        && std::equal(value.begin(), value.end(), "true", [](char a, char b) { return (a | 0x20) == b; });
}

// The marked look of a field with a bad value.
const char* const kMarkedStyle = "QLineEdit { border: 1px solid #d0342c; background: #fff3f2; }";

} // namespace

TEngineOptionsDialog::TEngineOptionsDialog(
    const QString& engineName, std::vector<TEngineOptionSpec> specs, const TValues& current, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("引擎参数 - ") + engineName);
    auto* layout = new QVBoxLayout(this);

    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    m_Rows.reserve(specs.size());
    // specs is the dialog's own copy, so each entry can be moved into its row; the name is tested
    // before the move.
    for (TEngineOptionSpec& spec : specs)
        if (!ManagedByFrontEnd(spec.Name))
            AddRow(form, std::move(spec));
    if (m_Rows.empty()) {
        auto* none = new QLabel(QStringLiteral("此引擎没有可设置的参数。"));
        none->setAlignment(Qt::AlignCenter);
        form->addRow(none);
    }
    // Spin boxes and lists share one width, so that they line up.
    int width = 0;
    // Text fields grow with the form and check boxes need no width, so both are left out. Push
    // buttons do pass this test and get the shared width too.
    for (const TRow& row : m_Rows)
        if (!row.Text && row.Spec.Type != TEngineOptionSpec::Check)
            width = std::max(width, row.Field->sizeHint().width());
    for (const TRow& row : m_Rows)
        if (!row.Text && row.Spec.Type != TEngineOptionSpec::Check)
            row.Field->setMinimumWidth(std::max(width, 140));

    Scroll = new QScrollArea;
    Scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the page. The form is filled before this point, so the
    // page's size hint used further down covers all rows.
    Scroll->setWidget(page);
    layout->addWidget(Scroll, 1);

    lblReason = new QLabel;
    lblReason->setWordWrap(true);
    lblReason->setStyleSheet(QStringLiteral("color: #c0392b"));
    lblReason->hide();
    layout->addWidget(lblReason);

    Buttons = new QDialogButtonBox;
    btnDefaults = Buttons->addButton(QStringLiteral("恢复默认"), QDialogButtonBox::ResetRole);
    btnOk = Buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    btnCancel = Buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btnDefaults->setAutoDefault(false);
    btnOk->setDefault(true);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &TEngineOptionsDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TEngineOptionsDialog::reject);
    connect(btnDefaults, &QPushButton::clicked, this, &TEngineOptionsDialog::RestoreDefaults);

    // Held in a member so that Choose() does not depend on these two dialogs. An empty answer
    // means nothing was chosen.
    ChoosePath = [this](bool directory, const QString& start) {
        return directory ? QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件夹"), start)
                         : QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"), start);
    };

    // The default is read back from the widget because it may come out differently: "+16" in a
    // spin box reads "16", "TRUE" in a check box reads "true". Compared with the announced text,
    // an untouched row would look changed.
    for (TRow& row : m_Rows) {
        Show(row, row.Spec.Default);
        row.DefaultShown = ValueOf(row);
    }
    // Has to follow the loop above, or the current values would be recorded as defaults. A name
    // without a row, or a value that does not fit, is passed over and the row keeps its default.
    for (const auto& [name, value] : current)
        SetValue(name, value);

    // About 600 wide, and as high as the form up to 500; longer lists scroll.
    const int chrome = sizeHint().height() - Scroll->sizeHint().height();
    const int list = page->sizeHint().height() + 2 * Scroll->frameWidth();
    resize(std::max(600, page->sizeHint().width() + 2 * Scroll->frameWidth() + 24), std::min(500, chrome + list));
}

// The form leaves these options out, so they are missing from Values() as well. A caller that
// replaces an entry's options has to carry them over itself, as
// TEngineListDialog::btnOptionsClick() does.
bool TEngineOptionsDialog::ManagedByFrontEnd(std::string_view name)
{
    static const char* const kManaged[]
        = {"Ponder", "MultiPV", "UCI_Variant", "Protocol", "UCI_AnalyseMode", "UCI_Chess960"};
    return std::any_of(
        std::begin(kManaged), std::end(kManaged), [&](const char* managed) { return SameOptionName(name, managed); });
}

void TEngineOptionsDialog::AddRow(QFormLayout* form, TEngineOptionSpec spec)
{
    // The signal handlers keep this index and not the row's address: m_Rows may move its rows as
    // it grows, while a row's index stays the same because rows are added at the end.
    const size_t index = m_Rows.size();
    TRow& row = m_Rows.emplace_back();
    row.Spec = std::move(spec);
    const TEngineOptionSpec& s = row.Spec;
    QWidget* shown = nullptr; // what the form holds: the field, or the field in a row of its own
    switch (s.Type) {
    case TEngineOptionSpec::Spin:
        if (SpinInSpinBox(s)) {
            auto* box = new QSpinBox;
            // The announced limits are long long, a spin box holds int. A maximum of 5000000000
            // becomes 2147483647 here, and Fits() later goes by the box's own range.
            box->setRange(static_cast<int>(std::clamp<long long>(s.Min, INT_MIN, INT_MAX)),
                static_cast<int>(std::clamp<long long>(s.Max, INT_MIN, INT_MAX)));
            box->setAccelerated(true);
            row.Field = box;
            // A limit at the very end of the long long range is treated as none, so the range is
            // shown when both sides have a real one. The label gives the announced limits, not the
            // ones cut to int.
            const bool bounded = s.Min != LLONG_MIN && s.Max != LLONG_MAX;
            if (bounded) {
                auto* holder = new QWidget;
                auto* line = new QHBoxLayout(holder);
                line->setContentsMargins(0, 0, 0, 0);
                line->addWidget(box);
                auto* range = new QLabel(QStringLiteral("(%1 – %2)").arg(s.Min).arg(s.Max));
                range->setEnabled(false);
                line->addWidget(range);
                line->addStretch(1);
                shown = holder;
            }
        } else {
            row.Text = new QLineEdit;
            row.Field = row.Text;
        }
        break;
    case TEngineOptionSpec::Check:
        row.Field = new QCheckBox;
        break;
    case TEngineOptionSpec::Combo: {
        auto* box = new QComboBox;
        for (const std::string& choice : s.Vars)
            box->addItem(Text(choice));
        // A default missing from the choices is put on top, so that it can be shown and chosen
        // again. The comparison ignores case: "normal" is found as "Normal" and not added twice.
        if (!s.Default.empty() && box->findText(Text(s.Default), Qt::MatchFixedString) < 0)
            box->insertItem(0, Text(s.Default));
        row.Field = box;
        break;
    }
    case TEngineOptionSpec::String:
        row.Text = new QLineEdit;
        row.Field = row.Text;
        break;
    case TEngineOptionSpec::File:
    case TEngineOptionSpec::Path: {
        row.Text = new QLineEdit;
        row.Field = row.Text;
        row.Chooser = new QPushButton(QStringLiteral("…"));
        row.Chooser->setAutoDefault(false);
        row.Chooser->setToolTip(
            s.Type == TEngineOptionSpec::File ? QStringLiteral("选择文件") : QStringLiteral("选择文件夹"));
        row.Chooser->setFixedWidth(row.Chooser->fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3 + 12);
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(row.Text, 1);
        line->addWidget(row.Chooser);
        shown = holder;
        connect(row.Chooser, &QPushButton::clicked, this, [this, index] { Choose(m_Rows[index]); });
        break;
    }
    case TEngineOptionSpec::Button: {
        auto* button = new QPushButton(QStringLiteral("执行"));
        // Pressing it sends nothing yet. The button stays down, and its name waits in m_Pressed
        // until a second press takes it out.
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setToolTip(QStringLiteral("按下后在“确定”时发给引擎；再按一次取消"));
        row.Field = button;
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(button);
        line->addStretch(1);
        shown = holder;
        // The handler needs a copy of its own, since s refers into m_Rows, whose rows may move.
        const std::string name = s.Name;
        connect(button, &QPushButton::toggled, this, [this, name](bool on) { ButtonToggled(name, on); });
        break;
    }
    }
    // textEdited is sent for the user's typing and not for setText(), so the code that fills a
    // field itself also calls Mark() itself.
    if (row.Text)
        connect(row.Text, &QLineEdit::textEdited, this, [this, index] { Mark(m_Rows[index], false); });

    auto* label = new QLabel(Text(s.Name));
    if (s.Type != TEngineOptionSpec::Button)
        label->setToolTip(QStringLiteral("默认值: ") + (s.Default.empty() ? QStringLiteral("(空)") : Text(s.Default)));
    label->setBuddy(row.Field);
    // shown is null for a field that stands alone; it then goes into the form directly.
    form->addRow(label, shown ? shown : row.Field);
}

TEngineOptionsDialog::TRow* TEngineOptionsDialog::Row(std::string_view name)
{
    for (TRow& row : m_Rows)
        if (SameOptionName(row.Spec.Name, name))
            return &row;
    return nullptr;
}

// Shares the search of the other overload. Casting const away does no harm because that search
// changes nothing, and the result is const again.
const TEngineOptionsDialog::TRow* TEngineOptionsDialog::Row(std::string_view name) const
{
    return const_cast<TEngineOptionsDialog*>(this)->Row(name);
}

// The text field is asked first: it serves strings, files, paths and the spin options without a
// usable range. A push button matches none of the cases and gives empty text.
std::string TEngineOptionsDialog::ValueOf(const TRow& row) const
{
    if (row.Text)
        return Std(row.Text->text());
    if (auto* box = qobject_cast<const QSpinBox*>(row.Field))
        return std::to_string(box->value());
    if (auto* box = qobject_cast<const QCheckBox*>(row.Field))
        return box->isChecked() ? "true" : "false";
    if (auto* box = qobject_cast<const QComboBox*>(row.Field))
        return Std(box->currentText());
    return {};
}

// Takes any value and shows the nearest the widget can do, as an announced default may be odd. In
// a box from 1 to 1024, "abc" counts as 0 and shows 1, and "4096" shows 1024. A list keeps its
// choice when the value is unknown. Fits() is the strict test for values from outside.
void TEngineOptionsDialog::Show(TRow& row, std::string_view value)
{
    if (row.Text) {
        row.Text->setText(Text(value));
    } else if (auto* box = qobject_cast<QSpinBox*>(row.Field)) {
        const long long number = Number(value).value_or(0);
        box->setValue(static_cast<int>(std::clamp<long long>(number, box->minimum(), box->maximum())));
    } else if (auto* box = qobject_cast<QCheckBox*>(row.Field)) {
        box->setChecked(TrueWord(value));
    } else if (auto* box = qobject_cast<QComboBox*>(row.Field)) {
        const int at = box->findText(Text(value), Qt::MatchFixedString);
        if (at >= 0)
            box->setCurrentIndex(at);
    }
}

bool TEngineOptionsDialog::Fits(const TRow& row, std::string_view value) const
{
    if (row.Spec.Type == TEngineOptionSpec::Button || !ValidOptionValue(row.Spec, value))
        return false;
    if (auto* box = qobject_cast<const QSpinBox*>(row.Field)) {
        // Read without a test, so this relies on ValidOptionValue() having turned away text that
        // Number() cannot read.
        const long long number = *Number(value);
        // The box can be narrower than the announced range, which was cut to int. Without this
        // test Show() would quietly change the value.
        return number >= box->minimum() && number <= box->maximum();
    }
    if (auto* box = qobject_cast<const QComboBox*>(row.Field))
        return box->findText(Text(value), Qt::MatchFixedString) >= 0;
    return true;
}

// Returns false, with the row unchanged, for an unknown name, a push button or a value that does
// not fit. Mark() is needed because filling the field from code sends no textEdited.
bool TEngineOptionsDialog::SetValue(std::string_view name, std::string_view value)
{
    TRow* row = Row(name);
    if (!row || !Fits(*row, value))
        return false;
    Show(*row, value);
    Mark(*row, false);
    return true;
}

void TEngineOptionsDialog::RestoreDefaults()
{
    for (TRow& row : m_Rows) {
        // Releasing a pressed button sends toggled, and ButtonToggled() takes its name out of
        // m_Pressed.
        if (auto* button = qobject_cast<QPushButton*>(row.Field))
            button->setChecked(false);
        else
            Show(row, row.DefaultShown);
        Mark(row, false);
    }
    m_Pressed.clear();
}

TEngineOptionsDialog::TValues TEngineOptionsDialog::Values() const
{
    TValues values;
    for (const TRow& row : m_Rows)
        if (row.Spec.Type != TEngineOptionSpec::Button) {
            std::string value = ValueOf(row);
            // With a default of 16, a row showing 16 is left out and one showing 64 is returned.
            // Setting an option back to its default therefore drops it from the result.
            if (value != row.DefaultShown)
                values.emplace_back(row.Spec.Name, std::move(value));
        }
    return values;
}

// Unlike Values(), this includes the rows that show their default.
TEngineOptionsDialog::TValues TEngineOptionsDialog::AllValues() const
{
    TValues values;
    for (const TRow& row : m_Rows)
        if (row.Spec.Type != TEngineOptionSpec::Button)
            values.emplace_back(row.Spec.Name, ValueOf(row));
    return values;
}

QWidget* TEngineOptionsDialog::Field(std::string_view name) const
{
    const TRow* row = Row(name);
    return row ? row->Field : nullptr;
}

// Null for an unknown name; among the rows, File and Path are the types given a chooser.
QPushButton* TEngineOptionsDialog::ChooserButton(std::string_view name) const
{
    const TRow* row = Row(name);
    return row ? row->Chooser : nullptr;
}

bool TEngineOptionsDialog::Marked(std::string_view name) const
{
    const TRow* row = Row(name);
    return row && row->Marked;
}

void TEngineOptionsDialog::Mark(TRow& row, bool bad)
{
    if (row.Marked == bad)
        return;
    // Set before the search below, which would otherwise still find this row marked. The reasons
    // disappear with the last mark, so correcting one of two bad fields leaves the text standing.
    row.Marked = bad;
    row.Field->setStyleSheet(bad ? QString::fromLatin1(kMarkedStyle) : QString());
    if (!bad && std::none_of(m_Rows.begin(), m_Rows.end(), [](const TRow& r) { return r.Marked; })) {
        lblReason->clear();
        lblReason->hide();
    }
}

// The type decides between folder and file, and the present text is where the choice starts. An
// empty answer keeps the text.
void TEngineOptionsDialog::Choose(TRow& row)
{
    const QString chosen = ChoosePath(row.Spec.Type == TEngineOptionSpec::Path, row.Text->text());
    if (chosen.isEmpty())
        return;
    row.Text->setText(chosen);
    Mark(row, false);
}

// Names are kept in the order of pressing, each once. A button released and pressed again moves to
// the end.
void TEngineOptionsDialog::ButtonToggled(const std::string& name, bool pressed)
{
    const auto at = std::find(m_Pressed.begin(), m_Pressed.end(), name);
    if (pressed && at == m_Pressed.end())
        m_Pressed.push_back(name);
    else if (!pressed && at != m_Pressed.end())
        m_Pressed.erase(at);
}

void TEngineOptionsDialog::accept()
{
    QStringList reasons;
    TRow* first = nullptr;
    // Goes through all rows without stopping at the first bad one, so that the user sees every
    // mark and reason at once.
    for (TRow& row : m_Rows) {
        std::string why;
        const bool good = ValidOptionValue(row.Spec, ValueOf(row), &why);
        Mark(row, !good);
        if (!good) {
            reasons << Text(why);
            if (!first)
                first = &row;
        }
    }
    if (first) {
        // Comes after the loop, because Mark() clears the label when it takes away the last old
        // mark.
        lblReason->setText(reasons.join(QLatin1Char('\n')));
        lblReason->show();
        // The first bad field may be scrolled out of sight, so it is brought into view before it
        // gets the focus.
        Scroll->ensureWidgetVisible(first->Field);
        first->Field->setFocus();
        return;
    }
    QDialog::accept();
}
