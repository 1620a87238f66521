// The report buffer's append operations: fixed texts and printf-formatted lines.
#include "reports/report_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void append_text(report_buffer& r, const char* text) {
    if (r.line_count < 0 || r.line_count >= report_capacity) return;
    char* line = r.display[r.line_count];
    std::strncpy(line, text, report_line_size - 1);
    line[report_line_size - 1] = '\0';
    ++r.line_count;
}

void append_line(report_buffer& r, const char* format, ...) {
    if (r.line_count < 0 || r.line_count >= report_capacity) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(r.display[r.line_count], report_line_size, format, args);
    va_end(args);
    ++r.line_count;
}
