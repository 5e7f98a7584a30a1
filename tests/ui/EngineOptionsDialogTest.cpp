// "引擎参数": the field each kind of option gets, values in and out, refused
// values, the file and folder choosers, "恢复默认", buttons pressed once, and
// the options the front end keeps to itself.
#include "ui/EngineOptionsDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using TValues = TEngineOptionsDialog::TValues;

// One option of every kind, plus a spin whose bounds are the wrong way round.
const std::vector<std::string>& EveryKind()
{
    // The order matters: values are compared as lists, so Defaults and the expected lists below
    // follow it. Odd has a minimum of 10 above its maximum of 3, and Debug Log File ends in a
    // blank after "default", which stands for an empty default.
    static const std::vector<std::string> lines = {
        "option name Hash type spin default 16 min 1 max 4096",
        "option name Odd type spin default 5 min 10 max 3",
        "option name Own Book type check default true",
        "option name Style type combo default Solid var Solid var Normal var Wild Card",
        "option name Engine Label type string default <empty>",
        "option name Debug Log File type string default ",
        "option name SyzygyPath type string default /tb",
        "option name Clear Hash type button",
        "option name Reset Stats type button",
    };
    return lines;
}

std::vector<TEngineOptionSpec> Specs(const std::vector<std::string>& lines = EveryKind())
{
    return ReadOptionSpecs(lines);
}

// Makes a fresh dialog for each call, so no state passes between tests. The spec list is a
// temporary that ends with the return statement, so the tests count on the dialog not needing it
// afterwards.
std::unique_ptr<TEngineOptionsDialog> Dialog(
    const TValues& current = {}, const std::vector<std::string>& lines = EveryKind())
{
    return std::make_unique<TEngineOptionsDialog>(QStringLiteral("Test Engine"), Specs(lines), current);
}

// The defaults as announced, for every option but the buttons.
TValues Defaults(const std::vector<std::string>& lines = EveryKind())
{
    TValues values;
    // Keeps the announced order and spelling, because the result is compared with AllValues by ==,
    // which is sensitive to both.
    for (const TEngineOptionSpec& spec : Specs(lines))
        if (spec.Type != TEngineOptionSpec::Button)
            values.emplace_back(spec.Name, spec.Default);
    return values;
}

// Takes the first entry whose name matches exactly, letter case included. An option that is absent
// gives nullopt, which stays distinct from one that is present with an empty value.
std::optional<std::string> ValueIn(const TValues& values, const std::string& name)
{
    for (const auto& [n, v] : values)
        if (n == name)
            return v;
    return std::nullopt;
}

// Every label text the dialog shows.
QStringList LabelTexts(const QWidget& dialog)
{
    QStringList texts;
    // findChildren searches the whole tree, so labels inside the scroll area are found as well as
    // those directly on the dialog.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

TEST(EngineOptionsDialog, EveryKindGetsItsField)
{
    auto d = Dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("引擎参数 - Test Engine"));
    struct TCase {
        const char* Name;
        const char* Field;
        bool Chooser;
    };
    // Odd gets a text field because a spin box given the range 10 to 3 would be held at 10 and
    // could not show the default 5. Of the three string options, only the log file and the path
    // get a chooser; Engine Label is plain text.
    const TCase cases[] = {
        {"Hash", "QSpinBox", false},
        {"Odd", "QLineEdit", false},
        {"Own Book", "QCheckBox", false},
        {"Style", "QComboBox", false},
        {"Engine Label", "QLineEdit", false},
        {"Debug Log File", "QLineEdit", true},
        {"SyzygyPath", "QLineEdit", true},
        {"Clear Hash", "QPushButton", false},
    };
    for (const TCase& c : cases) {
        QWidget* field = d->Field(c.Name);
        ASSERT_NE(field, nullptr) << c.Name;
        // Compares the exact class name, so a subclass with its own meta-object would fail here
        // even though qobject_cast would accept it.
        EXPECT_STREQ(field->metaObject()->className(), c.Field) << c.Name;
        EXPECT_EQ(d->ChooserButton(c.Name) != nullptr, c.Chooser) << c.Name;
        EXPECT_TRUE(d->Scroll->widget()->isAncestorOf(field)) << c.Name;
        EXPECT_TRUE(LabelTexts(*d).contains(QString::fromUtf8(c.Name))) << c.Name;
    }
    auto* hash = qobject_cast<QSpinBox*>(d->Field("Hash"));
    // The list is kept in a named variable because FindOption returns a pointer that must not
    // outlive it.
    const std::vector<TEngineOptionSpec> specs = Specs();
    const TEngineOptionSpec* spec = FindOption(specs, "Hash");
    EXPECT_EQ(hash->minimum(), spec->Min);
    EXPECT_EQ(hash->maximum(), spec->Max);
    auto* style = qobject_cast<QComboBox*>(d->Field("Style"));
    QStringList choices;
    for (int i = 0; i < style->count(); ++i)
        choices << style->itemText(i);
    // "Wild Card" checks that a choice containing a blank stays one item instead of being split in
    // two.
    EXPECT_EQ(choices, (QStringList {"Solid", "Normal", "Wild Card"}));
    EXPECT_EQ(d->btnOk->text(), QStringLiteral("确定"));
    EXPECT_EQ(d->btnCancel->text(), QStringLiteral("取消"));
    EXPECT_EQ(d->btnDefaults->text(), QStringLiteral("恢复默认"));
    EXPECT_EQ(d->Field("No Such Option"), nullptr);
}

