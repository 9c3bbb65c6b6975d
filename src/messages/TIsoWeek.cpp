/*
 * Computes ISO weeks from the day of the year and the weekday, moving to the neighbouring year
 * when the result falls outside the year's own weeks.
 */
#include "messages/TIsoWeek.h"

#include <chrono>

namespace {

unsigned IsoWeekday(const std::chrono::year_month_day& date) {
    return std::chrono::weekday{std::chrono::sys_days{date}}.iso_encoding();
}

} // namespace

int TIsoWeek::WeeksInYear(int year) {
    using namespace std::chrono;
    const unsigned jan1 = IsoWeekday(std::chrono::year{year} / January / 1);
    // A year has 53 weeks when it starts on a Thursday, or on a Wednesday in a leap year.
    if (jan1 == 4 || (jan1 == 3 && std::chrono::year{year}.is_leap()))
        return 53;
    return 52;
}

int TIsoWeek::WeekOf(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                              std::chrono::day{day}};
    const sys_days first{std::chrono::year{year} / January / 1};
    const int ordinal = static_cast<int>((sys_days{date} - first).count()) + 1;
    // The dividend stays the same from Monday to Sunday, then jumps by 7. 1 January 2021, a
    // Friday, gives (1 - 5 + 10) / 7 = 0, so it belongs to 2020's last week, 53.
    const int week = (ordinal - static_cast<int>(IsoWeekday(date)) + 10) / 7;
    if (week < 1)
        return WeeksInYear(year - 1);
    if (week > WeeksInYear(year))
        return 1;
    return week;
}
