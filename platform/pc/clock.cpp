/*
 * Turns elapsed machine time into calendar dates and sets where each clock starts. Dates are moved
 * by converting them to a day number, adding, and converting back, so month ends and leap years
 * need no special cases. The start date stays fixed, and the current date is worked out from it on
 * each call.
 */
#include "platform/pc/clock.hpp"

#include <ctime>

namespace platform {

namespace {

// Day number with 1970-01-01 as 0. Years are counted from March, so the leap day falls last and
// 153/5 gives the month lengths; an era is 400 years, or 146097 days.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

CalendarDate civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    return CalendarDate{int(y + (m <= 2)), int(m), int(d)};
}

}  // namespace

CalendarDate addDays(CalendarDate d, int64_t days) {
    return civilFromDays(daysFromCivil(d.year, unsigned(d.month), unsigned(d.day)) + days);
}

CalendarDate Clock::date() const {
    const uint64_t total = startOfDayUs_ + nowUs();
    // Started at 08:00, the total reaches a whole day after 16 hours, and the date moves on by
    // one.
    return addDays(startDate_, int64_t(total / kDayUs));
}

RealClock::RealClock() : origin_(std::chrono::steady_clock::now()) {
    const auto sys = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(sys);
    std::tm local{};
    localtime_r(&t, &local);
    // localtime_r gives whole seconds only, so the fraction is taken from the same reading.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(sys.time_since_epoch()).count() % 1000000;
    const uint64_t tod = (uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec)) * 1000000 +
                         uint64_t(us);
    setStart(tod, CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
}

uint64_t RealClock::nowUs() const {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - origin_).count());
}

ScriptedClock::ScriptedClock() { setStart(uint64_t(8) * 3600 * 1000000, CalendarDate{2026, 1, 1}); }

}  // namespace platform