TEST(EngineOptionsDialog, ShowsTheDefaultsAndTheGivenValues)
{
    EXPECT_EQ(Dialog()->AllValues(), Defaults());
    EXPECT_TRUE(Dialog()->Values().empty());

    // Names in either form and any letter case; a value the option does not
    // take, and an option not announced, are passed over.
    const TValues current = {
        {"hash", "64"},
        {"Own_Book", "false"},
        {"style", "wild card"},
        {"Debug_Log_File", "/tmp/engine log.txt"},
        {"Odd", "not a number"},
        {"SyzygyPath", "/a\n/b"},
        {"Nonexistent", "1"},
        {"Clear Hash", "true"},
    };
    // Four of the eight given values survive. They come back with the announced spelling and
    // order, so "Own_Book" returns as "Own Book" and "wild card" as "Wild Card". Odd, SyzygyPath
    // and the two last entries leave no trace.
    auto d = Dialog(current);
    const TValues expected
        = {{"Hash", "64"}, {"Own Book", "false"}, {"Style", "Wild Card"}, {"Debug Log File", "/tmp/engine log.txt"}};
    EXPECT_EQ(d->Values(), expected);
    // Builds the full list by laying the four accepted values over the defaults: Hash becomes 64,
    // while Odd stays at 5 and SyzygyPath at /tb.
    TValues all = Defaults();
    for (auto& [name, value] : all)
        if (std::optional<std::string> changed = ValueIn(expected, name))
            value = *changed;
    EXPECT_EQ(d->AllValues(), all);
    EXPECT_EQ(qobject_cast<QSpinBox*>(d->Field("Hash"))->value(), 64);
    EXPECT_FALSE(qobject_cast<QCheckBox*>(d->Field("Own Book"))->isChecked());
    // "Clear Hash" was given as "true" above, yet a stored value must not count as a press.
    EXPECT_TRUE(d->PressedButtons().empty());
}

TEST(EngineOptionsDialog, ValuesRoundTrip)
{
    // Each value differs from its default and the list follows the announced order, so Values must
    // return it unchanged. Hash sits on its upper bound, -7 shows that Odd is not held to its
    // reversed bounds, and the empty SyzygyPath must be kept because its default is /tb.
    const TValues set = {
        {"Hash", "4096"},
        {"Odd", "-7"},
        {"Own Book", "false"},
        {"Style", "Normal"},
        {"Engine Label", "Kelmira 测试 1"},
        {"Debug Log File", "/tmp/x y/log.txt"},
        {"SyzygyPath", ""},
    };
    auto d = Dialog();
    for (const auto& [name, value] : set)
        EXPECT_TRUE(d->SetValue(name, value)) << name;
    EXPECT_EQ(d->Values(), set);
    // What one dialog returns, the next one shows.
    auto again = Dialog(d->Values());
    EXPECT_EQ(again->Values(), set);
    EXPECT_EQ(again->AllValues(), d->AllValues());
}

