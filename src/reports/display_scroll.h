// Scrolling and painting arithmetic of the report display window, kept apart from any toolkit.
#pragma once

// Scroll request codes of both bars (ORDER SCROLL: the window's key table and bars use them).
enum scroll_code : int {
    sb_lineup = 0, sb_linedown = 1, sb_pageup = 2, sb_pagedown = 3,
    sb_thumbposition = 4, sb_thumbtrack = 5, sb_top = 6, sb_bottom = 7, sb_endscroll = 8,
};

enum scroll_bar : int { bar_none = 0, bar_vertical = 1, bar_horizontal = 2 };

// Virtual key codes the window answers to.
enum display_key : int {
    vk_prior = 33, vk_next = 34, vk_end = 35, vk_home = 36,
    vk_left = 37, vk_up = 38, vk_right = 39, vk_down = 40,
};

// The window's state across messages: cell size, client size, positions and ranges.
// Every division truncates toward zero.
struct display_scroll {
    int cxChar = 0;       // average character width, pixels
    int cyChar = 0;       // character height plus external leading, pixels
    int cxClient = 0;     // from the last size notification
    int cyClient = 0;
    int nMaxWidth = 0;    // 55 characters: the width of a report line (more for a wider one)
    int nVscrollPos = 0;  // report line at the top of the window
    int nVscrollMax = 0;
    int nHscrollPos = 0;  // character columns scrolled off to the left
    int nHscrollMax = 0;
};

// The report lines to paint for an update strip: [first, end).
struct paint_range {
    int first = 0;
    int end = 0;
};

// A key turned into a scroll request; bar_none for keys the window ignores.
struct scroll_request {
    scroll_bar bar = bar_none;
    int code = sb_endscroll;
};

// Creation: measure the font once.
void display_create(display_scroll& w, int ave_char_width, int height, int external_leading);
// A new report whose longest line is `widest` characters: the width to scroll over, 55
// characters or one more than that line.
void display_fit(display_scroll& w, int widest);
// Size notification: new ranges, both positions back to 0.
void display_size(display_scroll& w, int line_count, int width, int height);
// A scroll request; returns the change actually applied (lines or columns), 0 for none.
int display_vscroll(display_scroll& w, int code, int thumb);
int display_hscroll(display_scroll& w, int code, int thumb);
// Lines to repaint for the strip from `top` to `bottom` (bottom exclusive, pixels).
paint_range display_paint_range(const display_scroll& w, int line_count, int top, int bottom);
// Top-left corner of the cell of report line `line`.
int display_line_x(const display_scroll& w);
int display_line_y(const display_scroll& w, int line);
scroll_request display_key_request(int key);
