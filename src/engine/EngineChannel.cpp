/*
 * The in-memory channel stores written bytes up to an optional limit and hands the test's
 * simulated output and ending straight to whichever callbacks are set.
 */
#include "engine/EngineChannel.h"

#include <algorithm>

long long TMemoryChannel::Write(std::string_view bytes)
{
    if (FailWrites)
        return -1;
    const size_t taken = WriteLimit < 0 ? bytes.size() : std::min(bytes.size(), static_cast<size_t>(WriteLimit));
    Written.append(bytes.substr(0, taken));
    return static_cast<long long>(taken);
}

void TMemoryChannel::Receive(std::string_view bytes)
{
    if (OnReceived)
        OnReceived(bytes);
}

void TMemoryChannel::Close(int exitCode, bool crashed)
{
    if (OnClosed)
        OnClosed(exitCode, crashed);
}
