// The report buffer's append operations: fixed texts and printf-formatted lines.
#pragma once
#include "calvorin.h"

// Appends a fixed text (cut to 54 characters); a line beyond the buffer's capacity is dropped.
void append_text(report_buffer& r, const char* text);
// Appends a line of the cash-flow report, which may be wider than the other reports (cut to
// the buffer's line, 120 characters).
void append_wide_text(report_buffer& r, const char* text);
// Appends a printf-formatted line, each figure as printf prints it (a field widens); a
// figure that is no finite number, or widened past the line's 54 characters, is a row of
// stars as wide as its field. A line still too long is cut to 54 characters.
void append_line(report_buffer& r, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The length of the longest line in use.
int widest_line(const report_buffer& r);
