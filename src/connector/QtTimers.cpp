/*
 * Runs interval timers and a millisecond clock on the Qt event loop. A std::exception thrown by a
 * handler ends at the service's OnError, or on standard error when that is not set.
 */
#include "connector/QtTimers.h"

#include <QTimer>

#include <iostream>

namespace {

class TQtIntervalTimer : public IIntervalTimer {
public:
    TQtIntervalTimer(std::function<void()> onTick, TQtTimerService& service)
    {
        // The lambda keeps a reference to the service, so the service must outlive its timers.
        QObject::connect(&m_Timer, &QTimer::timeout, [onTick = std::move(onTick), &service] {
            try {
                onTick();
            } catch (const std::exception& e) {
                if (service.OnError)
                    service.OnError(e);
                else
                    std::cerr << e.what() << '\n';
            }
        });
    }
    void Start(int intervalMs) override { m_Timer.start(intervalMs); }
    void Stop() override { m_Timer.stop(); }
    bool Active() const override { return m_Timer.isActive(); }
    int Interval() const override { return m_Timer.interval(); }

private:
    QTimer m_Timer;
};

} // namespace

TQtTimerService::TQtTimerService()
{
    m_Clock.start();
}

uint32_t TQtTimerService::TickCount()
{
    // The cast wraps after 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(m_Clock.elapsed());
}

std::unique_ptr<IIntervalTimer> TQtTimerService::CreateTimer(std::function<void()> onTick)
{
    return std::make_unique<TQtIntervalTimer>(std::move(onTick), *this);
}
