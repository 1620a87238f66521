// The price/yield chart window: the engine's clean prices against the yield, the current
// point and the modified duration line, with the layout arithmetic kept apart from painting.
#include "app/chart_window.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/platform.h"

namespace {

const QColor curve_colour(0, 70, 140);
const QColor tangent_colour(205, 95, 0);
const QColor point_colour(175, 0, 0);
const QColor grid_colour(226, 226, 226);
const QColor frame_colour(90, 90, 90);
const QColor text_colour(30, 30, 30);
const QColor gap_colour(0, 70, 140, 30);

constexpr double outer_margin = 12.0;
constexpr double tick_length = 4.0;
constexpr double legend_sample = 26.0;   // the width of a line's sample in the legend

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

ChartWindow::ChartWindow(QWidget* parent)
    : QWidget(parent), label_font_(dialog_font(9)), caption_font_(dialog_font(9))
{
    setObjectName(QStringLiteral("price_yield_chart"));
    caption_font_.setBold(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("close"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip(QStringLiteral("Close (Esc)"));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    connect(close_, &QToolButton::clicked, this, &QWidget::hide);
    setMinimumSize(360, 260);
    resize(chart_width, chart_height);
    hide();
}

void ChartWindow::set_chart(price_yield_chart data, const QString& title)
{
    data_ = std::move(data);
    setWindowTitle(title);
    update();
}

int ChartWindow::caption_height() const
{
    return QFontMetrics(caption_font_).height() + 6;
}

void ChartWindow::resizeEvent(QResizeEvent*)
{
    const int side = caption_height() - 2;
    close_->setGeometry(width() - 2 - side - 1, 3, side, side - 2);
}

void ChartWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Clicked or focused, the chart comes in front of the report window where the two overlap.
void ChartWindow::focusInEvent(QFocusEvent* event)
{
    raise();
    QWidget::focusInEvent(event);
}

QStringList ChartWindow::header_lines() const
{
    return summary_lines(data_, QFontMetrics(label_font_), width() - 2 * outer_margin);
}

// Below the caption and the summary's lines, inside the outer margin.
QRectF ChartWindow::plot_area() const
{
    const double header = caption_height() + header_lines().size() * QFontMetrics(label_font_).height() + 8;
    return QRectF(rect()).adjusted(outer_margin, header + outer_margin / 2, -outer_margin, -outer_margin);
}

chart_plot ChartWindow::plot() const
{
    return plot_chart(data_, plot_area(), QFontMetrics(label_font_));
}

void ChartWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics m(label_font_);
    const chart_plot plot = this->plot();
    const chart_frame& f = plot.frame;
    const QRectF& area = f.plot;

    // The frame and the caption bar, as the report window has them.
    p.setPen(QColor(64, 64, 64));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect caption(2, 2, width() - 4, caption_height() - 2);
    p.fillRect(caption, QColor(0, 0, 128));
    p.setPen(Qt::white);
    p.setFont(caption_font_);
    p.drawText(caption.adjusted(4, 0, -caption.height() - 4, 0), Qt::AlignCenter,
               QFontMetrics(caption_font_).elidedText(windowTitle(), Qt::ElideRight,
                                                      caption.width() - 2 * caption.height()));
    p.setRenderHint(QPainter::Antialiasing);

    // The point the chart is drawn around, and what its line is.
    p.setFont(label_font_);
    p.setPen(QColor(80, 80, 80));
    const QStringList header = header_lines();
    for (int i = 0; i < header.size(); ++i)
        p.drawText(QPointF(outer_margin, caption_height() + 4 + i * m.height() + m.ascent()), header[i]);

    // Grid at every tick, then the frame.
    p.setPen(QPen(grid_colour, 1));
    for (double t : f.yield.ticks) {
        const double x = f.to_pixel(t / 100.0, f.price.low).x();
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (double t : f.price.ticks) {
        const double y = f.to_pixel(0.0, t).y();
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }

    if (!plot.curve.isEmpty()) {
        p.save();
        p.setClipRect(area.adjusted(-1, -1, 1, 1));
        // The convexity: the gap between the curve and the duration line.
        QPainterPath gap;
        gap.addPolygon(plot.curve);
        for (auto it = data_.curve.rbegin(); it != data_.curve.rend(); ++it)
            gap.lineTo(f.to_pixel(it->yield, data_.tangent(it->yield)));
        gap.closeSubpath();
        p.fillPath(gap, gap_colour);

        // The dashed line over the curve, so that it shows where the two nearly meet.
        p.setPen(QPen(curve_colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(plot.curve);
        p.setPen(QPen(tangent_colour, 1.6, Qt::DashLine, Qt::FlatCap));
        p.drawLine(plot.tangent);

        // The current point, with dotted guides to both axes.
        p.setPen(QPen(point_colour, 1, Qt::DotLine));
        p.drawLine(plot.current, QPointF(plot.current.x(), area.bottom()));
        p.drawLine(plot.current, QPointF(area.left(), plot.current.y()));
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(point_colour);
        p.drawEllipse(plot.current, 5.0, 5.0);
        p.restore();
    } else {
        p.drawText(area, Qt::AlignCenter, QStringLiteral("No prices to plot"));
    }

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(frame_colour, 1));
    p.drawRect(area);

    // Ticks and their labels, then the axis titles.
    p.setPen(text_colour);
    for (double t : f.yield.ticks) {
        const double x = f.to_pixel(t / 100.0, f.price.low).x();
        p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + tick_length));
        const QString label = tick_label(f.yield, t, true);
        p.drawText(QPointF(x - m.horizontalAdvance(label) / 2.0, area.bottom() + tick_length + 2 + m.ascent()),
                   label);
    }
    for (double t : f.price.ticks) {
        const double y = f.to_pixel(0.0, t).y();
        p.drawLine(QPointF(area.left() - tick_length, y), QPointF(area.left(), y));
        const QString label = tick_label(f.price, t, false);
        p.drawText(QPointF(area.left() - tick_length - 4 - m.horizontalAdvance(label),
                           y + (m.ascent() - m.descent()) / 2.0),
                   label);
    }
    const QString x_title = QString::fromLatin1(data_.yield_term) + QStringLiteral(", percent");
    p.drawText(QPointF(area.center().x() - m.horizontalAdvance(x_title) / 2.0,
                       area.bottom() + tick_length + 4 + m.height() + 4 + m.ascent()),
               x_title);
    // The price axis's title as long as the plot is high, else its term alone.
    QString y_title = QString::fromLatin1(data_.price_term) + QStringLiteral(", per 100 of par");
    if (m.horizontalAdvance(y_title) > area.height()) y_title = QString::fromLatin1(data_.price_term);
    p.save();
    p.translate(outer_margin + m.ascent(), area.center().y() + m.horizontalAdvance(y_title) / 2.0);
    p.rotate(-90);
    p.drawText(QPointF(0, 0), y_title);
    p.restore();

    paint_legend(p, plot);
}

void ChartWindow::paint_legend(QPainter& p, const chart_plot& plot) const
{
    if (plot.legend.isEmpty()) return;
    const QFontMetrics m(label_font_);
    const QRectF& box = plot.legend;
    p.setPen(QPen(QColor(200, 200, 200), 1));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(box);

    for (int i = 0; i < 4; ++i) {
        const QPointF a = plot.legend_samples[i], b(a.x() + legend_sample, a.y());
        const double mid = a.y();
        switch (i) {
        case 0: p.setPen(QPen(curve_colour, 2.2, Qt::SolidLine, Qt::RoundCap)); p.drawLine(a, b); break;
        case 1: p.setPen(QPen(tangent_colour, 1.6, Qt::DashLine, Qt::FlatCap)); p.drawLine(a, b); break;
        case 2: p.fillRect(QRectF(a.x(), mid - 5, legend_sample, 10), gap_colour); break;
        case 3:
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(point_colour);
            p.drawEllipse(QPointF((a.x() + b.x()) / 2, mid), 5.0, 5.0);
            break;
        }
        p.setPen(text_colour);
        p.drawText(QPointF(b.x() + 10, mid + (m.ascent() - m.descent()) / 2.0),
                   plot.legend_texts[i]);
    }
}
