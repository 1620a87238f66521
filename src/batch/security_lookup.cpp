// The security a text names: by number, name, menu item or alias; the nearest names of a
// text that names none.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "batch/messages.h"
#include "batch/request.h"
#include "core/catalogue.h"

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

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

// Whether `name` begins with `text` (three letters at least), ignoring case.
bool begins_with(std::string_view name, std::string_view text) {
    return text.size() >= 3 && name.size() > text.size() &&
           same_ignoring_case(name.substr(0, text.size()), text);
}

std::string unknown_security(std::string_view text) {
    // Each security by the nearest of its names, menu item and aliases; near is a third of
    // the text's letters changed at most (two for a short text). A name the text begins
    // ("Corporate", "treasury z") is nearer than any.
    std::size_t distance[security_count];
    for (int i = 0; i < security_count; ++i)
        distance[i] = begins_with(securities[i].name, text) || begins_with(securities[i].menu_item, text)
                          ? 0
                          : std::min(edit_distance(text, securities[i].name),
                                     edit_distance(text, securities[i].menu_item));
    for (const security_alias& alias : security_aliases)
        distance[alias.security] = std::min(distance[alias.security], edit_distance(text, alias.name));
    const std::size_t near = std::max<std::size_t>(2, text.size() / 3);
    std::vector<int> nearest;
    for (int i = 0; i < security_count; ++i)
        if (distance[i] <= near) nearest.push_back(i);
    std::stable_sort(nearest.begin(), nearest.end(),
                     [&](int a, int b) { return distance[a] < distance[b]; });
    if (nearest.empty()) return "unknown security: " + shown(text);
    if (nearest.size() > 4) nearest.resize(4);   // a family has four at most
    std::string message = "unknown security '" + shown(text) + "'; did you mean ";
    for (std::size_t k = 0; k < nearest.size(); ++k) {
        if (k != 0) message += k + 1 == nearest.size() ? " or " : ", ";
        ((message += '\'') += securities[nearest[k]].name) += '\'';
    }
    return message + "?";
}
