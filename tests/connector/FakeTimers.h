/*
 * Simulates the connector's clock. CreateTimer gives the timer to the caller and keeps a plain
 * pointer, which the timer's destructor takes out again, so the service has to outlive its timers.
 * Advance jumps from one due time to the next and runs the callbacks on the test's own thread.
 */
#pragma once

#include "connector/Screen.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Time that moves only when the test says so; due timers fire in order.
class TFakeTimers : public ITimerService {
public:
    class TTimer : public IIntervalTimer {
    public:
        TTimer(TFakeTimers& owner, std::function<void()> onTick)
            : OnTick(std::move(onTick))
            , m_Owner(owner)
        {
        }
        ~TTimer() override { std::erase(m_Owner.m_Timers, this); }
        void Start(int intervalMs) override
        {
            m_Interval = intervalMs;
            Due = m_Owner.Now + static_cast<uint32_t>(intervalMs);
            m_Active = true;
        }
        void Stop() override { m_Active = false; }
        bool Active() const override { return m_Active; }
        int Interval() const override { return m_Interval; }

        uint32_t Due = 0;
        std::function<void()> OnTick;

    private:
        TFakeTimers& m_Owner;
        int m_Interval = 0;
        bool m_Active = false;
    };

    uint32_t TickCount() override { return Now; }
    std::unique_ptr<IIntervalTimer> CreateTimer(std::function<void()> onTick) override
    {
        auto timer = std::make_unique<TTimer>(*this, std::move(onTick));
        m_Timers.push_back(timer.get());
        return timer;
    }

    // Moves time on by ms, firing every timer that falls due on the way.
    void Advance(uint32_t ms)
    {
        const uint32_t end = Now + ms;
        for (;;) {
            TTimer* next = nullptr;
            // Searched afresh after each tick, since a callback may start or stop timers. On equal
            // due times the timer created first wins.
            for (TTimer* t : m_Timers)
                if (t->Active() && t->Due <= end && (!next || t->Due < next->Due))
                    next = t;
            if (!next)
                break;
            Now = next->Due;
            // Set before the callback, so that a Start inside it has the last word. A 100 ms timer
            // started now ticks twice in Advance(250).
            next->Due += static_cast<uint32_t>(next->Interval());
            next->OnTick();
        }
        Now = end;
    }

    uint32_t Now = 100000;

private:
    std::vector<TTimer*> m_Timers;
};
