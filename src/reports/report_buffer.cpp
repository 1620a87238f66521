// The report buffer's append operations: fixed texts and printf-formatted lines.
#include "reports/report_buffer.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

void append_text(report_buffer& r, const char* text) {
    if (r.line_count < 0 || r.line_count >= report_capacity) return;
    char* line = r.display[r.line_count];
    std::strncpy(line, text, report_line_size - 1);
    line[report_line_size - 1] = '\0';
    ++r.line_count;
}

namespace {

// The marker of a figure that is no finite number or is wider than its field: as wide as
// the field, or five wide where the format gives no width.
std::string no_figure(int width) { return std::string(width > 0 ? width : 5, '*'); }

// Formats one conversion `directive` ("%12.8f") of `args` into `out`.
void format_one(std::string& out, const std::string& directive, char conversion, int width,
                bool is_long, va_list& args) {
    char text[128];
    switch (conversion) {
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        const double value = va_arg(args, double);
        const int length = std::snprintf(text, sizeof text, directive.c_str(), value);
        if (!std::isfinite(value) || length < 0 || length >= static_cast<int>(sizeof text) ||
            (width > 0 && length > width))
            out += no_figure(width);
        else
            out += text;
        return;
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
    out += text;
}

}  // namespace

void append_line(report_buffer& r, const char* format, ...) {
    if (r.line_count < 0 || r.line_count >= report_capacity) return;
    // Each conversion on its own, so that a figure that does not fit shows as ***** rather
    // than as inf, nan or more digits than its field (which would push the rest off the line).
    std::string line;
    va_list args;
    va_start(args, format);
    for (const char* p = format; *p;) {
        if (*p != '%') {
            line.push_back(*p++);
            continue;
        }
        if (p[1] == '%') {
            line.push_back('%');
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
        format_one(line, std::string(start, p), conversion, width, is_long, args);
    }
    va_end(args);
    std::strncpy(r.display[r.line_count], line.c_str(), report_line_size - 1);
    r.display[r.line_count][report_line_size - 1] = '\0';
    ++r.line_count;
}
