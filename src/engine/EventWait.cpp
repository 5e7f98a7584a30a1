#include "engine/EventWait.h"

#include <QCoreApplication>
#include <QTimer>

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    // The deadline is an event too: it wakes the wait below when nothing else does.
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
    deadline.start(ms);
    // A condition may change without an event of this thread (a file another
    // process writes): it is looked at again every few milliseconds as well.
    QTimer look;
    look.start(5);
    while (!done() && !expired)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}
