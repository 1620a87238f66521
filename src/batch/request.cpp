// One calculation as the command line and the batch reader ask for it.
#include "batch/request.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "batch/inputs.h"
#include "batch/messages.h"
#include "batch/trade_settlement.h"
#include "calculation/driver.h"
#include "calculation/formula_selection.h"
#include "core/catalogue.h"
#include "core/coupon_dates.h"
#include "input/choice_groups.h"
#include "input/date_entry.h"
#include "input/table_form.h"
#include "input/validation.h"

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class recorded_notices : public notices {
public:
    std::string last;
    void message_box(const std::string& text, const std::string&, notice_icon) override {
        last = text;
    }
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
};

calc_outcome usage(std::string message) {
    calc_outcome outcome;
    outcome.kind = outcome_kind::usage;
    outcome.message = std::move(message);
    return outcome;
}


const input_places& places() { return input_positions(); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Room for a date as the form takes it.
using date_buffer = char[11];

// A date typed YYYY-MM-DD as the form takes it, MM/DD/YYYY (written to `buffer`); any
// other text as it stands.
std::string_view form_date(std::string_view text, date_buffer& buffer) {
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' && digits(text.substr(0, 4)) &&
        digits(text.substr(5, 2)) && digits(text.substr(8, 2))) {
        const char reordered[10] = {text[5], text[6], '/', text[8], text[9], '/',
                                    text[0], text[1], text[2], text[3]};
        std::copy(std::begin(reordered), std::end(reordered), buffer);
        return std::string_view(buffer, 10);
    }
    return text;
}

// A rate in percent as the form takes it: without its `%` sign.
std::string_view form_rate(std::string_view text) {
    if (!text.empty() && text.back() == '%') text = trimmed(text.substr(0, text.size() - 1));
    return text;
}

// The text a field of the form is given: a date in ISO 8601 as MM/DD/YYYY, a rate without
// its `%` sign, anything else as typed.
std::string_view normal_text(std::string_view text, input_text kind, date_buffer& buffer) {
    switch (kind) {
    case input_text::date: return form_date(text, buffer);
    case input_text::rate: return form_rate(text);
    default: return text;
    }
}

// enter_date of as much of a text as a form's field would hold.
int enter_date_text(std::string_view text, date_st& date) {
    return enter_date(text.substr(0, 15), date);
}

// A rate typed below 0.5 without a `%` sign is most likely a fraction: it is read as
// typed, and a warning says what to type for the percent it likely means.
void add_warning(std::string& warning, const char* option, std::string_view value) {
    const std::string_view text = trimmed(value);
    // Below 0.5 means no digit but zeros before the point.
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos || text[first] != '.') return;
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (text.empty() || !digits(whole) || !digits(fraction) || whole.size() + fraction.size() == 0)
        return;
    double number = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc() ||
        !(number > 0 && number < 0.5))
        return;
    // The same digits with the point two places on.
    std::string moved = std::string(whole) + std::string(fraction.substr(0, 2));
    moved.append(fraction.size() < 2 ? 2 - fraction.size() : 0, '0');
    moved.erase(0, std::min(moved.find_first_not_of('0'), moved.size() - 1));
    if (fraction.size() > 2) moved += '.' + std::string(fraction.substr(2));
    if (!warning.empty()) warning += "; ";
    warning += std::string(option) + ' ' + std::string(text) + " is read as " +
               std::string(text) + " %; for " + moved + " % type " + moved;
}

// How a price typed in 32nds as traders write them reads: HANDLE-NN, 99-16 for 99 16/32,
// 99-16+ with half a 32nd more, 99-162 with 2/8 of one (the third digit counts eighths of a
// 32nd, 0 to 7). The value is exact, whatever the price format; `none` for a text that is no
// such price at all (not digits and a dash).
struct dash_price {
    enum { none, read, refused } reading = none;
    double value = 0;
    std::string message;   // refused: why, naming the option and the text
};

