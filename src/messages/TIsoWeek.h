#pragma once

// ISO 8601 week numbers: weeks start on Monday and week 1 is the week holding the year's first
// Thursday, so the first days of January can belong to week 52 or 53 of the year before and
// the last days of December to week 1 of the next.
class TIsoWeek {
public:
    // month 1..12, day 1..31; gives 1..53.
    static int WeekOf(int year, unsigned month, unsigned day);
    static int WeeksInYear(int year);
};
