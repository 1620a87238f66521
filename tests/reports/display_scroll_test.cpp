// Scroll ranges, steps, clamping, paint strips and keys of the report display window.
#include <gtest/gtest.h>

#include <vector>

#include "reports/display_scroll.h"

namespace {

display_scroll window_with(int cx, int cy, int lines, int width, int height)
{
    display_scroll w;
    display_create(w, cx, cy, 0);
    display_size(w, lines, width, height);
    return w;
}

// A report with lines wider than 54 characters (the cash flows beside redemption values of
// billions) scrolls over its widest line; the next report goes back to 55 characters.
TEST(DisplayScroll, WideReportWidensTheRange)
{
    struct row {
        int widest, max_width, hmax;
        const char* source;
    } rows[] = {
        {30, 55 * 8, 20, "a short report: 2 + (440 - 290) / 8"},
        {54, 55 * 8, 20, "lines of 54"},
        {56, 57 * 8, 2 + (456 - 290) / 8, "lines of 56: 57 characters"},
        {10, 55 * 8, 20, "a later, narrower report"},
    };
    display_scroll w;
    display_create(w, 8, 16, 0);
    for (const row& r : rows) {
        display_fit(w, r.widest);
        display_size(w, 30, 290, 0);
        EXPECT_EQ(w.nMaxWidth, r.max_width) << r.source;
        EXPECT_EQ(w.nHscrollMax, r.hmax) << r.source;
    }
}

// Ranges after a size notification: the Display command sends 290 by 0.
TEST(DisplayScroll, RangesFromSizeNotification)
{
    struct row {
        int cx, cy, lines, width, height;
        int vmax, hmax;
        const char* source;
    } rows[] = {
        {8, 16, 30, 290, 0, 32, 20, "Display command: 30 + 2, 2 + (440 - 290) / 8"},
        {8, 16, 30, 290, 260, 16, 20, "client 260 high: 30 + 2 - 16"},
        {8, 16, 30, 440 + 16, 260, 16, 0, "client nMaxWidth + 2 cxChar wide"},
        {8, 16, 0, 290, 0, 2, 20, "empty buffer"},
        {8, 16, 0, 290, 300, 0, 20, "empty buffer, tall client"},
        {7, 15, 100, 290, 0, 102, 2 + (385 - 290) / 7, "print-sized report"},
    };
    for (const row& r : rows) {
        display_scroll w = window_with(r.cx, r.cy, r.lines, r.width, r.height);
        EXPECT_EQ(w.nMaxWidth, 55 * r.cx) << r.source;
        EXPECT_EQ(w.nVscrollMax, r.vmax) << r.source;
        EXPECT_EQ(w.nHscrollMax, r.hmax) << r.source;
        EXPECT_EQ(w.nVscrollPos, 0) << r.source;
        EXPECT_EQ(w.nHscrollPos, 0) << r.source;
    }
}

TEST(DisplayScroll, CreationMeasuresLineHeightWithLeading)
{
    display_scroll w;
    display_create(w, 7, 14, 2);
    EXPECT_EQ(w.cxChar, 7);
    EXPECT_EQ(w.cyChar, 16);
    EXPECT_EQ(w.nMaxWidth, 385);
}

// Vertical requests applied one after another to a 30-line report.
TEST(DisplayScroll, VerticalSequence)
{
    struct step {
        int code, thumb, applied, pos;
    };
    struct row {
        int height;
        std::vector<step> steps;
        const char* source;
    } rows[] = {
        {0,
         {{sb_lineup, 0, 0, 0}, {sb_pageup, 0, 0, 0}, {sb_pagedown, 0, 1, 1},
          {sb_linedown, 0, 1, 2}, {sb_pageup, 0, -1, 1}, {sb_bottom, 0, 31, 32},
          {sb_linedown, 0, 0, 32}, {sb_pagedown, 0, 0, 32}, {sb_top, 0, -32, 0}},
         "height 0: a page is one line, bottom shows line 32 at the top"},
        {260,
         {{sb_pagedown, 0, 16, 16}, {sb_pagedown, 0, 0, 16}, {sb_pageup, 0, -16, 0},
          {sb_thumbtrack, 40, 16, 16}, {sb_thumbtrack, 3, -13, 3},
          {sb_thumbposition, 9, 0, 3}, {sb_endscroll, 0, 0, 3}, {sb_thumbtrack, -5, -3, 0}},
         "height 260: pages of 16 lines, thumb tracking clamped"},
    };
    for (const row& r : rows) {
        display_scroll w = window_with(8, 16, 30, 290, r.height);
        for (const step& s : r.steps) {
            EXPECT_EQ(display_vscroll(w, s.code, s.thumb), s.applied)
                << r.source << ", code " << s.code << " thumb " << s.thumb;
            EXPECT_EQ(w.nVscrollPos, s.pos) << r.source << ", code " << s.code;
        }
    }
}

TEST(DisplayScroll, HorizontalMovesOnlyOnRelease)
{
    display_scroll w = window_with(8, 16, 30, 290, 0);   // nHscrollMax 20
    struct step {
        int code, thumb, applied, pos;
    } steps[] = {
        {sb_lineup, 0, 0, 0}, {sb_pagedown, 0, 8, 8}, {sb_linedown, 0, 1, 9},
        {sb_thumbtrack, 15, 0, 9}, {sb_top, 0, 0, 9}, {sb_bottom, 0, 0, 9},
        {sb_thumbposition, 15, 6, 15}, {sb_pagedown, 0, 5, 20}, {sb_linedown, 0, 0, 20},
        {sb_pageup, 0, -8, 12}, {sb_thumbposition, 0, -12, 0},
    };
    for (const step& s : steps) {
        EXPECT_EQ(display_hscroll(w, s.code, s.thumb), s.applied) << "code " << s.code;
        EXPECT_EQ(w.nHscrollPos, s.pos) << "code " << s.code;
    }
}

TEST(DisplayScroll, SizeNotificationReturnsToTopLeft)
{
    display_scroll w = window_with(8, 16, 30, 290, 0);
    display_vscroll(w, sb_bottom, 0);
    display_hscroll(w, sb_pagedown, 0);
    display_size(w, 10, 290, 0);
    EXPECT_EQ(w.nVscrollPos, 0);
    EXPECT_EQ(w.nHscrollPos, 0);
    EXPECT_EQ(w.nVscrollMax, 12);
}

TEST(DisplayScroll, PaintStripsAndCellPositions)
{
    struct row {
        int vpos, lines, top, bottom, first, end;
        const char* source;
    } rows[] = {
        {0, 30, 40, 80, 1, 5, "strip 40..80 redraws lines 1 to 4"},
        {0, 3, 40, 80, 1, 3, "only lines that exist"},
        {0, 0, 0, 300, 0, 0, "empty buffer paints nothing"},
        {10, 30, 0, 300, 9, 28, "scrolled by 10: one line above the window too"},
        {32, 30, 0, 300, 31, 30, "scrolled past the end: nothing"},
    };
    for (const row& r : rows) {
        display_scroll w = window_with(8, 16, 30, 290, 0);
        display_vscroll(w, sb_thumbtrack, r.vpos);
        paint_range p = display_paint_range(w, r.lines, r.top, r.bottom);
        EXPECT_EQ(p.first, r.first) << r.source;
        EXPECT_EQ(p.end, r.end) << r.source;
    }

    display_scroll w = window_with(8, 16, 30, 290, 0);
    EXPECT_EQ(display_line_x(w), 8);
    EXPECT_EQ(display_line_y(w, 0), 16);
    display_vscroll(w, sb_linedown, 0);
    display_hscroll(w, sb_pagedown, 0);
    EXPECT_EQ(display_line_x(w), 8 * (1 - 8));
    EXPECT_EQ(display_line_y(w, 1), 16);
}

TEST(DisplayScroll, KeysBecomeScrollRequests)
{
    struct row {
        int key;
        scroll_bar bar;
        int code;
    } rows[] = {
        {vk_prior, bar_vertical, sb_pageup},   {vk_next, bar_vertical, sb_pagedown},
        {vk_end, bar_vertical, sb_bottom},     {vk_home, bar_vertical, sb_top},
        {vk_left, bar_horizontal, sb_pageup},  {vk_up, bar_vertical, sb_lineup},
        {vk_right, bar_horizontal, sb_pagedown}, {vk_down, bar_vertical, sb_linedown},
        {13, bar_none, sb_endscroll},          {32, bar_none, sb_endscroll},
    };
    for (const row& r : rows) {
        scroll_request q = display_key_request(r.key);
        EXPECT_EQ(q.bar, r.bar) << "key " << r.key;
        if (r.bar != bar_none) {
            EXPECT_EQ(q.code, r.code) << "key " << r.key;
        }
    }
}

}  // namespace
