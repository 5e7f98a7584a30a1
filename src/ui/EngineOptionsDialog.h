#pragma once

#include "engine/EngineOptionSpec.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// "引擎参数 - NAME": the options an engine announced, one row each in a
// scrolling form: a spin box, a check box, a choice list, a line edit (with
// "…" to choose a file or a folder), or a button for an action. Options the
// front end sets itself are not offered. "确定" closes the dialog only when
// every value is one its option takes; otherwise the bad fields are marked and
// the reasons shown under the form. The owner reads Values() (and
// PressedButtons(), to be sent once) after an accepted run.
class TEngineOptionsDialog : public QDialog {
    Q_OBJECT
public:
    using TValues = std::vector<std::pair<std::string, std::string>>;

    // current: values set before (name as announced or in the other form, see
    // SameOptionName); an option not listed, or listed with a value it does not
    // take, shows its default.
    TEngineOptionsDialog(const QString& engineName, std::vector<TEngineOptionSpec> specs, const TValues& current,
        QWidget* parent = nullptr);

    // Options the front end sets on its own (pondering, lines of analysis, the
    // variant, the protocol, analysis and Chess960 modes): never offered to
    // the user. Letter case aside, '_' and ' ' taken as equal.
    static bool ManagedByFrontEnd(std::string_view name);

    // The options whose shown value differs from what their default shows,
    // in the order announced, by name as announced. Buttons are not values.
    TValues Values() const;
    // Every offered option but the buttons, the same way.
    TValues AllValues() const;
    // The buttons pressed (each once, in the order first pressed); a second
    // press takes the press back.
    const std::vector<std::string>& PressedButtons() const { return m_Pressed; }

    // Shows value for the option; false, with nothing changed, for an option
    // not offered, a button, or a value the option does not take (or its
    // spin box cannot show).
    bool SetValue(std::string_view name, std::string_view value);
    // "恢复默认": every option back to its default, no button pressed, no mark.
    void RestoreDefaults();

    // The field of an offered option (QSpinBox, QCheckBox, QComboBox,
    // QLineEdit or QPushButton), or nullptr.
    QWidget* Field(std::string_view name) const;
    // The "…" button of a file or folder option, or nullptr.
    QPushButton* ChooserButton(std::string_view name) const;
    // Whether the field of an offered option is marked as holding a bad value.
    bool Marked(std::string_view name) const;

    // Asks for a file (or a folder when directory), starting at current;
    // empty when cancelled. The file dialogs unless replaced.
    std::function<QString(bool directory, const QString& current)> ChoosePath;

    QScrollArea* Scroll;
    QLabel* lblReason; // why "确定" was refused
    QDialogButtonBox* Buttons;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnDefaults;

public slots:
    // "确定": closes only when every value is good.
    void accept() override;

private:
    struct TRow {
        TEngineOptionSpec Spec;
        QWidget* Field = nullptr;
        QLineEdit* Text = nullptr; // the line edit of a text field
        QPushButton* Chooser = nullptr;
        std::string DefaultShown; // the value the field shows for the default
        bool Marked = false;
    };

    void AddRow(QFormLayout* form, TEngineOptionSpec spec);
    TRow* Row(std::string_view name);
    const TRow* Row(std::string_view name) const;
    std::string ValueOf(const TRow& row) const;
    // Shows value as well as the field can (a spin box clamps).
    void Show(TRow& row, std::string_view value);
    // Whether the field can show value exactly.
    bool Fits(const TRow& row, std::string_view value) const;
    void Mark(TRow& row, bool bad);
    void Choose(TRow& row);
    void ButtonToggled(const std::string& name, bool pressed);

    std::vector<TRow> m_Rows; // offered options, as announced
    std::vector<std::string> m_Pressed;
};
