#include "app/Application.h"
#include "ui/Prompt.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <stdexcept>

namespace {

class TRecordingPrompt : public IPrompt {
public:
    void ErrorBox(const QString& text) override { Errors << text; }
    void Information(const QString&, const QString&) override { }
    void Error(const QString&, const QString&) override { }
    bool Question(const QString&, const QString&) override { return false; }
    QStringList Errors;
};

TEST(Application, ExceptionInAnActionShowsTheErrorBoxAndTheProgramGoesOn)
{
    int argc = 1;
    char name[] = "kelmira_app_tests";
    char* argv[] = {name, nullptr};
    TApplication app(argc, argv);
    EXPECT_EQ(app.applicationDisplayName(), "Kelmira");
    TRecordingPrompt prompt;
    app.SetPrompt(&prompt);

    bool after = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("Engine send invalidate move.(h2h2)"); });
    QTimer::singleShot(10, [&] { after = true; });
    QTimer::singleShot(20, &app, &QApplication::quit);
    app.exec();

    EXPECT_EQ(prompt.Errors, QStringList {"Engine send invalidate move.(h2h2)"});
    EXPECT_TRUE(after) << "the event loop went on after the error";
}

} // namespace
