// The price/yield chart window: the engine's clean prices against the yield, the current
// point and the modified duration line, painted from the layout of chart_layout.h.
#include "app/chart_window.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QPainterPath>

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

}  // namespace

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
    const chart_plot plot = this->plot();
    paint_caption(p);
    p.setRenderHint(QPainter::Antialiasing);   // the caption bar sharp, the chart smooth
    paint_summary(p);
    paint_grid(p, plot.frame);
    paint_curve(p, plot);
    paint_frame_and_axes(p, plot.frame);
    paint_legend(p, plot);
}

// The frame and the caption bar, as the report window has them.
void ChartWindow::paint_caption(QPainter& p) const
{
    p.setPen(QColor(64, 64, 64));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect caption(2, 2, width() - 4, caption_height() - 2);
    p.fillRect(caption, QColor(0, 0, 128));
    p.setPen(Qt::white);
    p.setFont(caption_font_);
    p.drawText(caption.adjusted(4, 0, -caption.height() - 4, 0), Qt::AlignCenter,
               QFontMetrics(caption_font_).elidedText(windowTitle(), Qt::ElideRight,
                                                      caption.width() - 2 * caption.height()));
}

// The point the chart is drawn around, and what its line is.
void ChartWindow::paint_summary(QPainter& p) const
{
    const QFontMetrics m(label_font_);
    p.setFont(label_font_);
    p.setPen(QColor(80, 80, 80));
    const QStringList header = header_lines();
    for (int i = 0; i < header.size(); ++i)
        p.drawText(QPointF(outer_margin, caption_height() + 4 + i * m.height() + m.ascent()), header[i]);
}

// Grid lines at every tick.
void ChartWindow::paint_grid(QPainter& p, const chart_frame& f) const
{
    const QRectF& area = f.plot;
    p.setPen(QPen(grid_colour, 1));
    for (double t : f.yield.ticks) {
        const double x = f.to_pixel(t / 100.0, f.price.low).x();
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    for (double t : f.price.ticks) {
        const double y = f.to_pixel(0.0, t).y();
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
}

// The convexity's gap, the curve, the duration line and the current point with its guides,
// kept inside the plot; or a note that there is nothing to plot, in the pen left as it was.
void ChartWindow::paint_curve(QPainter& p, const chart_plot& plot) const
{
    const chart_frame& f = plot.frame;
    const QRectF& area = f.plot;
    if (plot.curve.isEmpty()) {
        p.drawText(area, Qt::AlignCenter, QStringLiteral("No prices to plot"));
        return;
    }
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
}

// The plot's frame, the ticks and their labels, then the axis titles.
void ChartWindow::paint_frame_and_axes(QPainter& p, const chart_frame& f) const
{
    const QFontMetrics m(label_font_);
    const QRectF& area = f.plot;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(frame_colour, 1));
    p.drawRect(area);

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
