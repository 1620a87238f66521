// A callable bond's call schedule: read, checked, and priced through the redemption candidates.
#include "batch/call_schedule.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "batch/messages.h"
#include "batch/request_steps.h"
#include "input/date_entry.h"
#include "input/validation.h"

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string named(std::string_view text) { return "--call " + shown(trimmed(text)); }

// A date typed YYYY-MM-DD read as MM/DD/YYYY; any other text as it stands.
int read_date(std::string_view text, date_st& date) {
    request_detail::date_buffer buffer;
    return request_detail::enter_date_text(request_detail::form_date(text, buffer), date);
}

// Why the engine's date rules refuse a call date, in the words of the form's refusal.
const char* fault_text(date_order_fault fault) {
    switch (fault) {
    case date_order_fault::maturity_not_after_settlement:
        return "no day from settlement to the call date under the day count basis";
    case date_order_fault::maturity_not_after_issue:
        return "the call date is not after the issue date";
    default: return "the call date is out of order with the coupon dates";
    }
}

}  // namespace

std::string read_call_schedule(std::span<const std::string_view> texts,
                               std::vector<call_redemption>& calls) {
    calls.clear();
    if (texts.size() > call_limit)
        return std::to_string(texts.size()) + " calls given: a schedule holds at most " +
               std::to_string(call_limit);
    for (const std::string_view text : texts) {
        const std::string_view whole = trimmed(text);
        const std::size_t at = whole.find('@');
        if (at == std::string_view::npos)
            return named(text) + ": a call is PRICE@DATE (102@6/1/2031)";
        const std::string_view price = trimmed(whole.substr(0, at));
        const std::string_view date = trimmed(whole.substr(at + 1));
        if (price.empty()) return named(text) + ": the call has no price";
        if (date.empty()) return named(text) + ": the call has no date";
        call_redemption call;
        const auto [end, error] = std::from_chars(price.data(), price.data() + price.size(), call.price);
        if (error != std::errc() || end != price.data() + price.size() || !std::isfinite(call.price))
            return named(text) + ": the call price is not a number";
        if (!(call.price > 0)) return named(text) + ": the call price must be above 0";
        if (const int code = read_date(date, call.date); code != 0)
            return named(text) + ": " + input_error_text(code, "not a date");
        for (std::size_t k = 0; k < calls.size(); ++k)
            if (calls[k].date.julian == call.date.julian)
                return named(texts[k]) + " and " + named(text) +
                       " are on the same date: one call a date";
        calls.push_back(call);
    }
    return {};
}

std::string price_call_schedule(std::span<const std::string_view> texts,
                                const calc_state& validated, const calc_state& bullet,
                                std::shared_ptr<const redemption_analysis>& analysis,
                                std::string& warning) {
    if (validated.security_type != class_periodic)
        return "--call is for coupon securities: not an input of " +
               std::string(validated.security_name);
    std::vector<call_redemption> calls;
    if (std::string refusal = read_call_schedule(texts, calls); !refusal.empty()) return refusal;
    call_refusal refused;
    auto result = std::make_shared<redemption_analysis>(
        analyse_redemptions(validated, bullet, calls, refused));
    switch (refused.kind) {
    case call_refusal::not_before_maturity:
        return named(texts[refused.call]) + ": the call date is not before the maturity " +
               date_text(validated.maturity);
    case call_refusal::dates_out_of_order:
        return named(texts[refused.call]) + ": " + fault_text(refused.fault);
    case call_refusal::none: break;
    }
    for (const std::size_t k : result->passed) {
        if (!warning.empty()) warning += "; ";
        warning += "call " + std::string(trimmed(texts[k])) + " is on or before the settlement " +
                   date_text(validated.settle) + ": no candidate";
    }
    analysis = std::move(result);
    return {};
}
