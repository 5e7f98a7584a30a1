#pragma once

#include "connector/Screen.h"

#include "ChildProcess.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The test opponent as a web page in Debian's Chromium, in app mode, at a
// device scale: the board a Linux user most often links to. The page's
// board lies at the window's top-left corner: the rook's centre at
// (margin, margin) * scale, the pitch 50 * scale device pixels.
class TBrowserBoard {
public:
    static constexpr int PagePitch = 50;
    static constexpr const char* Chromium = "/usr/lib/chromium/chromium";

    // Starts the opponent with --web and the browser on its page; Top is 0
    // when either did not come up.
    TBrowserBoard(IScreen& screen, double scale, std::vector<std::string> opponentArgs, const std::string& program)
        : Scale(scale)
    {
        opponentArgs.insert(opponentArgs.begin(), {"--web", "--pitch", std::to_string(PagePitch)});
        Opponent = std::make_unique<TChildProcess>(program, opponentArgs);
        using namespace std::chrono_literals;
        const auto serving = Opponent->WaitFor("serving ", 10s);
        if (!serving)
            return;
        Url = serving->substr(8);
        Browser = std::make_unique<TChildProcess>(Chromium,
            std::vector<std::string> {"--app=" + Url, "--force-device-scale-factor=" + std::to_string(scale),
                "--user-data-dir=" + Profile.path().toStdString(), "--no-sandbox", "--test-type", "--no-first-run",
                "--no-default-browser-check", "--disable-gpu", "--disable-dev-shm-usage", "--password-store=basic",
                "--disable-background-networking", "--noerrdialogs", "--hide-scrollbars", "--disable-extensions",
                "--log-level=3", "--window-position=0,0", "--window-size=520,580"});
        if (!Opponent->WaitFor("ready web", 60s))
            return;
        for (int tries = 0; tries < 100 && !Top; ++tries) {
            for (TWindowId w : screen.TopLevelWindows(true))
                if (screen.WindowText(w).find("XQ Opponent") != std::string::npos)
                    Top = w;
            if (!Top)
                std::this_thread::sleep_for(50ms);
        }
    }
    ~TBrowserBoard()
    {
        if (Opponent)
            Opponent->Send("quit");
        Browser.reset(); // killed
    }
    static bool Installed() { return QFileInfo::exists(QString::fromLatin1(Chromium)); }

    // The rook's centre at the top-left corner, in the window's pixels.
    TScreenPoint TopLeftPiece() const
    {
        const int at = static_cast<int>(PagePitch * Scale);
        return {at, at};
    }

    double Scale;
    QTemporaryDir Profile;
    std::string Url;
    std::unique_ptr<TChildProcess> Opponent;
    std::unique_ptr<TChildProcess> Browser;
    TWindowId Top = 0;
};
