// The price/yield chart window: the engine's clean prices against the yield, the current
// point and the modified duration line, painted from the layout of chart_layout.h.
#pragma once

#include <QFont>
#include <QWidget>

#include "app/chart_layout.h"

class QToolButton;

// A window inside the main window's client area, as the report window is: a caption bar
// with its caption and a close button, the summary, the chart below. Escape closes it.
class ChartWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChartWindow(QWidget* parent);

    // A new chart under the caption `title`.
    void set_chart(price_yield_chart data, const QString& title);
    QToolButton* close_button() const { return close_; }
    int caption_height() const;
    const price_yield_chart& data() const { return data_; }
    // The layout at the window's present size, exactly as painted.
    chart_plot plot() const;
    QFont label_font() const { return label_font_; }
    QFont caption_font() const { return caption_font_; }
    // The summary as drawn above the plot at the window's present width.
    QStringList header_lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QRectF plot_area() const;
    // The stages of painting, in their order.
    void paint_caption(QPainter& p) const;
    void paint_summary(QPainter& p) const;
    void paint_grid(QPainter& p, const chart_frame& f) const;
    void paint_curve(QPainter& p, const chart_plot& plot) const;
    void paint_frame_and_axes(QPainter& p, const chart_frame& f) const;
    void paint_legend(QPainter& p, const chart_plot& plot) const;

    price_yield_chart data_;
    QFont label_font_;
    QFont caption_font_;
    QToolButton* close_;
};

// The window's size when it has the room.
constexpr int chart_width = 660;
constexpr int chart_height = 460;
