// One settlement from a trade date (the regular way of a corporate coupon on the US bond
// calendar, over every trade date of 2000 to 2040) against its baseline in the same run: a
// 30/360 day count between the same dates, the cheapest call the calculation makes per date.
#include <benchmark/benchmark.h>

#include <vector>

#include "calvorin.h"
#include "core/business_days.h"
#include "core/calendar.h"

namespace {

const std::vector<date_st>& trade_dates() {
    static const std::vector<date_st> dates = [] {
        std::vector<date_st> out;
        for (std::int32_t day = julday(1, 1, 2000); day <= julday(12, 31, 2040); ++day)
            out.push_back(caldat(day));
        return out;
    }();
    return dates;
}

void BM_Settlement(benchmark::State& state) {
    const business_calendar calendar{calendar_us_bond, {}};
    const std::vector<date_st>& dates = trade_dates();
    const int corporate_coupon = 10;
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(settlement_from_trade(calendar, corporate_coupon, dates[k], -1));
        if (++k == dates.size()) k = 0;
    }
}
BENCHMARK(BM_Settlement);

// The baseline: a day count between the trade date and the date a week later.
void BM_DayCount(benchmark::State& state) {
    calc_state s;
    s.day_count_basis = 1;
    s.eom_rule = 1;
    const std::vector<date_st>& dates = trade_dates();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(count_days(s, dates[k], dates[(k + 7) % dates.size()]));
        if (++k == dates.size()) k = 0;
    }
}
BENCHMARK(BM_DayCount);

}  // namespace
