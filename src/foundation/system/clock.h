#pragma once

#include <cstdint>
#include <ctime>

namespace quellix {

/// Microseconds since the epoch. Every clock in this file reads it.
int64_t wallClockMicroseconds();

/// Puts another source in the place of the system's wall clock, so that time can be stepped; null puts it back.
void setWallClock(int64_t (*microseconds)());

/// The wall clock as a local date and time.
std::tm localTimeNow();

void PISleep(uint32_t milliseconds);
/// The wall clock in milliseconds. It wraps, so compare differences only.
uint32_t PITime();

/// The year in bits 0 to 15, the month in bits 16 to 23 and the day in bits 24 to 31.
uint32_t GetDayID(int year, int month, int day);
/// Today, with the year counted from 1900 and the month from 0.
uint32_t GetDayID();

/// A stopwatch, running from its construction. The microsecond readings wrap after 71 minutes.
class myTimer {
public:
    myTimer() { reset(); }

    void reset();
    uint32_t getMilliseconds() const;
    uint32_t getMicroseconds() const;
    /// The processor time of the whole process.
    uint32_t getMillisecondsCPU() const;
    uint32_t getMicrosecondsCPU() const;

private:
    int64_t m_wallStart;
    std::clock_t m_processorStart;
};

using CommonTimer = myTimer;

/// A frame clock: it stands still between two calls of `Update`. The `I` forms give milliseconds, the others seconds.
class myTimerHolder {
public:
    void Update();

    uint32_t GetNowTimeI() const { return m_now; }
    uint32_t GetLastElapseTimeI() const { return m_lastElapsed; }
    double GetNowTime() const { return m_now / 1000.0; }
    double GetLastElapseTime() const { return m_lastElapsed / 1000.0; }

    /// The time right now, not that of the last `Update`.
    uint32_t GetImmTimeI() const { return m_timer.getMilliseconds(); }
    double GetImmTimeF() const { return GetImmTimeI() / 1000.0; }

private:
    myTimer m_timer;
    uint32_t m_now = 0;
    uint32_t m_lastElapsed = 0;
};

struct cc_timeval {
    int32_t tv_sec = 0;
    int32_t tv_usec = 0;
};

/// The wall clock as the director and the scripts read it.
class CCTime {
public:
    static int gettimeofdayVandrel(cc_timeval* now, void* timeZone = nullptr);
    /// Milliseconds from `start` to `end`; 0 when either is null.
    static double timersubVandrel(const cc_timeval* start, const cc_timeval* end);
    static int64_t curTimeSecond();
};

}  // namespace quellix
