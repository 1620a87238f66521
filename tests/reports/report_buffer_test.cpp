// The report buffer's lines: figures as printf prints them, a row of stars only for a figure
// that is no number or that its line has no room for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "reports/report_buffer.h"

namespace {

std::string one_line(void (*append)(report_buffer&)) {
    auto r = std::make_unique<report_buffer>();
    append(*r);
    EXPECT_EQ(r->line_count, 1);
    return r->display[0];
}

std::string printf_text(const char* format, double value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Each row: a figure, the line printf gives, and the line the report holds.
TEST(ReportBuffer, FiguresWidenAsPrintfWidensThem) {
    struct row {
        const char* what;
        const char* format;
        double value;
        const char* expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const row rows[] = {
        {"within its field", "  Yield: %12.8f%%", 7.0, "  Yield:   7.00000000%"},
        // 120.790775 is ten characters in a field of nine: printf widens the field, and the
        // line of 43 characters has room.
        {"wider than its field", "  360-Day Simple Interest Rate: %9.6f%%", 120.79077549,
         "  360-Day Simple Interest Rate: 120.790775%"},
        {"a million redemption", "  Redemption Value: $%12.8f", 1000000.0,
         "  Redemption Value: $1000000.00000000"},
        // 54 characters exactly: "  Redemption Value: $" and 33 more.
        {"up to the line's width", "  Redemption Value: $%12.8f", 123456789012345678901234.0,
         nullptr},
        {"past the line's width", "  Redemption Value: $%12.8f", 1e30,
         "  Redemption Value: $************"},
        {"not finite", "  Yield: %12.8f%%", inf, "  Yield: ************%"},
        {"not a number", "  Convexity: %9.2f", std::nan(""), "  Convexity: *********"},
    };
    for (const row& r : rows) {
        auto buffer = std::make_unique<report_buffer>();
        append_line(*buffer, r.format, r.value);
        const std::string expected = r.expected ? r.expected : printf_text(r.format, r.value);
        EXPECT_EQ(std::string(buffer->display[0]), expected) << r.what;
        EXPECT_LE(std::string(buffer->display[0]).size(), 54u) << r.what;
    }
}

// Only the figure that widened is replaced; one that fits its field stays beside it.
TEST(ReportBuffer, OnlyTheWidenedFigureBecomesStars) {
    const std::string line = one_line([](report_buffer& r) {
        append_line(r, "  %d: %9.2f and %12.1f", 3, 1.5, 1e40);
    });
    EXPECT_EQ(line, "  3:      1.50 and ************");
}

// Fixed texts and formatted lines alike stop at 54 characters; the cash-flow report's lines
// may run to the buffer's wider line.
TEST(ReportBuffer, LinesAreCutToTheirWidth) {
    const std::string long_text(200, 'x');
    auto r = std::make_unique<report_buffer>();
    append_text(*r, long_text.c_str());
    append_line(*r, "%s", long_text.c_str());
    append_wide_text(*r, long_text.c_str());
    ASSERT_EQ(r->line_count, 3);
    EXPECT_EQ(std::string(r->display[0]), std::string(54, 'x'));
    EXPECT_EQ(std::string(r->display[1]), std::string(54, 'x'));
    EXPECT_EQ(std::string(r->display[2]), std::string(report_line_size - 1, 'x'));
    EXPECT_EQ(widest_line(*r), report_line_size - 1);
}
