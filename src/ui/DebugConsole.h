#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// "Debug Window": a floating tool window that shows what the engine prints and
// what the front end says about it, filtered by the check boxes below the
// text. Nothing is shown unless "Show" is ticked. The text stays until
// "&Clear" (only the last MaxLines lines are kept); the boxes start as the
// constructor sets them and are not stored anywhere.
//
// Engines print thousands of lines a second, so a batch of output is joined
// and appended as one edit of the text area.
class TDebugConsole : public QWidget {
    Q_OBJECT
public:
    // parent: the main window, over which the console floats.
    explicit TDebugConsole(QWidget* parent = nullptr);

    // A batch of lines the engine printed, in order. With "No info" the
    // lines starting "info " are left out; otherwise, with "Only info with pv",
    // those of them without " pv ".
    void AppendEngineOutput(const std::vector<std::string>& lines);
    // A line of the front end's own (already tagged, e.g. "[GUI]uci"), shown
    // when "Show debug info" is ticked too.
    void AppendDebugLine(const QString& text);
    // Shows and raises the console when it is hidden; a visible one is left as it is.
    void ShowConsole();

    // The most lines the text keeps; older ones are dropped from the top.
    static constexpr int MaxLines = 20000;

    QPlainTextEdit* memDebug;
    QCheckBox* cbShow;
    QCheckBox* cbShowDebugInfo;
    QCheckBox* cbNoInfo;
    QCheckBox* cbOnlyPv;
    QCheckBox* cbWordWrap;
    QCheckBox* cbAutoScroll;
    QPushButton* btnScore;

signals:
    // "&Score" was clicked: the owner decides whether an evaluation can start.
    void ScoreAsked();

private:
    // Appends text (lines separated by '\n') as one new paragraph group, then
    // scrolls to the end with "AutoScroll", or leaves the view where it was.
    void AppendText(const QString& text);
};