TEST(EngineOptionsDialog, ValuesLeaveOutWhatEqualsTheDefault)
{
    auto d = Dialog();
    const TValues defaults = Defaults();
    EXPECT_TRUE(d->SetValue("Hash", "32"));
    EXPECT_EQ(d->Values(), (TValues {{"Hash", "32"}}));
    // Back to the default, in another spelling of the same value.
    EXPECT_TRUE(d->SetValue("Hash", std::string("+").append(*ValueIn(defaults, "Hash"))));
    EXPECT_TRUE(d->SetValue("Style", QString::fromStdString(*ValueIn(defaults, "Style")).toUpper().toStdString()));
    EXPECT_TRUE(d->SetValue("Own Book", "TRUE"));
    EXPECT_TRUE(d->Values().empty());
    // The defaults come back in their announced spelling, not as "+16", "SOLID" or "TRUE".
    EXPECT_EQ(d->AllValues(), defaults);
}

TEST(EngineOptionsDialog, RefusesValuesTheOptionDoesNotTake)
{
    // 0 and 4097 lie one step outside the range 1 to 4096. Odd still wants a whole number although
    // it has a text field, text may hold no line break of either kind, and a button takes no
    // value, not even an empty one.
    const TValues refused = {
        {"Hash", "0"},
        {"Hash", "4097"},
        {"Hash", "sixteen"},
        {"Hash", ""},
        {"Odd", "1.5"},
        {"Own Book", "yes"},
        {"Style", "Reckless"},
        {"Engine Label", "two\nlines"},
        {"Debug Log File", "a\rb"},
        {"SyzygyPath", "/tb\n"},
        {"Clear Hash", ""},
        {"Nonexistent", "1"},
    };
    // Starts from values other than the defaults, so a refusal that reset the field would be
    // noticed: Hash would fall from 128 to 16.
    auto d = Dialog({{"Hash", "128"}, {"Engine Label", "kept"}});
    const TValues before = d->AllValues();
    for (const auto& [name, value] : refused) {
        EXPECT_FALSE(d->SetValue(name, value)) << name << " = " << value;
        // Compared after each attempt, so a failure names the very value that changed something.
        EXPECT_EQ(d->AllValues(), before) << name << " = " << value;
    }
    EXPECT_TRUE(d->PressedButtons().empty());
}

TEST(EngineOptionsDialog, AcceptKeepsTheDialogOpenOnABadValue)
{
    struct TCase {
        const char* Name;
        const char* Bad;
        const char* Good;
    };
    const TCase cases[] = {
        {"Engine Label", "two\nlines", "one line"},
        {"Debug Log File", "/tmp/a\r\nb", "/tmp/a b"},
        {"Odd", "12x", "12"},
    };
    for (const TCase& c : cases) {
        auto d = Dialog();
        // The dialog must be shown first, because isVisible is what tells below whether OK closed
        // it.
        d->show();
        auto* edit = qobject_cast<QLineEdit*>(d->Field(c.Name));
        ASSERT_NE(edit, nullptr) << c.Name;
        // Writes straight into the field, since SetValue would refuse this text and the bad value
        // would never reach the OK button.
        edit->setText(QString::fromUtf8(c.Bad));
        d->btnOk->click();
        EXPECT_TRUE(d->isVisible()) << c.Name;
        EXPECT_NE(d->result(), QDialog::Accepted) << c.Name;
        EXPECT_TRUE(d->Marked(c.Name)) << c.Name;
        // The expected wording is taken from ValidOptionValue itself, so the message can be
        // reworded without touching this test.
        std::string why;
        const std::vector<TEngineOptionSpec> specs = Specs();
        EXPECT_FALSE(ValidOptionValue(*FindOption(specs, c.Name), c.Bad, &why));
        EXPECT_EQ(d->lblReason->text(), QString::fromStdString(why)) << c.Name;
        EXPECT_FALSE(d->lblReason->isHidden()) << c.Name;
        // Only the bad field is marked.
        for (const auto& [name, value] : Defaults()) {
            if (name != c.Name) {
                EXPECT_FALSE(d->Marked(name)) << c.Name << " / " << name;
            }
        }

        // Typing takes the mark away; a good value closes the dialog.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(c.Good));
        EXPECT_FALSE(d->Marked(c.Name)) << c.Name;
        EXPECT_TRUE(d->lblReason->isHidden()) << c.Name;
        d->btnOk->click();
        EXPECT_FALSE(d->isVisible()) << c.Name;
        EXPECT_EQ(d->result(), QDialog::Accepted) << c.Name;
        // The accepted value is the only one reported, as the other fields still hold their
        // defaults. For Odd, "12" passes even though it is above the announced maximum of 3.
        EXPECT_EQ(d->Values(), (TValues {{c.Name, c.Good}})) << c.Name;
    }
}

