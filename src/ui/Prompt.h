#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through this interface, so that tests
// can answer them without a display or a human.
class IPrompt {
public:
    virtual ~IPrompt() = default;
    // The application's error box: message text, application title, stop icon.
    virtual void ErrorBox(const QString& text) = 0;
    virtual void Information(const QString& title, const QString& text) = 0;
    virtual void Error(const QString& title, const QString& text) = 0;
    // True when the user answers Yes.
    virtual bool Question(const QString& title, const QString& text) = 0;
    // A file to open or to save; empty when cancelled. filter: "标准棋谱文件(*.pgn)|*.pgn" pairs.
    virtual QString OpenFileName(const QString& /*title*/, const QString& /*filter*/) { return {}; }
    virtual QString SaveFileName(const QString& /*title*/, const QString& /*filter*/) { return {}; }
};

// The real prompts, as Qt message boxes over parent.
class TMessageBoxPrompt : public IPrompt {
public:
    explicit TMessageBoxPrompt(QWidget* parent = nullptr) : m_Parent(parent) {}
    void ErrorBox(const QString& text) override;
    void Information(const QString& title, const QString& text) override;
    void Error(const QString& title, const QString& text) override;
    bool Question(const QString& title, const QString& text) override;
    QString OpenFileName(const QString& title, const QString& filter) override;
    QString SaveFileName(const QString& title, const QString& filter) override;

private:
    QWidget* m_Parent;
};
