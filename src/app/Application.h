#pragma once

#include <QApplication>

class IPrompt;

// The application object. An exception that reaches the event loop is caught
// here and shown in the application's error box; the action that raised it
// simply ends and the program goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    void SetPrompt(IPrompt* prompt) { m_Prompt = prompt; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    IPrompt* m_Prompt = nullptr;
};