dash_price read_dash_price(const char* option, std::string_view text) {
    dash_price price;
    text = trimmed(text);
    const std::size_t dash = text.find('-');
    if (dash == 0 || dash == std::string_view::npos || !digits(text.substr(0, dash))) return price;
    auto refuse = [&](const char* why) {
        price.reading = dash_price::refused;
        price.message = "--" + std::string(option) + " " + shown(text) + ": " + why;
        return price;
    };
    const std::string_view handle = text.substr(0, dash), rest = text.substr(dash + 1);
    if (rest.size() < 2 || rest.size() > 3 || !digits(rest.substr(0, 2)) ||
        (rest.size() == 3 && rest[2] != '+' && !digits(rest.substr(2))))
        return refuse("a price in 32nds is written 99-16, 99-16+ or 99-162");
    const int count = (rest[0] - '0') * 10 + (rest[1] - '0');
    if (count >= 32) return refuse("the 32nds of a price run from 00 to 31");
    const int eighths = rest.size() < 3 ? 0 : rest[2] == '+' ? 4 : rest[2] - '0';
    if (eighths >= 8) return refuse("the third digit counts eighths of a 32nd, 0 to 7");
    double whole = 0;
    std::from_chars(handle.data(), handle.data() + handle.size(), whole);
    price.reading = dash_price::read;
    price.value = whole + (count * 8 + eighths) / 256.0;   // in 256ths: exact
    return price;
}

