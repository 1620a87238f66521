// The price/yield chart's layout: the axes and their ticks, the plot in pixels, the summary's
// lines and the legend's place, measured with the label font and kept apart from painting.
#include "app/chart_layout.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace {

// Digits after the point that write `step` exactly (0.25 needs 2, 5 needs none).
int decimals_of(double step)
{
    for (int d = 0; d < 6; ++d) {
        const double scaled = step * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) return d;
    }
    return 6;
}

double widest_label(const chart_axis& axis, bool percent, const QFontMetrics& m)
{
    double widest = 0.0;
    for (double t : axis.ticks)
        widest = std::max<double>(widest, m.horizontalAdvance(tick_label(axis, t, percent)));
    return widest;
}

// Whether any of the plotted lines or the point's guides pass through `box`.
bool crosses(const chart_plot& plot, const QRectF& box)
{
    const QRectF near = box.adjusted(-4, -4, 4, 4);
    auto segment_crosses = [&near](QPointF a, QPointF b) {
        const int samples = 2 + int(QLineF(a, b).length() / 2);
        for (int i = 0; i <= samples; ++i)
            if (near.contains(a + (b - a) * (double(i) / samples))) return true;
        return false;
    };
    for (int i = 1; i < plot.curve.size(); ++i)
        if (segment_crosses(plot.curve[i - 1], plot.curve[i])) return true;
    const QRectF& area = plot.frame.plot;
    return segment_crosses(plot.tangent.p1(), plot.tangent.p2()) ||
           segment_crosses(plot.current, QPointF(plot.current.x(), area.bottom())) ||
           segment_crosses(plot.current, QPointF(area.left(), plot.current.y()));
}

constexpr const char* summary_gap = "    ";   // between the summary's figures

// The summary's figures: the yield, the price, the line's slope.
QStringList summary_figures(const price_yield_chart& data)
{
    QStringList figures = {QStringLiteral("%1 %2%").arg(QString::fromLatin1(data.yield_term))
                               .arg(data.current.yield * 100.0, 0, 'f', 4),
                           QStringLiteral("%1 %2").arg(QString::fromLatin1(data.price_term))
                               .arg(data.current.price, 0, 'f', 4)};
    if (data.own_duration)
        figures << QStringLiteral("Modified duration %1").arg(data.modified_duration, 0, 'f', 4);
    else   // no duration of its own: the price's change per basis point of the plotted yield
        figures << QStringLiteral("Tangent: %1 per basis point")
                       .arg(-data.modified_duration * data.full_price / 10000.0, 0, 'f', 6);
    return figures;
}

}  // namespace

std::array<QString, 4> legend_entries(const price_yield_chart& data)
{
    const QString price = QString::fromLatin1(data.price_term);
    const QString yield = QString::fromLatin1(data.yield_term).toLower();
    if (data.own_duration)
        return {price + QStringLiteral(" at ") + yield, QStringLiteral("Modified duration line"),
                QStringLiteral("Convexity (gap)"), QStringLiteral("Calculated yield and price")};
    return {price + QStringLiteral(" at ") + yield, QStringLiteral("Tangent at the calculated point"),
            QStringLiteral("Gap to the tangent"), QStringLiteral("Calculated yield and price")};
}

std::array<QString, 4> legend_brief_entries(const price_yield_chart& data)
{
    const QString price = QString::fromLatin1(data.price_term);
    if (data.own_duration)
        return {price, QStringLiteral("Duration line"), QStringLiteral("Convexity"),
                QStringLiteral("Calculated point")};
    return {price, QStringLiteral("Tangent"), QStringLiteral("Gap"), QStringLiteral("Calculated point")};
}

QString chart_summary(const price_yield_chart& data)
{
    return summary_figures(data).join(QLatin1String(summary_gap));
}

QStringList summary_lines(const price_yield_chart& data, const QFontMetrics& m, double width)
{
    QStringList lines;
    for (const QString& figure : summary_figures(data)) {
        const QString longer = lines.isEmpty() ? QString() : lines.last() + QLatin1String(summary_gap) + figure;
        if (!lines.isEmpty() && m.horizontalAdvance(longer) <= width)
            lines.last() = longer;
        else
            lines << m.elidedText(figure, Qt::ElideRight, int(width));
    }
    return lines;
}

