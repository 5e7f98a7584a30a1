#pragma once

#include "connector/Screen.h"

#include <QElapsedTimer>

#include <exception>
#include <functional>

// The connector's time and timers on the Qt event loop of the calling thread.
// A handler that throws never unwinds through the event loop: the exception
// goes to OnError.
class TQtTimerService : public ITimerService {
public:
    TQtTimerService();
    uint32_t TickCount() override;
    std::unique_ptr<IIntervalTimer> CreateTimer(std::function<void()> onTick) override;

    std::function<void(const std::exception&)> OnError;

private:
    QElapsedTimer m_Clock;
};