// The shortest decimal text of a value, in plain notation.
std::string decimal_text(double value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

// The text the form is given for a price read in 32nds: its decimal value, to as many
// decimals as the field holds. The form's reading of it is replaced by the exact value.
std::string dash_price_text(double value, int limit) {
    std::string text = decimal_text(value);
    if (static_cast<int>(text.size()) <= limit) return text;
    const int decimals = std::max(0, limit - static_cast<int>(text.find('.')) - 1);
    char fitted[64];
    return std::string(fitted, std::to_chars(fitted, fitted + sizeof fitted, value,
                                             std::chars_format::fixed, decimals).ptr);
}

// A price typed in 8ths, 32nds or 64ths whose count after the point reaches the denominator
// carries into the whole number, as the form reads it: said, as it is likely not meant
// ("price 101.40 in 32nds is read as 101 + 40/32 = 102.25").
void add_count_warning(std::string& warning, const char* option, std::string_view value,
                       const choice_button& format) {
    const std::string_view text = trimmed(value);
    const std::size_t point = text.find('.');
    if (format.value == 10 || point == std::string_view::npos) return;
    const std::string_view whole = text.substr(0, point), count = text.substr(point + 1);
    if (count.empty() || !digits(whole) || !digits(count)) return;
    double n = 0, w = 0;
    std::from_chars(count.data(), count.data() + count.size(), n);
    std::from_chars(whole.data(), whole.data() + whole.size(), w);
    if (n < format.value) return;
    if (!warning.empty()) warning += "; ";
    warning += std::string(option) + ' ' + std::string(text) + " in " + format.name +
               " is read as " + (whole.empty() ? std::string("0") : std::string(whole)) + " + " +
               std::string(count) + '/' + std::to_string(format.value) + " = " +
               decimal_text(w + n / format.value);
}

// The state value the form's checked button of group `g` sets.
int checked_value(const table_form& form, const choice_group& g) {
    const int id = checked_button(form, g);
    for (const choice_button& b : g.buttons)
        if (b.id == id) return b.value;
    return g.unchecked;
}

calc_outcome date_error(int field, std::string message) {
    calc_outcome outcome;
    outcome.kind = outcome_kind::input;
    outcome.field = field;
    outcome.message = std::move(message);
    return outcome;
}

// The coupon dates not typed, derived as the schedule that ends on the final coupon date
// (the maturity when that is not typed either) lays them around settlement: the previous
// coupon date on or before settlement as the later of issue or last coupon (the dated date
// when that falls after it: an odd first coupon), the next one after settlement. Typed
// dates are used as typed; a typed date that disagrees with the dates derived beside it is
// an input error that names it.
calc_outcome derive_coupon_dates(calc_state& s, const table_form& form, std::string_view* text,
                                 std::string (&made)[2], const bool* given, bool* derived) {
    const input_places& p = places();
    const auto issue = p.issue, next = p.next, last = p.last, maturity = p.maturity,
               settlement = p.settlement, dated = p.dated;
    const bool need_issue = text[issue].empty(), need_next = text[next].empty(),
               need_last = text[last].empty();
    if (given[dated] && !need_issue)
        return usage("--dated-date goes with an issue date derived from --maturity: give "
                     "--dated-date or --issue");
    // Dates not typed are derived, or else left empty for the form to refuse: they are
    // never missing on their own (the maturity or the settlement they come from is).
    derived[issue] = need_issue;
    derived[next] = need_next;
    derived[last] = need_last;
    if ((!need_issue && !need_next && !need_last) || text[maturity].empty()) return {};
    // A date the others are derived from that the form would refuse is refused here, as the
    // form refuses it (the form checks the derived dates before it).
    auto refused = [](int code, int field) {
        calc_outcome outcome = date_error(field, code > 0 && code < error_count ? error_message[code] : "");
        outcome.code = code;
        return outcome;
    };
    date_st end{}, settle{};
    if (const int code = enter_date_text(text[maturity], end); code != 0) return refused(code, id_maturity);
    if (need_last) {
        text[last] = text[maturity];
    } else if (const int code = enter_date_text(text[last], end); code != 0) {
        return refused(code, id_final_coupon);
    }
    if (!need_issue && !need_next) return {};
    if (text[settlement].empty()) return {};
    if (const int code = enter_date_text(text[settlement], settle); code != 0)
        return refused(code, id_settlement);
    s.M = checked_value(form, choice_groups[choice_coupons]);
    s.eom_rule = checked_value(form, choice_groups[choice_eom]);
    if (s.M <= 0 || 12 % s.M != 0) return {};
    const coupon_window window = coupon_window_around(s, settle, end);
    // The schedule's end is the date to correct: the maturity, or the final coupon typed.
    if (window.periods <= 0)
        return date_error(need_last ? id_maturity : id_final_coupon, "settlement " + std::string(text[settlement]) +
                                             " is not before the final coupon date " +
                                             date_text(end) + ": no coupon date to derive");
    const date_st previous = window.previous;
    const date_st following = window.next;
    auto schedule = [&] { return " of the coupon schedule ending " + date_text(end); };
    date_st typed{};
    if (!need_next && enter_date_text(text[next], typed) == 0 && typed.julian != following.julian)
        return date_error(id_next_coupon, "--next-coupon " + std::string(text[next]) +
                                              " is not the next coupon date after settlement" +
                                              schedule() + " (" + date_text(following) + ")");
    if (!need_issue && enter_date_text(text[issue], typed) == 0 &&
        typed.julian < previous.julian)
        return date_error(id_issue, "--issue " + std::string(text[issue]) + " is before the previous coupon date" +
                                        schedule() + " (" + date_text(previous) +
                                        "); give --next-coupon too for an odd long first coupon");
    if (need_next) text[next] = made[0] = date_text(following);
    if (need_issue) {
        date_st first{};
        if (given[dated] && !text[dated].empty()) {
            if (const int code = enter_date_text(text[dated], first); code != 0)
                return usage("--dated-date: " + refused(code, 0).message);
        }
        const bool odd = given[dated] && !text[dated].empty() && first.julian > previous.julian;
        text[issue] = odd ? text[dated] : std::string_view(made[1] = date_text(previous));
    }
    return {};
}
}  // namespace

namespace {
// A date the form refused that nobody typed is named by the field it came from: the deal
// date by the settlement date it copies (`deal_from`, or -1 for a typed deal date), a
// derived coupon date by the settlement or the maturity, the message saying what was derived.
void name_typed_date(calc_outcome& outcome, const std::string_view* text, const bool* derived,
                     std::ptrdiff_t deal_from) {
    const input_places& p = places();
    if (outcome.field == id_deal && deal_from >= 0) {
        outcome.field = inputs[deal_from].id;
        return;
    }
    for (const std::ptrdiff_t i : {p.issue, p.next, p.last}) {
        if (outcome.field != inputs[i].id || !derived[i]) continue;
        const bool from_maturity = i == p.last;
        outcome.field = from_maturity ? id_maturity : id_settlement;
        outcome.message += std::string(": --") + inputs[i].option +
                           (from_maturity ? " is the maturity date, "
                                          : " is derived from the settlement and maturity dates as ") +
                           shown(text[i]);
        return;
    }
}

template <typename Request>
calc_outcome run_validated(const Request& request, calc_state& s, std::string& warning,
                           request_workspace* space);

// The text of a choice of the request, or null.
const std::string* find_choice(const calc_request& request, const char* name) {
    const auto it = request.choices.find(name);
    return it != request.choices.end() ? &it->second : nullptr;
}
const std::string_view* find_choice(const row_request& request, std::string_view name) {
    for (const text_pair& choice : request.choices)
        if (choice.name == name) return &choice.value;
    return nullptr;
}
// The texts of the request's settle-days and calendar choices and its added closes.
template <typename Request>
settlement_request settlement_of(const Request& request, std::string_view (&room)[2]) {
    settlement_request rule;
    rule.holidays = request.holidays;
    if (const auto* days = find_choice(request, "settle-days")) rule.days = &(room[0] = *days);
    if (const auto* name = find_choice(request, "calendar")) rule.calendar = &(room[1] = *name);
    return rule;
}
}  // namespace

