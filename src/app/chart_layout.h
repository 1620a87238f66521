// The price/yield chart's layout: the axes and their ticks, the plot in pixels, the summary's
// lines and the legend's place, measured with the label font and kept apart from painting.
#pragma once

#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>
#include <array>
#include <vector>

#include "reports/price_yield_chart.h"

class QFontMetrics;

// The length of the tick marks, and the width of a line's sample in the legend.
inline constexpr double tick_length = 4.0;
inline constexpr double legend_sample = 26.0;

// One axis: the range it spans, widened to whole ticks, and the ticks themselves.
struct chart_axis {
    double low = 0.0;
    double high = 1.0;
    double step = 1.0;
    int decimals = 0;            // enough to write every tick exactly
    std::vector<double> ticks;   // ascending, low and high included
};

// Ticks a step of 1, 2, 2.5 or 5 times a power of ten apart, at most `max_ticks` of them
// (at least 2), spanning [low, high]. An empty range is opened around its value.
chart_axis choose_axis(double low, double high, int max_ticks);

// A tick's label: the yield axis in percent ("6.5%"), the price axis per 100 ("97.50").
QString tick_label(const chart_axis& axis, double value, bool percent);

// Data to pixels. The yield axis runs in percent, left to right; the price axis upwards.
struct chart_frame {
    QRectF plot;       // the plotting area, in widget pixels
    chart_axis yield;  // percent
    chart_axis price;  // per 100

    QPointF to_pixel(double yield_fraction, double price) const;
    double yield_at(double x) const;   // fraction
    double price_at(double y) const;
};

// Everything the window paints, in pixels.
struct chart_plot {
    chart_frame frame;
    QPolygonF curve;     // one point per engine price, in ascending yield
    QLineF tangent;      // the duration line across the curve's yields
    QPointF current;     // (Y, price)
    // The legend's box: a corner of the plot that nothing crosses, or else a band of its own
    // below the yield axis's title, the plot made shorter to hold it.
    QRectF legend;
    std::array<QString, 4> legend_texts;     // the entries as they fit: in full, or in brief
    std::array<QPointF, 4> legend_samples;   // where each entry's sample starts, mid-row
};

// The legend's entries, in the order drawn: the curve, the line, the gap, the point, in the
// security's own terms; the line is the modified duration's only where the security has one.
std::array<QString, 4> legend_entries(const price_yield_chart& data);
// The same in brief, for a legend outside the plot where the axis titles name the terms.
std::array<QString, 4> legend_brief_entries(const price_yield_chart& data);
// The line above the plot: the calculated yield and price, and what the line's slope is.
QString chart_summary(const price_yield_chart& data);
// The same summary in as few lines as `width` pixels hold, broken only between its figures;
// a figure wider than the width alone is shortened with an ellipsis.
QStringList summary_lines(const price_yield_chart& data, const QFontMetrics& m, double width);

// Lays the chart out in `area`: margins for the tick labels and axis titles measured with
// `labels`, as many ticks as fit without crowding, the price range covering both the curve
// and the tangent, and the legend in the first free corner (top right, then bottom left,
// where a falling curve leaves room); with no corner free, in a band under the plot, its
// entries in as many columns as the width holds.
chart_plot plot_chart(const price_yield_chart& data, const QRectF& area, const QFontMetrics& labels);
