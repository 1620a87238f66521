// The settlement found from the deal (trade) date.
#include "batch/trade_settlement.h"

#include <charconv>
#include <cstdio>

#include "batch/messages.h"
#include "core/catalogue.h"
#include "input/date_entry.h"

namespace {

constexpr int most_settle_days = 30;

std::string form_text(date_st d) {
    char text[40];   // room for any int fields, though a valid date takes 10
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.month, d.day, d.year);
    return text;
}

}  // namespace

business_calendar request_calendar(const settlement_request& request, std::string& error) {
    business_calendar calendar;
    calendar.added_closes = request.holidays;
    if (request.calendar != nullptr && !request.calendar->empty()) {
        const int kind = find_calendar(*request.calendar);
        if (kind < 0) {
            std::string known;
            for (const char* name : calendar_names) (known += known.empty() ? "" : "|") += name;
            error = "--calendar: unknown calendar '" + shown(*request.calendar) + "' (" + known + ")";
            return calendar;
        }
        calendar.kind = static_cast<calendar_kind>(kind);
    }
    return calendar;
}

std::string trade_settlement::explanation() const {
    std::string text = "settlement " + form_text(settle) + ": T+" + std::to_string(days) +
                       " after the deal date " + form_text(deal) + " on the " +
                       calendar_names[calendar.kind] + " calendar";
    if (!calendar.added_closes.empty())
        text += " with " + std::to_string(calendar.added_closes.size()) + " added close" +
                (calendar.added_closes.size() == 1 ? "" : "s");
    return text;
}

std::string settle_from_deal(const settlement_request& request, int security_number,
                             std::string_view deal, trade_settlement& out, int& code) {
    code = 0;
    std::string error;
    out.calendar = request_calendar(request, error);
    if (!error.empty()) return error;
    int days = -1;
    if (request.days != nullptr && !request.days->empty()) {
        const std::string_view text = *request.days;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), days);
        if (ec != std::errc() || end != text.data() + text.size() || days < 0 ||
            days > most_settle_days)
            return "--settle-days: '" + shown(text) + "' is not a whole number of days from 0 to " +
                   std::to_string(most_settle_days);
    }
    if (deal.empty()) return {};
    char buffer[16];
    const std::size_t size = deal.copy(buffer, sizeof buffer - 1);
    buffer[size] = '\0';
    if ((code = enter_date(buffer, out.deal)) != 0) return {};
    out.days = days >= 0 ? days : regular_way_days(security_number, out.deal);
    out.settle = settlement_from_trade(out.calendar, security_number, out.deal, out.days);
    out.text = form_text(out.settle);
    return {};
}
