// Scrolling and painting arithmetic of the report display window.
#include "reports/display_scroll.h"

#include <algorithm>

#include "calvorin.h"

void display_create(display_scroll& w, int ave_char_width, int height, int external_leading)
{
    w.cxChar = ave_char_width;
    w.cyChar = height + external_leading;
    w.nMaxWidth = (report_width + 1) * w.cxChar;
}

void display_fit(display_scroll& w, int widest)
{
    w.nMaxWidth = (std::max(report_width, widest) + 1) * w.cxChar;
}

void display_size(display_scroll& w, int line_count, int width, int height)
{
    w.cxClient = width;
    w.cyClient = height;
    w.nVscrollMax = std::max(0, line_count + 2 - w.cyClient / w.cyChar);
    w.nVscrollPos = 0;
    w.nHscrollMax = std::max(0, 2 + (w.nMaxWidth - w.cxClient) / w.cxChar);
    w.nHscrollPos = 0;
}

// Both bars clamp the same way: never above the range, never below 0.
static int clamp_increment(int increment, int pos, int max)
{
    return std::max(-pos, std::min(increment, max - pos));
}

int display_vscroll(display_scroll& w, int code, int thumb)
{
    int increment = 0;
    switch (code) {
    case sb_lineup: increment = -1; break;
    case sb_linedown: increment = 1; break;
    case sb_pageup: increment = std::min(-1, -(w.cyClient / w.cyChar)); break;
    case sb_pagedown: increment = std::max(1, w.cyClient / w.cyChar); break;
    case sb_thumbtrack: increment = thumb - w.nVscrollPos; break;
    case sb_top: increment = -w.nVscrollPos; break;
    case sb_bottom: increment = w.nVscrollMax - w.nVscrollPos; break;
    default: increment = 0; break;   // thumb released, end of scrolling
    }
    increment = clamp_increment(increment, w.nVscrollPos, w.nVscrollMax);
    w.nVscrollPos += increment;
    return increment;
}

int display_hscroll(display_scroll& w, int code, int thumb)
{
    int increment = 0;
    switch (code) {
    case sb_lineup: increment = -1; break;
    case sb_linedown: increment = 1; break;
    case sb_pageup: increment = -8; break;
    case sb_pagedown: increment = 8; break;
    case sb_thumbposition: increment = thumb - w.nHscrollPos; break;
    default: increment = 0; break;   // the horizontal view follows the thumb only on release
    }
    increment = clamp_increment(increment, w.nHscrollPos, w.nHscrollMax);
    w.nHscrollPos += increment;
    return increment;
}

paint_range display_paint_range(const display_scroll& w, int line_count, int top, int bottom)
{
    paint_range r;
    r.first = std::max(0, w.nVscrollPos + top / w.cyChar - 1);
    r.end = std::min(line_count, w.nVscrollPos + bottom / w.cyChar);
    return r;
}

int display_line_x(const display_scroll& w)
{
    return w.cxChar * (1 - w.nHscrollPos);
}

int display_line_y(const display_scroll& w, int line)
{
    return w.cyChar * (1 - w.nVscrollPos + line);
}

scroll_request display_key_request(int key)
{
    switch (key) {
    case vk_prior: return {bar_vertical, sb_pageup};
    case vk_next: return {bar_vertical, sb_pagedown};
    case vk_end: return {bar_vertical, sb_bottom};
    case vk_home: return {bar_vertical, sb_top};
    case vk_left: return {bar_horizontal, sb_pageup};     // 8 columns, not 1
    case vk_up: return {bar_vertical, sb_lineup};
    case vk_right: return {bar_horizontal, sb_pagedown};
    case vk_down: return {bar_vertical, sb_linedown};
    default: return {};
    }
}
