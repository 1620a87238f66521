// The settlement found from the deal (trade) date: the security's regular-way lag or the
// days asked for, in business days of the calendar asked for.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/business_days.h"

// What a request says of its settlement from the deal date; null texts are not given.
struct settlement_request {
    const std::string_view* days = nullptr;       // --settle-days: 0 to 30
    const std::string_view* calendar = nullptr;   // --calendar: a name of the calendar table
    std::span<const std::int32_t> holidays;       // --holidays: closes added to the calendar
};

// The calendar a request names, or a usage message in `error`.
business_calendar request_calendar(const settlement_request& request, std::string& error);

// How a settlement was found from the deal date.
struct trade_settlement {
    date_st deal, settle;
    int days = 0;
    std::string text;   // the settlement as the form takes it, MM/DD/YYYY
    // "settlement 12/23/2026: T+1 after the deal date 12/22/2026 on the us-bond calendar"
    std::string explanation() const;
    business_calendar calendar;
};

// The settlement of a trade of security `security_number` on the deal date typed as
// `deal` (MM/DD/YYYY as the form takes it). Returns "" or what is wrong with the request's
// days or calendar (a usage error naming the option); `code` is set to the date entry's
// error code when the deal date itself is refused, as the form refuses it.
std::string settle_from_deal(const settlement_request& request, int security_number,
                             std::string_view deal, trade_settlement& out, int& code);