table_form& request_workspace::fresh_form(calc_state& s) {
    std::unique_ptr<table_form>& fresh = fresh_[s.security_number];
    if (!fresh) fresh = std::make_unique<table_form>(s);
    form_.reset(*fresh);
    return form_;
}

int calc_outcome::exit_status() const {
    switch (kind) {
    case outcome_kind::ok: return 0;
    case outcome_kind::fatal: return 1;
    default: return 2;
    }
}

std::string calc_outcome::error_text() const {
    switch (kind) {
    case outcome_kind::input: return "Error Invalid Input: " + message;
    case outcome_kind::fatal: return "Fatal Program Error: " + message;
    case outcome_kind::usage: return message;
    default: return {};
    }
}

int find_security(const std::string& text) {
    const std::string wanted = lower(text);
    if (!wanted.empty() && std::all_of(wanted.begin(), wanted.end(), [](unsigned char c) {
            return std::isdigit(c) != 0;
        })) {
        if (wanted.size() > 2) return -1;
        const int number = std::stoi(wanted);
        return number < security_count ? number : -1;
    }
    for (int i = 0; i < security_count; ++i)
        if (same_ignoring_case(wanted, securities[i].menu_item) || same_ignoring_case(wanted, securities[i].name))
            return i;
    for (const security_alias& alias : security_aliases)
        if (same_ignoring_case(wanted, alias.name)) return alias.security;
    return -1;
}

namespace {

// The edits (a letter added, dropped or changed) from one text to another, ignoring case.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            const std::size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string unknown_security(std::string_view text) {
    // Each security by the nearest of its names, menu item and aliases; near is a third of
    // the text's letters changed at most (two for a short text).
    std::size_t distance[security_count];
    for (int i = 0; i < security_count; ++i)
        distance[i] = std::min(edit_distance(text, securities[i].name), edit_distance(text, securities[i].menu_item));
    for (const security_alias& alias : security_aliases)
        distance[alias.security] = std::min(distance[alias.security], edit_distance(text, alias.name));
    const std::size_t near = std::max<std::size_t>(2, text.size() / 3);
    std::vector<int> nearest;
    for (int i = 0; i < security_count; ++i)
        if (distance[i] <= near) nearest.push_back(i);
    std::stable_sort(nearest.begin(), nearest.end(),
                     [&](int a, int b) { return distance[a] < distance[b]; });
    if (nearest.empty()) return "unknown security: " + shown(text);
    if (nearest.size() > 3) nearest.resize(3);
    std::string message = "unknown security '" + shown(text) + "'; did you mean ";
    for (std::size_t k = 0; k < nearest.size(); ++k) {
        if (k != 0) message += k + 1 == nearest.size() ? " or " : ", ";
        message += "'" + std::string(securities[nearest[k]].name) + "'";
    }
    return message + "?";
}