chart_axis choose_axis(double low, double high, int max_ticks)
{
    if (high < low) std::swap(low, high);
    if (!(high - low > 1e-12)) {
        const double half = std::max(std::fabs(low) * 0.01, 1e-6);
        low -= half;
        high += half;
    }
    max_ticks = std::max(2, max_ticks);
    const double raw = (high - low) / (max_ticks - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    chart_axis axis;
    // The first of the steps 1, 2, 2.5, 5, 10 (times the magnitude) that needs few enough ticks.
    for (double multiple : {1.0, 2.0, 2.5, 5.0, 10.0, 20.0}) {
        const double step = multiple * magnitude;
        const double first = std::floor(low / step + 1e-9);
        const double last = std::ceil(high / step - 1e-9);
        if (last - first + 1 <= max_ticks || multiple == 20.0) {
            axis.step = step;
            axis.low = first * step;
            axis.high = last * step;
            axis.decimals = decimals_of(step);
            for (double k = first; k <= last + 0.5; ++k) axis.ticks.push_back(k * step);
            break;
        }
    }
    return axis;
}

QString tick_label(const chart_axis& axis, double value, bool percent)
{
    if (std::fabs(value) < axis.step * 1e-9) value = 0.0;   // no "-0"
    QString text = QString::number(value, 'f', axis.decimals);
    if (percent) text += QLatin1Char('%');
    return text;
}

QPointF chart_frame::to_pixel(double yield_fraction, double p) const
{
    const double x = plot.left() +
                     (yield_fraction * 100.0 - yield.low) / (yield.high - yield.low) * plot.width();
    const double y = plot.bottom() - (p - price.low) / (price.high - price.low) * plot.height();
    return {x, y};
}

double chart_frame::yield_at(double x) const
{
    return (yield.low + (x - plot.left()) / plot.width() * (yield.high - yield.low)) / 100.0;
}

double chart_frame::price_at(double y) const
{
    return price.low + (plot.bottom() - y) / plot.height() * (price.high - price.low);
}

namespace {

// The axes, the curve, the line and the point in `area`, the legend not yet placed.
chart_plot plot_data(const price_yield_chart& data, const QRectF& area, const QFontMetrics& labels)
{
    chart_plot out;
    const double line = labels.height();

    // The data: yields in percent; prices of the curve and of the tangent at its ends.
    double y_low = data.current.yield * 100.0, y_high = y_low;
    double p_low = data.current.price, p_high = p_low;
    for (const chart_point& c : data.curve) {
        y_low = std::min(y_low, c.yield * 100.0);
        y_high = std::max(y_high, c.yield * 100.0);
        p_low = std::min(p_low, c.price);
        p_high = std::max(p_high, c.price);
    }
    if (!data.curve.empty()) {
        for (double y : {data.curve.front().yield, data.curve.back().yield}) {
            p_low = std::min(p_low, data.tangent(y));
            p_high = std::max(p_high, data.tangent(y));
        }
    }
    const double pad = 0.03 * (p_high - p_low);   // the curve keeps clear of the frame
    p_low -= pad;
    p_high += pad;

    // Bottom: tick marks, labels, the axis title. Left: the price labels and the rotated title.
    const double bottom_margin = tick_length + 4 + line + 6 + line;
    const double title_band = line + 8;
    double left_margin = title_band + labels.horizontalAdvance(QStringLiteral("000.00")) + 8;
    QRectF plot = area.adjusted(left_margin, line / 2, -labels.averageCharWidth() * 3, -bottom_margin);

    // About two and a half lines between price ticks, a label and a half between yield ticks.
    out.frame.price = choose_axis(p_low, p_high, int(plot.height() / (2.5 * line)) + 1);
    left_margin = title_band + widest_label(out.frame.price, false, labels) + tick_length + 6;
    plot.setLeft(area.left() + left_margin);
    const double x_label = labels.horizontalAdvance(QStringLiteral("00.00%"));
    out.frame.yield = choose_axis(y_low, y_high, int(plot.width() / (x_label + 2 * line)) + 1);
    out.frame.plot = plot;

    for (const chart_point& c : data.curve) out.curve << out.frame.to_pixel(c.yield, c.price);
    if (!data.curve.empty()) {
        const double first = data.curve.front().yield, last = data.curve.back().yield;
        out.tangent = QLineF(out.frame.to_pixel(first, data.tangent(first)),
                             out.frame.to_pixel(last, data.tangent(last)));
    }
    out.current = out.frame.to_pixel(data.current.yield, data.current.price);

    return out;
}

}  // namespace

chart_plot plot_chart(const price_yield_chart& data, const QRectF& area, const QFontMetrics& labels)
{
    chart_plot out = plot_data(data, area, labels);
    const QRectF& plot = out.frame.plot;
    const std::array<QString, 4> entries = legend_entries(data);
    const double row = labels.height() + 4;
    double text_width = 0.0;
    for (const QString& e : entries) text_width = std::max<double>(text_width, labels.horizontalAdvance(e));
    const QSizeF legend(8 + legend_sample + 10 + text_width + 10, 4 * row + 8);
    const QPointF corners[] = {QPointF(plot.right() - 10 - legend.width(), plot.top() + 10),
                               QPointF(plot.left() + 10, plot.bottom() - 10 - legend.height())};
    for (const QPointF& corner : corners)
        if (plot.contains(QRectF(corner, legend)) && !crosses(out, QRectF(corner, legend))) {
            out.legend = QRectF(corner, legend);
            out.legend_texts = entries;
            for (int i = 0; i < 4; ++i)
                out.legend_samples[i] = QPointF(corner.x() + 8, corner.y() + 4 + row * i + row / 2);
            return out;
        }

    // No corner is free: the entries in brief, the axis titles saying the rest, go in a band
    // under the yield axis's title, in as many columns as the width holds, and the plot
    // gives up the band's height.
    const std::array<QString, 4> brief = legend_brief_entries(data);
    const double column_gap = 16;
    int columns = 4;
    std::array<double, 4> column_width{};
    double band_width = 0.0;
    for (; columns >= 1; --columns) {
        column_width.fill(0.0);
        for (int i = 0; i < 4; ++i)
            column_width[i % columns] = std::max<double>(
                column_width[i % columns], legend_sample + 10 + labels.horizontalAdvance(brief[i]));
        band_width = 8 + 10 + column_gap * (columns - 1);
        for (int c = 0; c < columns; ++c) band_width += column_width[c];
        if (band_width <= area.width() || columns == 1) break;
    }
    const int rows = (4 + columns - 1) / columns;
    const QSizeF band(std::min(band_width, area.width()), rows * row + 8);
    out = plot_data(data, area.adjusted(0, 0, 0, -(band.height() + 6)), labels);
    const QPointF corner(area.center().x() - band.width() / 2, area.bottom() - band.height());
    out.legend = QRectF(corner, band);
    out.legend_texts = brief;
    for (int i = 0; i < 4; ++i) {
        double x = corner.x() + 8;
        for (int c = 0; c < i % columns; ++c) x += column_width[c] + column_gap;
        out.legend_samples[i] = QPointF(x, corner.y() + 4 + row * (i / columns) + row / 2);
    }
    return out;
}
