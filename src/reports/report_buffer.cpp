// The report buffer's append operations: fixed texts and printf-formatted lines.
#include "reports/report_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

void append_text(report_buffer& r, const char* text) {
    if (r.line_count < 0 || r.line_count >= report_capacity) return;
    char* line = r.display[r.line_count];
    std::strncpy(line, text, report_width);
    line[report_width] = '\0';
    ++r.line_count;
}

void append_wide_text(report_buffer& r, const char* text) {
    if (r.line_count < 0 || r.line_count >= report_capacity) return;
    char* line = r.display[r.line_count];
    std::strncpy(line, text, report_line_size - 1);
    line[report_line_size - 1] = '\0';
    ++r.line_count;
}

int widest_line(const report_buffer& r) {
    int widest = 0;
    for (int i = 0; i < r.line_count && i < report_capacity; ++i)
        widest = std::max(widest, static_cast<int>(std::strlen(r.display[i])));
    return widest;
}

namespace {

// The marker of a figure that is no finite number, or that its line has no room for: as
// wide as the field, or five wide where the format gives no width.
std::string no_figure(int width) { return std::string(width > 0 ? width : 5, '*'); }

// One formatted conversion: its text as printf gives it (a field widens to hold its
// figure), and the marker that stands in for it where the line has no room.
struct piece {
    std::string text;
    std::string marker;   // empty: the text stays whatever the line's length
};

// Formats one conversion `directive` ("%12.8f") of `args`.
piece format_one(const std::string& directive, char conversion, int width, bool is_long,
                 va_list& args) {
    char text[512];
    switch (conversion) {
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        const double value = va_arg(args, double);
        const int length = std::snprintf(text, sizeof text, directive.c_str(), value);
        if (!std::isfinite(value) || length < 0 || length >= static_cast<int>(sizeof text))
            return {no_figure(width), ""};
        if (width > 0 && length > width) return {text, no_figure(width)};
        return {text, ""};
    }
    case 's': std::snprintf(text, sizeof text, directive.c_str(), va_arg(args, const char*)); break;
    case 'c': std::snprintf(text, sizeof text, directive.c_str(), va_arg(args, int)); break;
    default:   // the integer conversions
        if (is_long)
            std::snprintf(text, sizeof text, directive.c_str(), va_arg(args, long));
        else
            std::snprintf(text, sizeof text, directive.c_str(), va_arg(args, int));
        break;
    }
    return {text, ""};
}

// The line from its pieces, each widened figure as printed or as its marker.
std::string join(const std::vector<piece>& pieces, bool markers) {
    std::string line;
    for (const piece& p : pieces) line += markers && !p.marker.empty() ? p.marker : p.text;
    return line;
}

}  // namespace

void append_line(report_buffer& r, const char* format, ...) {
    if (r.line_count < 0 || r.line_count >= report_capacity) return;
    // Each conversion on its own, as printf prints it: a field widens to hold its figure.
    // Only a figure that is no finite number, or one widened past what the line has room
    // for, shows as a row of stars in its field, so the rest of the line stays on it.
    std::vector<piece> pieces;
    va_list args;
    va_start(args, format);
    for (const char* p = format; *p;) {
        if (*p != '%') {
            const char* start = p;
            while (*p && *p != '%') ++p;
            pieces.push_back({std::string(start, p), ""});
            continue;
        }
        if (p[1] == '%') {
            pieces.push_back({"%", ""});
            p += 2;
            continue;
        }
        const char* start = p++;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        bool is_long = false;
        while (*p == 'l') {
            is_long = true;
            ++p;
        }
        if (!*p) break;
        const char conversion = *p++;
        pieces.push_back(format_one(std::string(start, p), conversion, width, is_long, args));
    }
    va_end(args);
    std::string line = join(pieces, false);
    if (static_cast<int>(line.size()) > report_width) line = join(pieces, true);
    std::strncpy(r.display[r.line_count], line.c_str(), report_width);
    r.display[r.line_count][report_width] = '\0';
    ++r.line_count;
}
