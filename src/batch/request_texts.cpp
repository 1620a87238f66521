// The texts of a request: rates typed as fractions, prices in 32nds, counts that carry.
#include "batch/request_steps.h"

#include <charconv>

#include "batch/messages.h"

namespace request_detail {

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

}  // namespace request_detail