TEST(EngineOptionsDialog, EveryBadValueIsNamed)
{
    auto d = Dialog();
    d->show();
    qobject_cast<QLineEdit*>(d->Field("Engine Label"))->setText("a\nb");
    qobject_cast<QLineEdit*>(d->Field("SyzygyPath"))->setText("c\nd");
    d->btnOk->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->Marked("Engine Label"));
    EXPECT_TRUE(d->Marked("SyzygyPath"));
    // One line per bad field, so two bad fields split into two parts. This also means that a
    // reason may not contain a line break of its own.
    EXPECT_EQ(d->lblReason->text().split('\n').size(), 2);
    // Cancel closes the dialog although both bad texts are still in their fields; only OK depends
    // on the values being good.
    d->btnCancel->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
}

TEST(EngineOptionsDialog, ChoosersAskForAFileOrAFolder)
{
    struct TCase {
        const char* Name;
        bool Directory;
        const char* Chosen;
    };
    const TCase cases[] = {
        {"Debug Log File", false, "/var/log/engine.log"},
        {"SyzygyPath", true, "/opt/syzygy tables"},
    };
    for (const TCase& c : cases) {
        auto d = Dialog();
        // Empty for the log file and "/tb" for SyzygyPath, the starting values that a cancelled
        // choice must leave alone.
        const QString before = qobject_cast<QLineEdit*>(d->Field(c.Name))->text();
        std::vector<std::pair<bool, QString>> asked;
        QString answer; // cancelled first
        // Takes the place of the real chooser and records what it was asked. The answer is
        // captured by reference, so changing it between clicks changes what the next call returns.
        d->ChoosePath = [&](bool directory, const QString& current) {
            asked.emplace_back(directory, current);
            return answer;
        };
        d->ChooserButton(c.Name)->click();
        // An empty answer means cancelled. Were it stored as a value, SyzygyPath would lose its
        // "/tb" here.
        EXPECT_EQ(ValueIn(d->AllValues(), c.Name), before.toStdString()) << c.Name;
        answer = QString::fromUtf8(c.Chosen);
        d->ChooserButton(c.Name)->click();
        EXPECT_EQ(ValueIn(d->Values(), c.Name), std::string(c.Chosen)) << c.Name;
        // The chooser starts at the value shown.
        d->ChooserButton(c.Name)->click();
        // The second click still starts at the old value because the cancelled first one changed
        // nothing; the third starts at the path chosen by the second.
        const std::vector<std::pair<bool, QString>> expected
            = {{c.Directory, before}, {c.Directory, before}, {c.Directory, answer}};
        EXPECT_EQ(asked, expected) << c.Name;
    }
}

