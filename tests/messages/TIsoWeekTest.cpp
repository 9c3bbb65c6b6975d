/*
 * Checks ISO 8601 week numbers, mainly around New Year, where the week can belong to the
 * neighbouring year, and the number of weeks a year has.
 */
#include "messages/TIsoWeek.h"

#include <gtest/gtest.h>

namespace {

struct TWeekCase {
    int Year;
    unsigned Month;
    unsigned Day;
    int Week;
};

TEST(TIsoWeekTest, WeekOfAroundYearBoundaries) {
    // Weeks start on Monday and belong to the year that holds their Thursday. So Sunday 2021-01-03
    // is still in week 53 of 2020, while Monday 2024-12-30 already opens week 1 of 2025.
    const TWeekCase cases[] = {
        {2021, 1, 3, 53},   {2021, 1, 4, 1},   {2020, 12, 31, 53}, {2021, 1, 1, 53},
        {2024, 12, 29, 52}, {2024, 12, 30, 1}, {2022, 1, 2, 52},   {2022, 1, 3, 1},
        {2008, 12, 29, 1},  {2010, 1, 3, 53},  {2026, 12, 31, 53}, {2027, 1, 3, 53},
        {2027, 1, 4, 1},    {2016, 1, 3, 53},  {2016, 1, 4, 1},    {2015, 12, 31, 53},
        {1999, 1, 1, 53},   {2000, 2, 29, 9},  {2024, 2, 15, 7},
    };
    for (const TWeekCase& c : cases)
        EXPECT_EQ(TIsoWeek::WeekOf(c.Year, c.Month, c.Day), c.Week)
            << c.Year << "-" << c.Month << "-" << c.Day;
}

TEST(TIsoWeekTest, WeeksInYear) {
    // 53 weeks: starts on Thursday (2015, 2026, 2004) or a leap year starting on Wednesday
    // (2020, 1992); 2024 is leap but starts on Monday.
    for (int year : {2015, 2020, 2026, 2004, 1992})
        EXPECT_EQ(TIsoWeek::WeeksInYear(year), 53) << year;
    for (int year : {2016, 2021, 2022, 2023, 2024, 2025})
        EXPECT_EQ(TIsoWeek::WeeksInYear(year), 52) << year;
}

} // namespace
