// The report buffer's append operations: fixed texts and printf-formatted lines.
#pragma once
#include "calvorin.h"

// Appends a fixed text (cut to 54 characters); a line beyond the buffer's capacity is dropped.
void append_text(report_buffer& r, const char* text);
// Appends a printf-formatted line, cut to 54 characters.
void append_line(report_buffer& r, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
