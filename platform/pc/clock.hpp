// Machine time. The real clock follows the host's monotonic clock; the
// scripted clock moves only when told to (a script, or a program that
// waits), so a long series runs in no host time and alike every run.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

struct CalendarDate {
    int year = 2026, month = 1, day = 1;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds of machine time since power-on.
    virtual uint64_t nowUs() const = 0;
    virtual bool scripted() const = 0;
    // Scripted clock: move time forward to t (never backwards).
    virtual void advanceTo(uint64_t t) = 0;
    // Time of day at power-on, in microseconds after midnight, and the
    // date of that day.
    uint64_t startOfDayUs() const { return startOfDayUs_; }
    CalendarDate startDate() const { return startDate_; }
    void setStart(uint64_t timeOfDayUs, CalendarDate d) {
        startOfDayUs_ = timeOfDayUs % kDayUs;
        startDate_ = d;
    }
    // Current time of day (microseconds after midnight) and date.
    uint64_t timeOfDayUs() const { return (startOfDayUs_ + nowUs()) % kDayUs; }
    CalendarDate date() const;

    static constexpr uint64_t kDayUs = uint64_t(86400) * 1000000;

protected:
    uint64_t startOfDayUs_ = 0;
    CalendarDate startDate_{};
};

class RealClock : public Clock {
public:
    RealClock();  // starts at the host's local time and date
    uint64_t nowUs() const override;
    bool scripted() const override { return false; }
    void advanceTo(uint64_t) override {}

private:
    std::chrono::steady_clock::time_point origin_;
};

class ScriptedClock : public Clock {
public:
    // Starts at 08:00:00 on 01-01-2026 unless set otherwise.
    ScriptedClock();
    uint64_t nowUs() const override { return now_; }
    bool scripted() const override { return true; }
    void advanceTo(uint64_t t) override {
        if (t > now_) now_ = t;
    }
    void advanceBy(uint64_t us) { now_ += us; }

private:
    uint64_t now_ = 0;
};

// Days after a date (proleptic Gregorian), for the date of a later day.
CalendarDate addDays(CalendarDate d, int64_t days);

}  // namespace platform