TEST(EngineOptionsDialog, RestoreDefaultsResetsEverything)
{
    // The changes come in by each route: values given at the start, SetValue, a pressed button and
    // a bad text typed into a field.
    auto d = Dialog({{"Hash", "256"}, {"Style", "Normal"}});
    d->show();
    EXPECT_TRUE(d->SetValue("Own Book", "false"));
    qobject_cast<QPushButton*>(d->Field("Clear Hash"))->click();
    qobject_cast<QLineEdit*>(d->Field("Engine Label"))->setText("x\ny");
    // OK is refused because of the line break, which leaves the dialog open with the field marked.
    d->btnOk->click();
    // These three make sure there is something to reset; otherwise the checks after the reset
    // could pass without it doing anything.
    ASSERT_TRUE(d->Marked("Engine Label"));
    ASSERT_FALSE(d->Values().empty());
    ASSERT_FALSE(d->PressedButtons().empty());

    d->btnDefaults->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->AllValues(), Defaults());
    EXPECT_TRUE(d->Values().empty());
    EXPECT_TRUE(d->PressedButtons().empty());
    // The button's own look is checked besides the list, since it stays down while pressed and has
    // to come up again.
    EXPECT_FALSE(qobject_cast<QPushButton*>(d->Field("Clear Hash"))->isChecked());
    EXPECT_FALSE(d->Marked("Engine Label"));
    EXPECT_TRUE(d->lblReason->isHidden());
    // With the bad text gone, nothing is left to hold OK back.
    d->btnOk->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST(EngineOptionsDialog, ButtonsArePressedOnce)
{
    auto d = Dialog();
    auto* clear = qobject_cast<QPushButton*>(d->Field("Clear Hash"));
    auto* reset = qobject_cast<QPushButton*>(d->Field("Reset Stats"));
    // Pressed in the reverse of the announced order, to show that the list follows the presses:
    // Reset Stats is announced last but comes first.
    reset->click();
    clear->click();
    EXPECT_EQ(d->PressedButtons(), (std::vector<std::string> {"Reset Stats", "Clear Hash"}));
    // A second press takes the first back.
    reset->click();
    EXPECT_EQ(d->PressedButtons(), (std::vector<std::string> {"Clear Hash"}));
    EXPECT_TRUE(clear->isChecked());
    EXPECT_FALSE(reset->isChecked());
    // Buttons hold no value.
    EXPECT_FALSE(ValueIn(d->AllValues(), "Clear Hash").has_value());
    EXPECT_TRUE(d->Values().empty());
}

TEST(EngineOptionsDialog, OptionsTheFrontEndSetsAreNotOffered)
{
    struct TCase {
        const char* Name;
        bool Managed;
    };
    // Letter case is ignored and a blank counts as an underscore, so "uci variant" matches
    // UCI_Variant. The whole name has to match, which leaves "Ponder Hit" and "MultiPV2" to the
    // user.
    const TCase cases[] = {
        {"Ponder", true},
        {"ponder", true},
        {"MultiPV", true},
        {"multipv", true},
        {"UCI_Variant", true},
        {"uci variant", true},
        {"Protocol", true},
        {"UCI_AnalyseMode", true},
        {"UCI AnalyseMode", true},
        {"uci_chess960", true},
        {"Hash", false},
        {"Ponder Hit", false},
        {"UCI_Elo", false},
        {"MultiPV2", false},
        {"", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TEngineOptionsDialog::ManagedByFrontEnd(c.Name), c.Managed) << c.Name;

    // Mixes managed options with the two that remain, Threads and UCI_Elo. Two lines leave out the
    // word "name", the form that UCCI engines use.
    const std::vector<std::string> lines = {
        "option name Protocol type combo default uci var uci var usi var ucci var xboard",
        "option name Threads type spin default 1 min 1 max 512",
        "option name Ponder type check default false",
        "option name MultiPV type spin default 1 min 1 max 500",
        "option name UCI_Chess960 type check default false",
        "option UCI_Variant type combo default xiangqi var chess var xiangqi",
        "option UCI_AnalyseMode type check default false",
        "option name UCI_Elo type spin default 1350 min 1350 max 2850",
    };
    auto d = Dialog({{"Ponder", "true"}, {"multipv", "3"}, {"Threads", "2"}}, lines);
    // The given values for Ponder and MultiPV are dropped with their options. Threads takes the
    // given 2 in place of 1, and UCI_Elo keeps its default of 1350.
    EXPECT_EQ(d->AllValues(), (TValues {{"Threads", "2"}, {"UCI_Elo", "1350"}}));
    for (const TEngineOptionSpec& spec : Specs(lines)) {
        const bool managed = TEngineOptionsDialog::ManagedByFrontEnd(spec.Name);
        EXPECT_EQ(d->Field(spec.Name) == nullptr, managed) << spec.Name;
        EXPECT_EQ(LabelTexts(*d).contains(QString::fromStdString(spec.Name)), !managed) << spec.Name;
        if (managed) {
            // Even the option's own default is refused, so the refusal comes from the option being
            // managed and not from the value.
            EXPECT_FALSE(d->SetValue(spec.Name, spec.Default)) << spec.Name;
        }
    }

    // An engine with nothing left to set says so.
    auto empty = Dialog({}, {lines[0], lines[2]});
    EXPECT_TRUE(empty->AllValues().empty());
    EXPECT_TRUE(LabelTexts(*empty).contains(QStringLiteral("此引擎没有可设置的参数。")));
}
