// The report window inside the main window: a caption, the report lines on light grey,
// both scroll bars, the scrolling keys and copying the report.
#include "app/display_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include "app/platform.h"
#include "reports/report_buffer.h"

#include <cstring>

namespace {

const QColor light_grey(192, 192, 192);

// Qt's keys as the window's virtual key codes; 0 for keys it ignores.
int virtual_key(int key)
{
    switch (key) {
    case Qt::Key_PageUp: return vk_prior;
    case Qt::Key_PageDown: return vk_next;
    case Qt::Key_End: return vk_end;
    case Qt::Key_Home: return vk_home;
    case Qt::Key_Left: return vk_left;
    case Qt::Key_Up: return vk_up;
    case Qt::Key_Right: return vk_right;
    case Qt::Key_Down: return vk_down;
    default: return 0;
    }
}

}  // namespace

DisplayWindow::DisplayWindow(const report_buffer& report, QWidget* parent)
    : QWidget(parent), report_(report)
{
    setObjectName(QStringLiteral("CALVORIN_CHILD"));
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(display_x, display_y, display_width, display_height);

    caption_ = new QLabel(QStringLiteral(" "), this);
    caption_->setAutoFillBackground(true);
    QPalette title = caption_->palette();
    title.setColor(QPalette::Window, QColor(0, 0, 128));
    title.setColor(QPalette::WindowText, Qt::white);
    caption_->setPalette(title);
    QFont caption_font = dialog_font(9);
    caption_font.setBold(true);
    caption_->setFont(caption_font);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setContentsMargins(4, 3, 4, 3);
    caption_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setAutoFillBackground(true);
    QPalette grey = client_->palette();
    grey.setColor(QPalette::Window, light_grey);
    client_->setPalette(grey);
    client_->setFont(report_font(9));
    client_->installEventFilter(this);

    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    for (QScrollBar* bar : {vbar_, hbar_}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setRange(0, 0);
    }
    corner_ = new QWidget(this);

    connect(vbar_, &QScrollBar::actionTriggered, this, &DisplayWindow::vertical_action);
    connect(hbar_, &QScrollBar::actionTriggered, this, &DisplayWindow::horizontal_action);
    connect(hbar_, &QScrollBar::sliderReleased, this,
            [this] { hscroll(sb_thumbposition, hbar_->sliderPosition()); });

    // Copying: Ctrl+C while the window has the focus, or "Copy" from its context menu.
    copy_ = new QAction(QStringLiteral("Copy"), this);
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy_, &QAction::triggered, this, &DisplayWindow::copy_report);
    addAction(copy_);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Creation: the font is measured once. The character width is the font's own advance,
    // rounded to whole pixels: every character is drawn in a cell of that width, so that a
    // column scrolled by is exactly one cell.
    const QFontMetrics metrics(client_->font());
    const qreal advance = QFontMetricsF(client_->font()).horizontalAdvance(QLatin1Char('0'));
    display_create(w_, qMax(1, qRound(advance)), metrics.height(), metrics.leading());
    arrange();
    hide();
}

// The caption on top, the bars along the right and the bottom, and between them the client,
// as many whole lines high as fit: no line is ever half hidden behind the bottom bar.
void DisplayWindow::arrange()
{
    const QRect inside = rect().adjusted(display_frame, display_frame, -display_frame, -display_frame);
    const int caption_height = caption_->sizeHint().height();
    const int bar_width = vbar_->sizeHint().width();
    const int bar_height = hbar_->sizeHint().height();
    caption_->setGeometry(inside.left(), inside.top(), inside.width(), caption_height);
    const int top = inside.top() + caption_height;
    const int room = inside.bottom() + 1 - bar_height - top;
    const int width = inside.width() - bar_width;
    client_->setGeometry(inside.left(), top, width, qMax(0, room - room % qMax(1, w_.cyChar)));
    vbar_->setGeometry(inside.left() + width, top, bar_width, room);
    hbar_->setGeometry(inside.left(), top + room, width, bar_height);
    corner_->setGeometry(inside.left() + width, top + room, bar_width, bar_height);
}

void DisplayWindow::resizeEvent(QResizeEvent*)
{
    arrange();
}

// Clicked or focused, the window comes in front of the chart where the two overlap.
void DisplayWindow::focusInEvent(QFocusEvent* event)
{
    raise();
    QWidget::focusInEvent(event);
}

void DisplayWindow::set_caption(const QString& caption)
{
    caption_->setText(caption);
}

QString DisplayWindow::caption() const
{
    return caption_->text();
}

void DisplayWindow::size_notification(int width, int height)
{
    display_fit(w_, widest_line(report_));
    display_size(w_, report_.line_count, width, height);
    vbar_->setRange(0, w_.nVscrollMax);
    vbar_->setValue(w_.nVscrollPos);
    hbar_->setRange(0, w_.nHscrollMax);
    hbar_->setValue(w_.nHscrollPos);
    // The thumbs are sized by what the client really shows.
    vbar_->setPageStep(qMax(1, client_->height() / w_.cyChar));
    hbar_->setPageStep(qMax(1, client_->width() / w_.cxChar));
    client_->update();   // a new report: repaint all of it
}