namespace {

// validate_request, the warnings of its inputs added to `warning`; with `space`, the form
// is the worker's.
template <typename Request>
calc_outcome validate(const Request& request, calc_state& s, std::string& warning,
                      request_workspace* space, trade_settlement& found) {
    if (request.security.empty()) return usage("a security is required (see --list)");
    const int number = find_security(std::string(request.security));
    if (number < 0) return usage(unknown_security(request.security));

    // As the menu command does: the number, the name and the class.
    s.security_number = number;
    security_control(s, col_name);
    s.security_type = security_control(s, col_class);

    // A fresh form of the security: what the catalogue shows and preselects.
    std::optional<table_form> own;
    table_form& form = space ? space->fresh_form(s) : own.emplace(s);

    for (const auto& [name, value] : request.choices) {
        const input_column* option = input_by_option(name);
        if (!option || option->kind != input_kind::choice)
            return usage("unknown choice --" + shown(name));
        // The solve-for group is settled below; a choice beyond the form, by run_request.
        if (option->group == nullptr || option->group == &choice_groups[choice_solve_for])
            continue;
        if (!form.is_shown(option->id))
            return usage("--" + std::string(name) + " is not an input of " + std::string(s.security_name));
        const choice_button* chosen = find_choice_value(*option->group, value);
        if (chosen == nullptr) {
            if (const char* meaning = refused_choice_value(*option->group, value))
                return usage("--" + std::string(name) + ": '" + shown(value) + "' is " + meaning +
                             ", which this calculator does not count; it counts " +
                             choice_names(*option->group));
            return usage("--" + std::string(name) + ": invalid value '" + shown(value) + "'");
        }
        form.check(chosen->id);
    }

    // The price format a typed price is read in, when the form has one.
    const choice_group& formats = choice_groups[choice_price_format];
    const choice_button* format = nullptr;
    if (form.is_shown(formats.shown_by))
        for (const choice_button& b : formats.buttons)
            if (format == nullptr && form.is_checked(b.id)) format = &b;

    // The texts as the form is given them, by input; `given` for those named at all.
    std::string_view text[input_count];
    date_buffer dates[input_count];
    std::string made[2];   // derived coupon dates
    bool given[input_count] = {};
    auto index_of = [](const input_column* input) { return input - inputs.data(); };
    const input_places& p = places();
    static const std::ptrdiff_t redemption = index_of(input_by_option("redemption"));
    // Prices typed in 32nds with a dash, [0] the redemption and [1] the target price: the
    // exact values the form's readings give way to (NaN for none), and the form's texts.
    double exact[2] = {std::nan(""), std::nan("")};
    std::string exact_texts[2];
    for (const auto& [name, value] : request.fields) {
        const input_column* option = input_by_option(name);
        if (!option || (option->kind != input_kind::field && option->kind != input_kind::field_alias &&
                        option->kind != input_kind::dated))
            return usage("unknown field --" + shown(name));
        const input_column* field =
            option->kind == input_kind::field_alias ? input_by_control(option->id) : option;
        // An empty text is an empty field, whether or not the security shows one (an empty
        // cell of a batch column that other securities take).
        const bool empty = value.empty();
        if (empty && (field->kind != input_kind::field || !form.is_shown(field->id))) continue;
        if (field->kind == input_kind::field && !form.is_shown(field->id))
            return usage("--" + std::string(name) + " is not a field of " + std::string(s.security_name));
        if (field->kind == input_kind::dated && !form.is_shown(id_next_coupon))
            return usage("--" + std::string(name) + " is not an input of " + std::string(s.security_name));
        if (given[index_of(field)] && !text[index_of(field)].empty() && !empty)
            return usage("--" + std::string(field->option) + " and --" + std::string(name) +
                         " name the same field: give one of them");
        const std::ptrdiff_t i = index_of(field);
        const std::string_view typed = normal_text(value, p.text[i], dates[i]);
        if (static_cast<int>(typed.size()) > option->limit)
            return usage("--" + std::string(name) + " holds at most " + std::to_string(option->limit) +
                         " characters");
        if (given[index_of(field)] && empty) continue;   // the other name's text stands
        if (i == p.rate || i == p.yield || i == p.discount_rate) add_warning(warning, field->option, value);
        given[i] = true;
        text[i] = typed;
        if (i != p.price && i != redemption) continue;
        const dash_price price = read_dash_price(field->option, typed);
        if (price.reading == dash_price::refused) return usage(price.message);
        if (price.reading == dash_price::read) {
            exact[i == p.price] = price.value;
            text[i] = exact_texts[i == p.price] = dash_price_text(price.value, field->limit);
        } else if (format != nullptr) {
            add_count_warning(warning, field->option, typed, *format);
        }
    }
    calc_outcome outcome;

    // The settlement from the deal date when only the deal is given (the days and the
    // calendar checked either way); then the deal date defaults to the settlement date, and
    // coupon dates not given are derived from the maturity.
    std::string_view room[2];
    const bool from_deal = form.is_shown(id_deal) && text[p.settlement].empty() && !text[p.deal].empty();
    int deal_code = 0;
    const std::string refusal = settle_from_deal(settlement_of(request, room), number,
                                                 from_deal ? text[p.deal] : std::string_view(),
                                                 found, deal_code);
    if (!refusal.empty()) return usage(refusal);
    if (from_deal && deal_code == 0) text[p.settlement] = found.text;
    const bool deal_from_settlement = form.is_shown(id_deal) && text[p.deal].empty();
    if (deal_from_settlement) text[p.deal] = text[p.settlement];
    bool derived[input_count] = {};
    derived[p.settlement] = from_deal && deal_code == 0;
    // A redemption not given at all is at par, as a holdings sheet leaves it out (the dialog
    // asks for it); an empty one stays an empty field.
    if (form.is_shown(id_redemption) && !given[redemption]) {
        text[redemption] = "100";
        derived[redemption] = true;
    }
    if (form.is_shown(id_next_coupon)) {
        calc_outcome disagreement = derive_coupon_dates(s, form, text, made, given, derived);
        if (disagreement.kind != outcome_kind::ok) return disagreement;
    } else if (given[p.dated]) {
        return usage("--dated-date is not an input of " + std::string(s.security_name));
    }

    // Every shown field not given at all, named at once.
    std::string missing;
    auto add_missing = [&](const std::string& name) {
        missing += (missing.empty() ? "--" : ", --") + name;
    };
    for (const std::ptrdiff_t i : p.form_fields()) {
        const input_column& input = inputs[i];
        if (input.id == id_target_price || input.id == id_target_yield ||
            input.id == id_discount_rate || input.id == id_deal)   // the deal: see above
            continue;
        if (!given[i] && !derived[i] && form.is_shown(input.id))
            add_missing(i == p.settlement && form.is_shown(id_deal) && text[p.deal].empty()
                            ? "settlement or --deal"
                            : input.option);
    }

    // Solve for: a target price implies the yield, a target yield or discount rate the price.
    const bool has_price = !text[p.price].empty();
    const bool has_yield = !text[p.yield].empty() || !text[p.discount_rate].empty();
    std::string solve_for;
    if (const auto* choice = find_choice(request, "solve-for")) {
        const choice_button* chosen = find_choice_value(choice_groups[choice_solve_for], *choice);
        if (chosen == nullptr)
            return usage("--solve-for: invalid value '" + shown(*choice) + "'");
        solve_for = chosen->name;
    }
    if (has_price && has_yield) return usage("give a target price or a target yield, not both");
    if (solve_for == "price" && has_price) return usage("--price contradicts --solve-for price");
    if (solve_for == "yield" && has_yield) return usage("a target yield contradicts --solve-for yield");
    if (solve_for.empty()) solve_for = has_price ? "yield" : has_yield ? "price" : "";
    if (solve_for.empty())
        solve_for = preset_button(s, choice_groups[choice_solve_for]) == id_solve_yield ? "yield"
                                                                                      : "price";
    if (solve_for == "yield" && !given[p.price] && form.is_shown(id_target_price))
        add_missing("price");
    if (solve_for == "price" && !given[p.yield] && !given[p.discount_rate]) {
        const bool yield = form.is_shown(id_target_yield), rate = form.is_shown(id_discount_rate);
        if (yield && rate) add_missing("yield or --discount-rate");
        else if (yield) add_missing("yield");
        else if (rate) add_missing("discount-rate");
    }
    // A settlement missing only for the deal date it comes from: that date's error below.
    if (deal_code != 0 && missing == "--settlement") missing.clear();
    if (!missing.empty()) return usage("missing " + missing + " for " + std::string(s.security_name));
    // A deal date the settlement is found from, refused as the form refuses it.
    if (deal_code != 0) {
        calc_outcome refused = date_error(id_deal, deal_code < error_count ? error_message[deal_code] : "");
        refused.code = deal_code;
        return refused;
    }

    for (const std::ptrdiff_t i : p.form_fields())
        if (given[i] || derived[i] || !text[i].empty()) form.set_text(inputs[i].id, text[i]);

    const input_column& steps = *p.steps;
    if (!request.steps.empty() && !form.is_shown(steps.id))
        return usage("--step is not an input of " + std::string(s.security_name));
    for (const auto& step : request.steps) {
        const auto at = step.find('@');
        if (at == std::string::npos) return usage("--step takes RATE@DATE: " + shown(step));
        date_buffer buffer;
        const std::string_view rate = form_rate(std::string_view(step).substr(0, at));
        const std::string_view date = form_date(std::string_view(step).substr(at + 1), buffer);
        if (static_cast<int>(rate.size()) > steps.limit ||
            static_cast<int>(date.size()) > steps.limit)
            return usage("--step entries hold at most " + std::to_string(steps.limit) +
                         " characters each");
        form.list(id_step_rates).emplace_back(rate);
        form.list(id_step_dates).emplace_back(date);
    }

    if (solve_for == "price") {
        form.check(id_solve_price);
        s.solve_for_price = 1;
        s.solve_for_yield = 0;
    } else {
        form.check(id_solve_yield);
        s.solve_for_price = 0;
        s.solve_for_yield = 1;
    }

    recorded_notices note;
    const int error = edit_input(s, form, note);
    if (error != 0) {
        outcome.kind = outcome_kind::input;
        outcome.code = error;
        outcome.field = form.focus();
        outcome.message = note.last;
        if (error >= 6 && error <= 9)
            name_typed_date(outcome, text, derived, deal_from_settlement ? p.settlement : -1);
        return outcome;
    }
    // The form read a price in 32nds from its decimal text: it has the exact value instead.
    if (!std::isnan(exact[0])) s.RV = exact[0];
    if (!std::isnan(exact[1])) s.P = exact[1];
    return outcome;
}

}  // namespace

calc_outcome validate_request(const calc_request& request, calc_state& s) {
    std::string warning;
    trade_settlement found;
    calc_outcome outcome = validate(request, s, warning, nullptr, found);
    outcome.warning = std::move(warning);
    outcome.calendar = found.calendar;
    outcome.settlement = found;
    return outcome;
}

int find_convention(std::string_view text) {
    const input_column& option = *input_by_option("convention");
    for (const choice_value& v : option.values)
        if (same_ignoring_case(text, v.text)) return v.value;
    return -1;
}

const char* convention_name(int convention) {
    for (const choice_value& v : input_by_option("convention")->values)
        if (v.value == convention) return v.text;
    return "";
}

calc_outcome run_request(const calc_request& request, calc_state& s) {
    std::string warning;
    calc_outcome outcome = run_validated(request, s, warning, nullptr);
    outcome.warning = std::move(warning);
    return outcome;
}

calc_outcome run_request(const row_request& request, calc_state& s, request_workspace& space) {
    std::string warning;
    calc_outcome outcome = run_validated(request, s, warning, &space);
    outcome.warning = std::move(warning);
    return outcome;
}

namespace {

template <typename Request>
calc_outcome run_validated(const Request& request, calc_state& s, std::string& warning,
                           request_workspace* space) {
    int convention = convention_street;
    if (const auto* choice = find_choice(request, "convention")) {
        convention = find_convention(*choice);
        if (convention < 0)
            return usage("--convention: invalid value '" + shown(*choice) + "'");
    }
    trade_settlement found;
    calc_outcome outcome = validate(request, s, warning, space, found);
    outcome.calendar = found.calendar;
    if (outcome.kind != outcome_kind::ok) return outcome;
    outcome.settlement = found;
    // The convention is not an input of the form: it is set on the validated state.
    s.convention = convention;
    try {
        if (convention == convention_treasury_auction) {
            const std::string refusal = treasury_auction_refusal(s);
            if (!refusal.empty()) return usage("--convention treasury-auction " + refusal);
        }
        compute_control(s);
    } catch (const fatal_error& e) {
        outcome.kind = outcome_kind::fatal;
        outcome.message = e.what();
    }
    return outcome;
}

}  // namespace