QString DisplayWindow::report_text() const
{
    QString text;
    for (int i = 0; i < report_.line_count; ++i) {
        text += QString::fromLatin1(report_.display[i]);
        text += QLatin1Char('\n');
    }
    return text;
}

void DisplayWindow::copy_report()
{
    QGuiApplication::clipboard()->setText(report_text());
}

void DisplayWindow::vscroll(int code, int thumb)
{
    const int increment = display_vscroll(w_, code, thumb);
    if (increment == 0) return;
    const int dy = -w_.cyChar * increment;
    client_->scroll(0, dy);
    vbar_->setValue(w_.nVscrollPos);
    // The uncovered strip is painted at once.
    const int h = client_->height();
    const QRect strip = dy < 0 ? QRect(0, qMax(0, h + dy), client_->width(), qMin(h, -dy))
                               : QRect(0, 0, client_->width(), qMin(h, dy));
    client_->repaint(strip);
}

void DisplayWindow::hscroll(int code, int thumb)
{
    const int increment = display_hscroll(w_, code, thumb);
    if (increment != 0) {
        client_->scroll(-w_.cxChar * increment, 0);   // painted with the next repaint
    }
    hbar_->setValue(w_.nHscrollPos);
}

void DisplayWindow::vertical_action(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: vscroll(sb_lineup); break;
    case QAbstractSlider::SliderSingleStepAdd: vscroll(sb_linedown); break;
    case QAbstractSlider::SliderPageStepSub: vscroll(sb_pageup); break;
    case QAbstractSlider::SliderPageStepAdd: vscroll(sb_pagedown); break;
    case QAbstractSlider::SliderToMinimum: vscroll(sb_top); break;
    case QAbstractSlider::SliderToMaximum: vscroll(sb_bottom); break;
    case QAbstractSlider::SliderMove: vscroll(sb_thumbtrack, vbar_->sliderPosition()); break;
    default: break;
    }
    vbar_->setSliderPosition(w_.nVscrollPos);   // the bar shows where the view is
}

void DisplayWindow::horizontal_action(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: hscroll(sb_lineup); break;
    case QAbstractSlider::SliderSingleStepAdd: hscroll(sb_linedown); break;
    case QAbstractSlider::SliderPageStepSub: hscroll(sb_pageup); break;
    case QAbstractSlider::SliderPageStepAdd: hscroll(sb_pagedown); break;
    default: break;   // dragging moves the thumb only; the view follows on release
    }
    if (!hbar_->isSliderDown()) hbar_->setSliderPosition(w_.nHscrollPos);
}

void DisplayWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {   // when the shortcut did not reach the action
        copy_report();
        event->accept();
        return;
    }
    const scroll_request request = display_key_request(virtual_key(event->key()));
    switch (request.bar) {
    case bar_vertical: vscroll(request.code); break;
    case bar_horizontal: hscroll(request.code); break;
    case bar_none: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void DisplayWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(QColor(64, 64, 64));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().light().color());
    p.drawRect(rect().adjusted(1, 1, -2, -2));
    // Below the last whole line, down to the bar, the client's grey goes on.
    const QRect below(client_->x(), client_->geometry().bottom() + 1, client_->width(),
                      hbar_->y() - client_->geometry().bottom() - 1);
    if (below.height() > 0) p.fillRect(below, light_grey);
}

bool DisplayWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && event->type() == QEvent::Paint) {
        paint_client(static_cast<QPaintEvent*>(event));
        return true;
    }
    if (watched == client_ && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        for (int notch = 0; notch < 3 * qAbs(delta) / 120; ++notch)
            vscroll(delta > 0 ? sb_lineup : sb_linedown);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The lines of the update strip, each at its cell's top-left corner, without background.
void DisplayWindow::paint_client(QPaintEvent* event)
{
    QPainter p(client_);
    p.setFont(client_->font());
    p.setPen(Qt::black);
    p.setBackgroundMode(Qt::TransparentMode);
    const QRect strip = event->rect();
    const paint_range lines =
        display_paint_range(w_, report_.line_count, strip.top(), strip.top() + strip.height());
    const int ascent = QFontMetrics(client_->font()).ascent();
    // Character by character in cells of cxChar, the columns of the strip only.
    const int first_column = qMax(0, (strip.left() - display_line_x(w_)) / w_.cxChar - 1);
    const int end_column = (strip.right() + 1 - display_line_x(w_)) / w_.cxChar + 1;
    for (int i = lines.first; i < lines.end; ++i) {
        const char* line = report_.display[i];
        const int length = static_cast<int>(std::strlen(line));
        const int y = display_line_y(w_, i) + ascent;
        for (int k = first_column; k < qMin(length, end_column); ++k)
            if (line[k] != ' ')
                p.drawText(display_line_x(w_) + k * w_.cxChar, y, QString(QLatin1Char(line[k])));
    }
}
