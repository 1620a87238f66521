// The desktop calculator driven through its menus, input form, report window, printer and boxes.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/about_dialog.h"
#include "app/artwork.h"
#include "app/chart_window.h"
#include "app/display_window.h"
#include "app/input_dialog.h"
#include "app/main_window.h"
#include "app/platform.h"
#include "app/printing.h"
#include "app/splash_screen.h"
#include "core/catalogue.h"
#include "formulas/cash_flows.h"
#include "reports/price_yield_chart.h"
#include "reports/print_report.h"
#include "reports/reports.h"

namespace {

// Message boxes recorded instead of shown; questions answered from a script.
class recording_notices : public notices {
public:
    struct message {
        QString text, caption;
    };
    QList<message> messages;
    QStringList questions;
    QList<bool> answers;
    QStringList unexpected;
    int beeps = 0;

    void message_box(const std::string& text, const std::string& caption, notice_icon) override
    {
        messages.append({QString::fromStdString(text), QString::fromStdString(caption)});
    }
    bool ask_yes_no(const std::string& text, const std::string& caption) override
    {
        questions << QString::fromStdString(text + " | " + caption);
        if (answers.isEmpty()) {
            unexpected << QString::fromStdString("question nobody answers: " + text);
            return false;
        }
        return answers.takeFirst();
    }
    void beep() override { ++beeps; }
    QString last() const
    {
        return messages.isEmpty() ? QString()
                                  : messages.last().text + " | " + messages.last().caption;
    }
};

// Fails the test instead of hanging when a modal window stays open longer than a test
// would keep it: the window is closed and the failure reported at the end of the test.
class watchdog : public QObject {
public:
    QStringList failures;
    watchdog()
    {
        timer_.setInterval(250);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
        timer_.start();
    }

private:
    void check()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != seen_) {
            seen_ = modal;
            ticks_ = 0;
            return;
        }
        if (modal && ++ticks_ >= 80) {   // 20 s: room for a slow sanitizer build
            failures << QStringLiteral("modal window left open: ") + modal->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(0);
            else
                modal->close();
        }
    }
    QTimer timer_;
    QPointer<QWidget> seen_;
    int ticks_ = 0;
};

struct field {
    int id;
    const char* text;
};
struct step_entry {
    const char* rate;
    const char* date;
};

// A security as a user fills it in: buttons clicked, fields typed, coupon steps.
struct security_case {
    const char* tag;
    int command;
    std::vector<int> clicks;
    std::vector<field> fields;
    std::vector<step_entry> steps;
    const char* report_line;   // a line the price/yield report must hold
};

const security_case bill = {
    "bill", 102, {},
    {{id_deal, "01/03/1994"}, {id_settlement, "01/04/1994"}, {id_maturity, "07/07/1994"},
     {id_redemption, "100"}, {id_discount_rate, "3.1"}},
    {}, "  Discount Rate:   3.10000000%"};

const security_case coupon = {
    "coupon", 108, {},
    {{id_deal, "11/08/1993"}, {id_issue, "08/15/1993"}, {id_settlement, "11/09/1993"},
     {id_next_coupon, "02/15/1994"}, {id_final_coupon, "02/15/2004"}, {id_maturity, "02/15/2004"},
     {id_annual_rate, "5.75"}, {id_redemption, "100"}, {id_target_yield, "5.9"}},
    {}, "  Annual Rate of Interest:   5.75000000%"};

// Thirty years of half-yearly coupons, bought between coupon dates.
const security_case thirty_year_bond = {
    "thirty_year", 108, {},
    {{id_deal, "01/01/2001"}, {id_issue, "12/15/2000"}, {id_settlement, "03/01/2001"},
     {id_next_coupon, "06/15/2001"}, {id_final_coupon, "12/15/2030"}, {id_maturity, "12/15/2030"},
     {id_annual_rate, "6"}, {id_redemption, "100"}, {id_target_yield, "6.5"}},
    {}, "  Annual Rate of Interest:   6.00000000%"};

// The same bond redeemed at 110, and at the largest redemption value the form takes.
security_case with_redemption(const security_case& c, const char* tag, const char* value)
{
    security_case out = c;
    out.tag = tag;
    for (field& f : out.fields)
        if (f.id == id_redemption) f.text = value;
    return out;
}
const security_case bond_at_110 = with_redemption(thirty_year_bond, "at_110", "110");
const security_case bond_at_ten_digits = with_redemption(thirty_year_bond, "ten_digits", "9999999999");

const security_case coupon_for_yield = {
    "coupon_yield", 108, {id_solve_yield, id_format_32nds},
    {{id_deal, "11/08/1993"}, {id_issue, "08/15/1993"}, {id_settlement, "11/09/1993"},
     {id_next_coupon, "02/15/1994"}, {id_final_coupon, "02/15/2004"}, {id_maturity, "02/15/2004"},
     {id_annual_rate, "5.75"}, {id_redemption, "100"}, {id_target_price, "99.16"}},
    {}, "  Price: $   99.500000"};

const security_case stepped = {
    "stepped", 120, {},
    {{id_deal, "01/10/1994"}, {id_settlement, "01/11/1994"}, {id_maturity, "01/15/1999"},
     {id_annual_rate, "5"}, {id_redemption, "100"}, {id_target_yield, "6"}},
    {{"6", "01/15/1996"}, {"7", "01/15/1997"}}, "  Annual Coupon Rate 3:   7.00000000%"};

// The print status box while it is shown.
QWidget* status_box()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("PrintDlgBox") && w->isVisible()) return w;
    return nullptr;
}

QString screenshot_path(const QString& name)
{
    return QStringLiteral(CALVORIN_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

void save_screenshot(QWidget* w, const QString& name)
{
    QVERIFY2(w->grab().save(screenshot_path(name)), qPrintable(name));
}

QLineEdit* edit_of(QWidget* w)
{
    if (auto* list = qobject_cast<QComboBox*>(w)) return list->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

// Moves the focus to a field as the Tab key does, then types over its text.
void type_into(QWidget* w, const QString& text)
{
    QVERIFY(w);
    w->setFocus(Qt::TabFocusReason);
    QLineEdit* edit = edit_of(w);
    QVERIFY(edit);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

void click(InputDialog* d, int id)
{
    QWidget* w = d->control(id);
    QVERIFY2(w, qPrintable(QString::number(id)));
    QTest::mouseClick(w, Qt::LeftButton);
}

QString text_of(InputDialog* d, int id)
{
    return edit_of(d->control(id))->text();
}

QStringList entries(InputDialog* d, int id)
{
    auto* list = static_cast<QComboBox*>(d->control(id));
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

void fill_form(InputDialog* d, const security_case& c)
{
    for (int id : c.clicks) click(d, id);
    for (const field& f : c.fields) type_into(d->control(f.id), QString::fromLatin1(f.text));
    int k = 0;
    for (const step_entry& step : c.steps) {
        type_into(d->control(id_step_number), QString::number(++k));
        type_into(d->control(id_step_rates), QString::fromLatin1(step.rate));
        type_into(d->control(id_step_dates), QString::fromLatin1(step.date));
    }
    d->control(id_update)->setFocus(Qt::TabFocusReason);   // leaves the last list
}

QStringList report_lines(const report_buffer& r)
{
    QStringList lines;
    for (int i = 0; i < r.line_count; ++i) lines << QString::fromLatin1(r.display[i]);
    return lines;
}

int dark_pixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96) ++count;
    return count;
}

// The smallest rectangle holding every dark pixel; empty when there is none.
QRect dark_bounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The chart at its present size: its caption, its summary and its legend whole and inside
// the window; three ticks or more a side, labels apart; the data inside the axes; the
// legend clear of everything plotted.
void check_chart_layout(ChartWindow* chart, const QString& at)
{
    const QSize size = chart->size();
    const QFontMetrics m(chart->label_font());
    const chart_plot plot = chart->plot();
    const chart_frame* f = &plot.frame;

    // The caption bar keeps room for the close button at each end.
    const int caption_room = size.width() - 4 - 2 * (chart->caption_height() - 2);
    QVERIFY2(QFontMetrics(chart->caption_font()).horizontalAdvance(chart->windowTitle()) <= caption_room,
             qPrintable(at + chart->windowTitle()));
    // Every figure of the summary shows, each line inside the window's margins.
    const QStringList header = chart->header_lines();
    QCOMPARE(header.join(QStringLiteral("    ")), chart_summary(chart->data()));
    for (const QString& line : header)
        QVERIFY2(m.horizontalAdvance(line) <= size.width() - 24, qPrintable(at + line));
    QVERIFY2(f->plot.top() > chart->caption_height() + header.size() * m.height(), qPrintable(at));

    QVERIFY2(f->yield.ticks.size() >= 3 && f->price.ticks.size() >= 3, qPrintable(at));
    double widest_price = 0.0;
    for (std::size_t k = 1; k < f->yield.ticks.size(); ++k) {
        const double apart = f->to_pixel(f->yield.ticks[k] / 100, 0).x() -
                             f->to_pixel(f->yield.ticks[k - 1] / 100, 0).x();
        const int wide = qMax(m.horizontalAdvance(tick_label(f->yield, f->yield.ticks[k], true)),
                              m.horizontalAdvance(tick_label(f->yield, f->yield.ticks[k - 1], true)));
        QVERIFY2(apart > wide + 8, qPrintable(at + tick_label(f->yield, f->yield.ticks[k], true)));
    }
    for (std::size_t k = 0; k < f->price.ticks.size(); ++k) {
        widest_price = qMax<double>(widest_price, m.horizontalAdvance(tick_label(f->price, f->price.ticks[k], false)));
        if (k == 0) continue;
        const double apart = f->to_pixel(0, f->price.ticks[k - 1]).y() - f->to_pixel(0, f->price.ticks[k]).y();
        QVERIFY2(apart > m.height() + 4, qPrintable(at + tick_label(f->price, f->price.ticks[k], false)));
    }
    QVERIFY2(f->plot.left() > widest_price + m.height(), qPrintable(at));
    QVERIFY2(f->plot.bottom() + 2 * m.height() < size.height(), qPrintable(at));
    const QRectF inside = f->plot.adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    for (const QPointF& point : plot.curve) QVERIFY2(inside.contains(point), qPrintable(at));
    QVERIFY2(inside.contains(plot.tangent.p1()) && inside.contains(plot.tangent.p2()), qPrintable(at));

    // The legend always shows: inside the plot covering nothing plotted, or below the yield
    // axis's labels and title; each entry's text inside the box and clear of the others.
    QVERIFY2(!plot.legend.isEmpty(), qPrintable(at));
    QVERIFY2(QRectF(chart->rect()).contains(plot.legend), qPrintable(at));
    if (f->plot.intersects(plot.legend)) {
        QVERIFY2(f->plot.contains(plot.legend), qPrintable(at));
        for (const QPointF& point : plot.curve) QVERIFY2(!plot.legend.contains(point), qPrintable(at));
        QVERIFY2(!plot.legend.contains(plot.current), qPrintable(at));
    } else {
        QVERIFY2(plot.legend.top() >= f->plot.bottom() + 2 * m.height(), qPrintable(at));
    }
    // In the plot's corner the entries stand in full; outside it, in brief.
    const std::array<QString, 4> entries = plot.legend_texts;
    QCOMPARE(entries, f->plot.contains(plot.legend) ? legend_entries(chart->data())
                                                    : legend_brief_entries(chart->data()));
    QList<QRectF> texts;
    for (int i = 0; i < 4; ++i) {
        const QPointF sample = plot.legend_samples[i];
        const QRectF text(sample.x(), sample.y() - m.height() / 2.0,
                          m.horizontalAdvance(entries[i]) + 36, m.height());   // the sample, a gap, the text
        QVERIFY2(plot.legend.contains(text), qPrintable(at + entries[i]));
        for (const QRectF& other : texts) QVERIFY2(!other.intersects(text), qPrintable(at + entries[i]));
        texts << text;
    }

    const QImage drawn = chart->grab().toImage();
    QCOMPARE(drawn.size(), size);
    QVERIFY2(dark_pixels(drawn) > 0, qPrintable(at));
}

int pdf_pages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = file.readAll();
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    auto it = page.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

}  // namespace

class AppTest : public QObject {
    Q_OBJECT

private:
    recording_notices notes_;
    std::unique_ptr<watchdog> dog_;
    std::unique_ptr<MainWindow> window_;
    QList<int> exits_;
    std::function<bool(QPrinter&)> choose_printer_;
    std::function<void(const print_page&, const QStringList&)> page_printed_;

    QAction* command(int id) { return window_->command(id); }

    // "Input" with `body` run inside the open form; the body must close it.
    void run_input(const std::function<void(InputDialog*)>& body)
    {
        bool reached = false;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<InputDialog*>(QApplication::activeModalWidget());
            QVERIFY2(d, "the input form is not open");
            QApplication::setActiveWindow(d);   // the offscreen platform does not activate it
            QVERIFY(QTest::qWaitForWindowActive(d));
            reached = true;
            body(d);
            if (d->isVisible()) {
                QTest::qFail("the input form was left open", __FILE__, __LINE__);
                d->done(0);
            }
        });
        command(cmd_input)->trigger();
        QApplication::setActiveWindow(window_.get());
        QVERIFY2(reached, "the input form never opened");
    }

    void calculate(const security_case& c)
    {
        command(c.command)->trigger();
        run_input([&](InputDialog* d) {
            fill_form(d, c);
            click(d, id_update);
            QVERIFY2(!d->isVisible(), qPrintable(c.tag + QStringLiteral(": ") + notes_.last()));
        });
    }

    // Opens `target`'s context menu as a right click does and chooses `item`, its only entry.
    void choose_from_context_menu(QWidget* target, const QString& item)
    {
        QStringList items;
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) items << a->text();
            for (QAction* a : menu->actions())
                if (a->text() == item) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            if (QWidget* still = QApplication::activePopupWidget()) still->close();
        });
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QCOMPARE(items, QStringList({item}));
    }

    QString menu_states()
    {
        QString out;
        for (int id = cmd_input; id <= cmd_print; ++id) {
            out += command(id)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            if (id == cmd_input || id == cmd_references) out += QLatin1Char(' ');
        }
        out += QLatin1Char(' ');
        for (int id : {cmd_cash_flows, cmd_price_yield_chart})
            out += command(id)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }

    void fresh_window()
    {
        window_.reset();
        notes_ = recording_notices();
        exits_.clear();
        choose_printer_ = nullptr;
        page_printed_ = nullptr;
        app_hooks hooks;
        hooks.exit_program = [this](int status) { exits_ << status; };
        hooks.printing.choose_printer = [this](QPrinter& p, QWidget*) {
            if (!choose_printer_) {
                QTest::qFail("unexpected print dialog", __FILE__, __LINE__);
                return false;
            }
            return choose_printer_(p);
        };
        hooks.printing.page_printed = [this](const print_page& page, const QStringList& lines) {
            if (page_printed_) page_printed_(page, lines);
        };
        window_ = std::make_unique<MainWindow>(notes_, hooks);
        window_->show();   // restored, at its own default size
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QDir().mkpath(QStringLiteral(CALVORIN_SCREENSHOT_DIR));
    }

    void init()
    {
        dog_ = std::make_unique<watchdog>();
        fresh_window();
    }

    void cleanup()
    {
        window_.reset();
        QVERIFY2(dog_->failures.isEmpty(), qPrintable(dog_->failures.join("; ")));
        QVERIFY2(notes_.unexpected.isEmpty(), qPrintable(notes_.unexpected.join("; ")));
        dog_.reset();
    }

    // The bar, the five security popups in catalogue order, the Display items, their ids.
    void menu_bar_follows_the_catalogue()
    {
        QStringList bar;
        for (QAction* a : window_->menuBar()->actions()) bar << a->text();
        QCOMPARE(bar, QStringList({"&About", "&Select Security", "&Input", "&Display", "&Print",
                                   "&Quit"}));
        const QList<QAction*> top = window_->menuBar()->actions();
        QCOMPARE(top[0]->data().toInt(), 101);
        QCOMPARE(top[2]->data().toInt(), 124);
        QCOMPARE(top[4]->data().toInt(), 130);
        QCOMPARE(top[5]->data().toInt(), 131);

        QStringList popups;
        int id = cmd_first_security;
        for (QAction* popup : top[1]->menu()->actions()) {
            popups << popup->text();
            for (QAction* item : popup->menu()->actions()) {
                const int row = id - cmd_first_security;
                QCOMPARE(item->data().toInt(), id);
                QCOMPARE(item->text(), QString::fromLatin1(securities[row].menu_item));
                QCOMPARE(popup->text(), QString::fromLatin1(securities[row].menu_popup));
                ++id;
            }
        }
        QCOMPARE(id, cmd_last_security + 1);
        QCOMPARE(popups, QStringList({"Discount", "Interest At Maturity", "Coupon", "Zero",
                                      "Stepped Coupon"}));

        // The five reports, then the cash flows, each carrying the name of its report; apart,
        // the chart with its command id.
        QStringList reports;
        for (QAction* item : top[3]->menu()->actions())
            reports << (item->isSeparator() ? QStringLiteral("-")
                                            : item->text() + " " + item->data().toString());
        QCOMPARE(reports, QStringList({"Price, Yield, Accrued Interest price-yield",
                                       "SSCM Variables sscm", "Equivalent Yields equivalent-yields",
                                       "Price Volatility volatility",
                                       "Calculation References references", "Cash Flows cashflows",
                                       "-", "Price/Yield Chart 133"}));

        // The short item names stand for the catalogue's long names.
        command(106)->trigger();
        QCOMPARE(QString::fromLatin1(window_->state().security_name),
                 QStringLiteral("Interest Bearing Commercial Paper"));
        QCOMPARE(window_->state().security_type, 2);
        command(110)->trigger();
        QCOMPARE(QString::fromLatin1(window_->state().security_name),
                 QStringLiteral("Federal Home Loan Bank Coupon"));
    }

    // Input, the reports and Print as a session goes: start, choice, form, restore.
    void menu_states_follow_the_session()
    {
        QCOMPARE(menu_states(), QStringLiteral("0 00000 0 00"));
        command(bill.command)->trigger();
        QCOMPARE(menu_states(), QStringLiteral("1 00000 0 00"));

        run_input([](InputDialog* d) { click(d, id_cancel); });   // a fresh form, cancelled
        QCOMPARE(menu_states(), QStringLiteral("1 00000 0 00"));

        calculate(bill);
        QCOMPARE(menu_states(), QStringLiteral("1 11111 1 11"));
        command(cmd_price_yield)->trigger();
        QVERIFY(window_->display_window()->isVisible());

        QTimer::singleShot(0, this, [] {
            if (auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget())) about->close();
        });
        command(cmd_about)->trigger();   // About changes nothing, however it is closed
        QCOMPARE(menu_states(), QStringLiteral("1 11111 1 11"));

        command(bill.command)->trigger();   // the same security again
        QVERIFY(!window_->display_window()->isVisible());
        QCOMPARE(menu_states(), QStringLiteral("1 00000 0 00"));

        notes_.answers = {true};   // restore, then cancel: the calculation still stands
        run_input([](InputDialog* d) { click(d, id_cancel); });
        QCOMPARE(notes_.questions.size(), 1);
        QCOMPARE(notes_.questions[0],
                 QStringLiteral("Restore Input Selections to Previous Values | Input Option"));
        QCOMPARE(menu_states(), QStringLiteral("1 11111 1 11"));

        notes_.answers = {false};   // no restore: the state is reset, nothing to show
        run_input([](InputDialog* d) { click(d, id_cancel); });
        QCOMPARE(menu_states(), QStringLiteral("1 00000 0 00"));

        command(cmd_quit)->trigger();
        QCOMPARE(exits_, QList<int>({0}));
    }

    // Each kind of security through the form, UPDATE, and all five reports.
    void calculations_show_every_report()
    {
        const security_case* cases[] = {&bill, &coupon, &coupon_for_yield, &stepped};
        for (const security_case* c : cases) {
            fresh_window();
            command(c->command)->trigger();
            run_input([&](InputDialog* d) {
                fill_form(d, *c);
                if (c != &coupon_for_yield)
                    save_screenshot(d, QStringLiteral("input_") + QLatin1String(c->tag));
                click(d, id_update);
                QVERIFY2(!d->isVisible(), qPrintable(c->tag + QStringLiteral(": ") + notes_.last()));
            });
            const calc_state& s = window_->state();
            QVERIFY2(s.P != 0.0 && s.Y != 0.0, c->tag);
            QCOMPARE(menu_states(), QStringLiteral("1 11111 1 11"));

            using builder = void (*)(const calc_state&, report_buffer&);
            const builder builders[] = {SetPriceYieldDisplay, SetSSCMVariableDisplay,
                                        SetEquivalentYieldDisplay, SetPriceVolatilityDisplay,
                                        SetCalculationReferenceDisplay};
            for (int id = cmd_price_yield; id <= cmd_references; ++id) {
                command(id)->trigger();
                auto expected = std::make_unique<report_buffer>();
                builders[id - cmd_price_yield](s, *expected);
                QCOMPARE(report_lines(window_->report()), report_lines(*expected));
                DisplayWindow* w = window_->display_window();
                QVERIFY(w->isVisible());
                QCOMPARE(w->geometry(), QRect(10, 10, 450, 300));
                QCOMPARE(w->caption(), QString::fromLatin1(s.security_name));
                QVERIFY(w->hasFocus());
                if (id == cmd_price_yield) {
                    const QStringList lines = report_lines(window_->report());
                    QCOMPARE(lines.value(1), QStringLiteral("PRICE, YIELD AND ACCRUED INTEREST"));
                    QVERIFY2(lines.contains(QString::fromLatin1(c->report_line)),
                             qPrintable(c->tag + QStringLiteral(":\n") + lines.join('\n')));
                    if (c == &coupon) save_screenshot(window_.get(), QStringLiteral("main_window_report"));
                }
            }
        }
    }

    // Keys and both bars move the view by the window's arithmetic; painting follows.
    void report_window_scrolls_by_keys_and_bars()
    {
        calculate(coupon);
        command(cmd_price_yield)->trigger();
        DisplayWindow* w = window_->display_window();
        const display_scroll& v = w->scroll_state();
        const int lines = window_->report().line_count;
        QCOMPARE(v.nVscrollMax, lines + 2);   // the Display command's height of 0
        QCOMPARE(v.nHscrollMax, qMax(0, 2 + (55 * v.cxChar - 290) / v.cxChar));
        QCOMPARE(w->vertical_bar()->maximum(), v.nVscrollMax);

        // Line 0 is blank; line 1 stands in the cell one line lower, one column in, and
        // moves up a whole cell for each line scrolled.
        for (int top : {0, 1}) {
            w->vscroll(sb_thumbtrack, top);
            const QRect ink = dark_bounds(w->client()->grab().toImage());
            const int cell = v.cyChar * (2 - top);
            QVERIFY2(ink.top() >= cell && ink.top() < cell + v.cyChar, qPrintable(QString::number(ink.top())));
            QVERIFY2(ink.left() >= v.cxChar && ink.left() < 2 * v.cxChar, qPrintable(QString::number(ink.left())));
        }
        w->vscroll(sb_top);

        struct key_step {
            Qt::Key key;
            int vpos, hpos;
        } const keys[] = {
            {Qt::Key_Down, 1, 0},     {Qt::Key_PageDown, 2, 0}, {Qt::Key_PageUp, 1, 0},
            {Qt::Key_Up, 0, 0},       {Qt::Key_Up, 0, 0},       {Qt::Key_End, lines + 2, 0},
            {Qt::Key_Home, 0, 0},     {Qt::Key_Right, 0, qMin(8, v.nHscrollMax)},
            {Qt::Key_Left, 0, 0},     {Qt::Key_Space, 0, 0},
        };
        for (const key_step& k : keys) {
            QTest::keyClick(w, k.key);
            QCOMPARE(v.nVscrollPos, k.vpos);
            QCOMPARE(v.nHscrollPos, k.hpos);
            QCOMPARE(w->vertical_bar()->value(), k.vpos);
            QCOMPARE(w->horizontal_bar()->value(), k.hpos);
        }

        // Scrolled past the last line the window is blank; at the top the lines are back.
        QTest::keyClick(w, Qt::Key_End);
        QCOMPARE(dark_pixels(w->client()->grab().toImage()), 0);
        QTest::keyClick(w, Qt::Key_Home);
        QVERIFY(dark_pixels(w->client()->grab().toImage()) > 0);

        QScrollBar* vbar = w->vertical_bar();
        vbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(v.nVscrollPos, 1);
        vbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(v.nVscrollPos, 2);
        vbar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(v.nVscrollPos, lines + 2);
        QCOMPARE(vbar->value(), lines + 2);
        vbar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(v.nVscrollPos, 0);
        vbar->setSliderDown(true);   // the view follows a dragged vertical thumb
        vbar->setSliderPosition(5);
        QCOMPARE(v.nVscrollPos, 5);
        vbar->setSliderDown(false);
        QCOMPARE(v.nVscrollPos, 5);

        QScrollBar* hbar = w->horizontal_bar();
        hbar->setSliderDown(true);   // ...the horizontal one only on release
        hbar->setSliderPosition(3);
        QCOMPARE(v.nHscrollPos, 0);
        hbar->setSliderDown(false);
        QCOMPARE(v.nHscrollPos, 3);
        hbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(v.nHscrollPos, 2);

        // A new report opens at its top left.
        command(cmd_sscm_variables)->trigger();
        QCOMPARE(v.nVscrollPos, 0);
        QCOMPARE(v.nHscrollPos, 0);
        QCOMPARE(v.nVscrollMax, window_->report().line_count + 2);
    }

    // Cash Flows shows its report as the other reports are shown; Ctrl+C and the context
    // menu's Copy put exactly the shown lines on the clipboard.
    void cash_flows_report_and_copying()
    {
        calculate(bond_at_110);
        command(cmd_cash_flows)->trigger();
        const calc_state& s = window_->state();
        auto expected = std::make_unique<report_buffer>();
        SetCashFlowDisplay(s, *expected);
        const QStringList lines = report_lines(*expected);
        QCOMPARE(report_lines(window_->report()), lines);
        QCOMPARE(lines.value(1), QStringLiteral("CASH FLOWS"));
        // Heading, 60 coupons to 12/15/2030, the totals before and after the price's truncation.
        QCOMPARE(lines.size(), 5 + 60 + 4);
        DisplayWindow* w = window_->display_window();
        QVERIFY(w->isVisible());
        QCOMPARE(w->geometry(), QRect(10, 10, 450, 300));
        QCOMPARE(w->caption(), QStringLiteral("Treasury Coupon"));
        QVERIFY(w->hasFocus());
        QCOMPARE(w->scroll_state().nVscrollMax, lines.size() + 2);
        // The menu bar and the report window, without the empty client area around them.
        const QRect shown = QRect(QPoint(0, 0), w->mapTo(window_.get(), QPoint(w->width(), w->height())))
                                .adjusted(0, 0, 10, 10);
        QVERIFY(window_->grab(shown).save(screenshot_path(QStringLiteral("main_window_cash_flows"))));
        // The end of the schedule: the redemption of 110 with the last coupon, and the totals.
        w->vscroll(sb_thumbtrack, lines.size() - w->client()->height() / w->scroll_state().cyChar + 1);
        QVERIFY(window_->grab(shown).save(screenshot_path(QStringLiteral("main_window_cash_flows_end"))));
        w->vscroll(sb_top);

        QClipboard* clipboard = QGuiApplication::clipboard();
        struct row {
            const char* how;
            int report;
            std::function<void()> copy;
        } const rows[] = {
            {"Ctrl+C", cmd_cash_flows, [w] { QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier); }},
            {"context menu", cmd_price_yield, [this, w] { choose_from_context_menu(w->client(), "Copy"); }},
            {"context menu", cmd_cash_flows, [this, w] { choose_from_context_menu(w->client(), "Copy"); }},
        };
        for (const row& r : rows) {
            command(r.report)->trigger();
            clipboard->clear();
            r.copy();
            const QStringList shown = report_lines(window_->report());
            QCOMPARE(shown.value(0), QStringLiteral(" "));   // a blank line stays a blank
            QCOMPARE(clipboard->text(), shown.join('\n') + '\n');
        }

        // Redeemed at 9,999,999,999: the shown table keeps its five columns a blank apart on
        // every line, the heading's included, and the cents of every amount; the window
        // scrolls sideways over the widest line.
        fresh_window();
        calculate(bond_at_ten_digits);
        command(cmd_cash_flows)->trigger();
        const QStringList wide = report_lines(window_->report());
        QCOMPARE(wide.size(), 5 + 60 + 3);   // at cents the price's truncation shows no change
        const display_scroll& v = window_->display_window()->scroll_state();
        for (int i = 4; i < wide.size() - 3; ++i) {
            const QStringList cells = wide[i].split(' ', Qt::SkipEmptyParts);
            QVERIFY2(cells.size() == 5, qPrintable(wide[i]));
            QVERIFY2(wide[i].size() < v.nMaxWidth / v.cxChar, qPrintable(wide[i]));
            if (i > 4)
                QVERIFY2(cells[2].section('.', 1).size() >= 2, qPrintable(wide[i]));
        }
        QVERIFY2(wide.last().contains(QStringLiteral(" $")), qPrintable(wide.last()));
    }

    // The chart plots the engine's own prices, marks (Y, P), draws the duration line through
    // it, keeps its ticks readable at any size, and goes where the report window goes.
    void price_yield_chart_plots_the_engine_prices()
    {
        struct row {
            const security_case* c;
            const char* screenshot;
            double end_gap;   // pixels at least between curve and tangent at the ends
            const char16_t* caption;
        } const rows[] = {{&thirty_year_bond, "chart_30_year_bond", 10.0, u"Treasury Coupon \u2013 Price/Yield Chart"},
                          {&bill, "chart_treasury_bill", 0.0, u"Treasury Bill \u2013 Price/Yield Chart"}};
        for (const row& r : rows) {
            fresh_window();
            calculate(*r.c);
            command(cmd_price_yield_chart)->trigger();
            ChartWindow* chart = window_->chart_window();
            QVERIFY(chart->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(chart));
            const calc_state& s = window_->state();
            // Its own caption, unlike the report window's, which names the security alone.
            QCOMPARE(chart->windowTitle(), QString::fromUtf16(r.caption));
            command(cmd_price_yield)->trigger();
            QCOMPARE(window_->display_window()->caption(), QString::fromLatin1(s.security_name));
            chart->setFocus(Qt::OtherFocusReason);
            QCOMPARE(chart->size(), QSize(chart_width, chart_height));

            // Read back from the pixels, each point is the engine's price at its yield.
            chart_plot plot = chart->plot();
            const chart_frame* f = &plot.frame;
            QCOMPARE(plot.curve.size(), qsizetype(121));
            for (int i = 0; i < plot.curve.size(); ++i) {
                const double yield = f->yield_at(plot.curve[i].x());
                const double want = s.Y - 0.03 + 0.06 * i / 120;
                QVERIFY2(qAbs(yield - want) < 1e-12, qPrintable(QString::number(i)));
                const double price = price_at_yield(s, yield);
                QVERIFY2(qAbs(f->price_at(plot.curve[i].y()) - price) < 1e-9,
                         qPrintable(QStringLiteral("%1: yield %2 plotted %3 engine %4")
                                        .arg(r.c->tag).arg(yield).arg(f->price_at(plot.curve[i].y()))
                                        .arg(price)));
            }

            // (Y, P) is marked; the line through it falls by the modified duration times the
            // full price, and the curve stays above it.
            QVERIFY(qAbs(f->yield_at(plot.current.x()) - s.Y) < 1e-12);
            QVERIFY(qAbs(f->price_at(plot.current.y()) - s.dollar_price) < 1e-9);
            const price_yield_chart& d = chart->data();
            if (s.modified_duration != 0.0) QCOMPARE(d.modified_duration, s.modified_duration);
            QVERIFY(d.modified_duration > 0.0);
            const QPointF a = plot.tangent.p1(), b = plot.tangent.p2();
            const double slope =
                (f->price_at(b.y()) - f->price_at(a.y())) / (f->yield_at(b.x()) - f->yield_at(a.x()));
            QVERIFY(qAbs(slope + d.modified_duration * d.full_price) < 1e-6 * d.full_price);
            const double through = a.y() + (b.y() - a.y()) * (plot.current.x() - a.x()) / (b.x() - a.x());
            QVERIFY(qAbs(through - plot.current.y()) < 1e-6);
            QVERIFY(plot.curve.first().y() <= a.y() - r.end_gap);
            QVERIFY(plot.curve.last().y() <= b.y() - r.end_gap);
            save_screenshot(chart, QString::fromLatin1(r.screenshot));

            // At its own size, the smallest and a large one: everything fits and stays readable.
            for (const QSize size : {QSize(chart_width, chart_height), chart->minimumSize(), QSize(1280, 860)}) {
                chart->resize(size);
                check_chart_layout(chart, QStringLiteral("%1 at %2x%3: ").arg(r.c->tag).arg(size.width()).arg(size.height()));
                if (QTest::currentTestFailed()) return;
            }
        }

        // A new calculation or a new security must not leave the last chart up.
        struct hide_row {
            const char* what;
            std::function<void()> act;
        } const hides[] = {
            {"Input",
             [this] {
                 notes_.answers = {true};
                 run_input([](InputDialog* d) { click(d, id_cancel); });
             }},
            {"Print",
             [this] {
                 choose_printer_ = [](QPrinter&) { return false; };
                 command(cmd_print)->trigger();
             }},
            {"a security", [this] { command(bill.command)->trigger(); }},
        };
        for (const hide_row& h : hides) {
            command(cmd_price_yield)->trigger();
            command(cmd_price_yield_chart)->trigger();
            QVERIFY(window_->chart_window()->isVisible());
            QVERIFY(window_->display_window()->isVisible());   // the two stand side by side
            h.act();
            QVERIFY2(!window_->chart_window()->isVisible(), h.what);
            QVERIFY2(!window_->display_window()->isVisible(), h.what);
        }
    }

    // Restored, the window opens at a size that holds the report window and the chart side by
    // side as far as the screen allows; it never gets smaller than the whole menu bar and the
    // report window.
    void main_window_sizes()
    {
        QMenuBar* bar = window_->menuBar();
        const QSize least = window_->minimumSize();
        QVERIFY2(least.width() >= bar->sizeHint().width(), qPrintable(QString::number(least.width())));
        QVERIFY(least.width() >= display_x + display_width + display_x);
        QVERIFY(least.height() >= bar->sizeHint().height() + display_y + display_height + display_y);
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        QVERIFY2(window_->width() > least.width() || window_->width() >= screen.width() - 16,
                 qPrintable(QString::number(window_->width())));

        calculate(coupon);
        command(cmd_price_yield)->trigger();
        save_screenshot(window_.get(), QStringLiteral("main_window_default"));

        // At the smallest size every menu item stands on the bar, none behind a "»", and the
        // report window lies wholly inside the client area.
        window_->resize(1, 1);
        QCOMPARE(window_->size(), least);
        QTRY_COMPARE(bar->width(), least.width());
        for (QAction* a : bar->actions()) {
            const QRect at = bar->actionGeometry(a);
            QVERIFY2(!at.isEmpty() && at.right() < bar->width(), qPrintable(a->text()));
        }
        const QRect client = window_->centralWidget()->rect();
        QVERIFY2(client.contains(window_->display_window()->geometry()),
                 qPrintable(QStringLiteral("%1x%2").arg(client.width()).arg(client.height())));
        save_screenshot(window_.get(), QStringLiteral("main_window_smallest"));
    }

    // At the main window's smallest size the chart stands over the report window inside the
    // client area, with its caption, its summary and its legend whole.
    void chart_fits_the_smallest_window()
    {
        for (const security_case* c : {&bill, &coupon, &thirty_year_bond}) {
            fresh_window();
            window_->resize(1, 1);
            QCOMPARE(window_->size(), window_->minimumSize());
            calculate(*c);
            command(cmd_price_yield)->trigger();
            command(cmd_price_yield_chart)->trigger();
            ChartWindow* chart = window_->chart_window();
            QVERIFY(chart->isVisible());
            QVERIFY(window_->centralWidget()->rect().contains(chart->geometry()));
            check_chart_layout(chart, QString::fromLatin1(c->tag) + QStringLiteral(" in the smallest window: "));
            if (QTest::currentTestFailed()) return;
            save_screenshot(window_.get(), QStringLiteral("main_window_smallest_chart_") + QLatin1String(c->tag));

            // The longest security name's caption fits as well.
            const int room = chart->width() - 4 - 2 * (chart->caption_height() - 2);
            for (const security_row& row : securities) {
                const QString caption = QString::fromLatin1(row.menu_item) + QStringLiteral(" \u2013 Price/Yield Chart");
                QVERIFY2(QFontMetrics(chart->caption_font()).horizontalAdvance(caption) <= room, qPrintable(caption));
            }
        }
    }

    // The report window shows whole lines down to its bottom bar, and scrolls sideways by the
    // report font's own character width, so that a column scrolled off never leaves half a
    // glyph at the left edge.
    void report_window_lines_and_columns()
    {
        calculate(coupon);
        command(cmd_price_yield)->trigger();
        DisplayWindow* w = window_->display_window();
        const display_scroll& v = w->scroll_state();
        QWidget* client = w->client();
        QCOMPARE(client->height() % v.cyChar, 0);
        QVERIFY(client->geometry().bottom() < w->horizontal_bar()->y());
        QCOMPARE(w->vertical_bar()->pageStep(), client->height() / v.cyChar);
        // Nothing is drawn between the last whole line and the bar, whatever the position.
        for (int top : {0, 1, 2, 3}) {
            w->vscroll(sb_thumbtrack, top);
            const QImage image = w->grab().toImage();
            const QRect strip(client->x(), client->geometry().bottom() + 1, client->width(),
                              w->horizontal_bar()->y() - client->geometry().bottom() - 1);
            QCOMPARE(dark_pixels(image.copy(strip)), 0);
            // The last line painted ends inside the client.
            const QRect ink = dark_bounds(client->grab().toImage());
            QVERIFY2(ink.bottom() < client->height(), qPrintable(QString::number(ink.bottom())));
        }

        // A line of dots: one cell each, and after any sideways scroll the first cell holds a
        // whole dot exactly where the unscrolled first dot stood in its own cell.
        auto dots = std::make_unique<report_buffer>();
        std::snprintf(dots->display[0], report_line_size, " ");
        for (int k = 0; k < report_width; ++k) dots->display[1][k] = '.';
        dots->line_count = 2;
        DisplayWindow own(*dots, window_->centralWidget());
        own.size_notification(290, 0);
        own.show();
        const display_scroll& d = own.scroll_state();
        const QFontMetricsF font(own.client()->font());
        QCOMPARE(d.cxChar, qRound(font.horizontalAdvance(QLatin1Char('0'))));
        const QRect first = dark_bounds(own.client()->grab().toImage());
        QVERIFY(!first.isEmpty());
        QVERIFY2(first.left() >= d.cxChar && first.left() < 2 * d.cxChar, qPrintable(QString::number(first.left())));
        QVERIFY2(first.right() >= 54 * d.cxChar && first.right() < 55 * d.cxChar,
                 qPrintable(QStringLiteral("%1 %2").arg(first.right()).arg(d.cxChar)));
        for (int column = 1; column <= d.nHscrollMax; ++column) {
            own.hscroll(sb_thumbposition, column);
            const QRect ink = dark_bounds(own.client()->grab().toImage());
            QCOMPARE(ink.left(), first.left() - d.cxChar);
            QCOMPARE(ink.right(), first.right() - column * d.cxChar);
        }
    }

    // Message boxes are at least as wide as their captions: "Error Invalid Input" shows whole
    // even above a short message.
    void message_boxes_show_their_caption()
    {
        // The message as the form gives it for a bill dealt on 13/01/1994.
        command(bill.command)->trigger();
        run_input([](InputDialog* d) {
            security_case c = bill;
            c.fields[0].text = "13/01/1994";
            fill_form(d, c);
            click(d, id_update);
            click(d, id_cancel);
        });
        QCOMPARE(notes_.messages.size(), 1);
        const recording_notices::message error = notes_.messages[0];
        QCOMPARE(error.caption, QStringLiteral("Error Invalid Input"));

        struct row {
            const char* name;
            QString text, caption;
            bool question;
        } const rows[] = {
            {"error_box", error.text, error.caption, false},
            {"error_box_short", QStringLiteral("Invalid Coupon Step Number"), QStringLiteral("Error Invalid Input 2"), false},
            {"question_box", QStringLiteral("Restore Input Selections to Previous Values"), QStringLiteral("Input Option"), true},
        };
        for (const row& r : rows) {
            bool seen = false;
            QTimer::singleShot(0, this, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY2(box, r.name);
                seen = true;
                QCOMPARE(box->windowTitle(), r.caption);
                QFont title = QApplication::font();
                title.setBold(true);
                const int caption = QFontMetrics(title).horizontalAdvance(r.caption);
                QVERIFY2(box->width() >= caption_width(r.caption) && caption_width(r.caption) > caption,
                         qPrintable(QStringLiteral("%1: %2 wide for a caption of %3").arg(r.name).arg(box->width()).arg(caption)));
                // The offscreen platform draws no title bar: the picture gets one of the box's
                // width, with the caption as a window manager would set it.
                const QPixmap body = box->grab();
                QImage shot(body.width(), body.height() + 24, QImage::Format_RGB32);
                shot.fill(QColor(0, 0, 128));
                QPainter p(&shot);
                p.setPen(Qt::white);
                p.setFont(title);
                p.drawText(QRect(26, 0, body.width() - 26 - title_bar_allowance + 26, 24),
                           Qt::AlignVCenter | Qt::AlignLeft, r.caption);
                p.drawPixmap(0, 24, body);
                p.end();
                QVERIFY(shot.save(screenshot_path(QString::fromLatin1(r.name))));
                box->done(QMessageBox::No);
            });
            qt_notices boxes;
            if (r.question)
                boxes.ask_yes_no(r.text.toStdString(), r.caption.toStdString());
            else
                boxes.message_box(r.text.toStdString(), r.caption.toStdString(), notice_icon::exclamation);
            QVERIFY2(seen, r.name);
        }
    }

    // Qt's print dialog offers the printer, the copies and their collation: no page range, no
    // reversed order, nothing the job would not honour.
    void print_dialog_offers_no_page_range()
    {
        QPrinter printer(QPrinter::HighResolution);
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = true;
            // The options are folded away at first.
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text().contains(QStringLiteral("Options"))) b->click();
            QStringList offered;
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->isEnabled()) offered << b->text();
            for (const QString& refused : {QStringLiteral("Pages from"), QStringLiteral("Pages"),
                                           QStringLiteral("Reverse"), QStringLiteral("Selection"),
                                           QStringLiteral("Current Page")})
                QVERIFY2(!offered.contains(refused), qPrintable(offered.join(", ")));
            QVERIFY2(offered.contains(QStringLiteral("Collate")), qPrintable(offered.join(", ")));
            for (QSpinBox* spin : dialog->findChildren<QSpinBox*>())
                if (spin->isVisible() && spin->isEnabled())
                    QCOMPARE(spin->objectName(), QStringLiteral("copies"));
            save_screenshot(dialog, QStringLiteral("print_dialog"));
            dialog->reject();
        });
        QVERIFY(!run_print_dialog(printer, window_.get()));
        QVERIFY(seen);
    }

    // Tab stops once in each button group, on its checked button (the first when none is);
    // the arrow keys move within the group, going round, and check what they reach.
    void keyboard_in_the_form()
    {
        struct row {
            int command;
            std::vector<int> stops;   // the buttons Tab reaches, one per shown group
        } const rows[] = {
            {coupon.command, {id_solve_price, id_basis_act_act, id_eom_follows, id_decimals_6, id_round,
                              id_coupons_2, id_format_decimal}},
            {107, {id_solve_price, id_basis_30_360, id_eom_follows, id_decimals_3, id_truncate,
                   id_format_decimal}},
        };
        for (const row& r : rows) {
            command(r.command)->trigger();
            run_input([&](InputDialog* d) {
                d->control(id_solve_price)->setFocus(Qt::TabFocusReason);
                QList<int> buttons;
                QWidget* start = QApplication::focusWidget();
                for (int k = 0; k < 60; ++k) {
                    QWidget* at = QApplication::focusWidget();
                    if (qobject_cast<QRadioButton*>(at)) buttons << at->objectName().mid(3).toInt();
                    QTest::keyClick(at, Qt::Key_Tab);
                    if (QApplication::focusWidget() == start) break;
                }
                QCOMPARE(QApplication::focusWidget(), start);   // round the whole form
                QCOMPARE(buttons, QList<int>(r.stops.begin(), r.stops.end()));
                click(d, id_cancel);
            });
        }

        command(coupon.command)->trigger();
        run_input([](InputDialog* d) {
            struct press {
                int from;
                Qt::Key key;
                int to;   // focused and checked
            } const presses[] = {
                {id_basis_act_act, Qt::Key_Down, id_basis_act_360},
                {id_basis_act_360, Qt::Key_Down, id_basis_act_365},
                {id_basis_act_365, Qt::Key_Down, id_basis_30_360},   // round, not into the next box
                {id_basis_30_360, Qt::Key_Up, id_basis_act_365},
                {id_basis_act_365, Qt::Key_Right, id_basis_30_360},
                {id_eom_follows, Qt::Key_Up, id_eom_doesnt_follow},
                {id_coupons_2, Qt::Key_Left, id_coupons_1},
                {id_coupons_1, Qt::Key_Left, id_coupons_12},
                {id_format_decimal, Qt::Key_Right, id_format_8ths},
                {id_solve_price, Qt::Key_Right, id_solve_yield},
            };
            for (const press& p : presses) {
                d->control(p.from)->setFocus(Qt::TabFocusReason);
                QTest::keyClick(d->control(p.from), p.key);
                const QString at = QStringLiteral("%1 -> %2").arg(p.from).arg(p.to);
                QVERIFY2(QApplication::focusWidget() == d->control(p.to), qPrintable(at));
                QVERIFY2(d->is_checked(p.to), qPrintable(at));
                for (const choice_button& b : group_of_button(p.to)->buttons)
                    QVERIFY2(b.id == p.to || !d->is_checked(b.id), qPrintable(at));
            }
            // Checking by the arrows is checking: Yield enabled the target price.
            QVERIFY(d->control(id_target_price)->isEnabled());
            QVERIFY(!d->control(id_target_yield)->isEnabled());
            // Tab now stops on the newly checked buttons.
            d->control(id_solve_yield)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(d->control(id_solve_yield), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), d->control(id_basis_30_360));
            click(d, id_cancel);
        });
    }

    // The chart is a window in the client area, as the report window is: the menu bar stays
    // uncovered and reachable, Escape and its close button close it, and it names what it
    // plots in the security's own terms.
    void chart_window_in_the_client_area()
    {
        struct row {
            const security_case* c;
            const char* must, *must_not;
        } const rows[] = {{&bill, "Money market yield", "duration"},
                          {&thirty_year_bond, "Modified duration", "Money market"}};
        for (const row& r : rows) {
            fresh_window();
            calculate(*r.c);
            command(cmd_price_yield)->trigger();
            command(cmd_price_yield_chart)->trigger();
            ChartWindow* chart = window_->chart_window();
            QVERIFY(chart->isVisible());
            QCOMPARE(chart->parentWidget(), window_->centralWidget());
            const QRect on_main(chart->mapTo(window_.get(), QPoint(0, 0)), chart->size());
            QVERIFY(on_main.top() > window_->menuBar()->geometry().bottom());
            QVERIFY(window_->centralWidget()->rect().contains(chart->geometry()));
            QVERIFY(chart->hasFocus());

            const price_yield_chart& data = chart->data();
            QStringList said = {chart_summary(data)};
            for (const QString& e : legend_entries(data)) said << e;
            const QString all = said.join(QStringLiteral(" | "));
            QVERIFY2(all.contains(QLatin1String(r.must)), qPrintable(all));
            QVERIFY2(!all.contains(QLatin1String(r.must_not), Qt::CaseInsensitive), qPrintable(all));
            if (r.c == &bill) {
                save_screenshot(window_.get(), QStringLiteral("main_window_chart_treasury_bill"));
                // Where the two overlap, a click brings the report window in front, and back.
                DisplayWindow* w = window_->display_window();
                const QRect both = w->geometry() & chart->geometry();
                QVERIFY(!both.isEmpty());
                auto in_front = [&](QWidget* which) {
                    QWidget* top = window_->centralWidget()->childAt(both.center());
                    return top && (top == which || which->isAncestorOf(top));
                };
                QVERIFY(in_front(chart));
                QTest::mouseClick(w->client(), Qt::LeftButton, {}, w->client()->mapFrom(window_->centralWidget(), both.center()));
                QVERIFY(in_front(w));
                QTest::mouseClick(chart, Qt::LeftButton, {}, chart->mapFrom(window_->centralWidget(), both.center()));
                QVERIFY(in_front(chart));
                // The tangent is stated as the price's change per basis point of the yield.
                QVERIFY2(all.contains(QStringLiteral("Tangent: -") +
                                      QString::number(data.modified_duration * data.full_price / 1e4, 'f', 6)),
                         qPrintable(all));
            }

            // Alt+S still opens the menu of securities while the chart has the focus.
            QMenu* opened = nullptr;
            QTimer::singleShot(0, this, [&] {
                opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (opened) opened->close();
            });
            QTest::keyClick(chart, Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(opened != nullptr);
            QCOMPARE(opened->title(), QStringLiteral("&Select Security"));
            chart->setFocus(Qt::OtherFocusReason);

            QTest::keyClick(chart, Qt::Key_Escape);
            QVERIFY(!chart->isVisible());
            QVERIFY(window_->display_window()->isVisible());   // the report stays
            command(cmd_price_yield_chart)->trigger();
            QVERIFY(chart->isVisible());
            QTest::mouseClick(chart->close_button(), Qt::LeftButton);
            QVERIFY(!chart->isVisible());
        }

        // With the room, the chart stands beside the report window.
        window_->resize(3 * display_x + display_width + chart_width, 2 * display_y + chart_height + 40);
        command(cmd_price_yield_chart)->trigger();
        ChartWindow* chart = window_->chart_window();
        QTRY_COMPARE(chart->geometry(), QRect(2 * display_x + display_width, display_y, chart_width, chart_height));
        QVERIFY(!chart->geometry().intersects(window_->display_window()->geometry()));
        save_screenshot(window_.get(), QStringLiteral("main_window_chart_beside"));
    }

    // Same security after a calculation: Yes brings back every entry, No starts afresh.
    void restore_previous_entries()
    {
        struct row {
            const security_case* c;
            int solve_checked, rate_field;
        } const rows[] = {{&stepped, id_solve_price, id_target_yield},
                          {&coupon_for_yield, id_solve_yield, id_target_price}};
        for (const row& r : rows) {
            fresh_window();
            calculate(*r.c);
            const double price = window_->state().P;
            notes_.answers = {true};
            run_input([&](InputDialog* d) {
                QCOMPARE(d->windowTitle(),
                         QString::fromLatin1(window_->state().security_name) + " Input");
                for (const field& f : r.c->fields)
                    QCOMPARE(text_of(d, f.id), QString::fromLatin1(f.text));
                QVERIFY(d->is_checked(r.solve_checked));
                QVERIFY(d->control(r.rate_field)->isEnabled());
                for (int id : r.c->clicks) QVERIFY(d->is_checked(id));
                QStringList rates, dates;
                for (const step_entry& s : r.c->steps) {
                    rates << QString::fromLatin1(s.rate);
                    dates << QString::fromLatin1(s.date);
                }
                QCOMPARE(entries(d, id_step_rates), rates);
                QCOMPARE(entries(d, id_step_dates), dates);
                QCOMPARE(text_of(d, id_step_rates), QString());   // appended, none selected
                QCOMPARE(text_of(d, id_step_dates), QString());
                QCOMPARE(text_of(d, id_step_number), QString::number(rates.size()));
                click(d, id_cancel);
            });
            QCOMPARE(window_->state().P, price);
            QCOMPARE(menu_states(), QStringLiteral("1 11111 1 11"));

            notes_.answers = {false};
            run_input([&](InputDialog* d) {
                for (const field& f : r.c->fields) QCOMPARE(text_of(d, f.id), QString());
                QVERIFY(entries(d, id_step_rates).isEmpty());
                QVERIFY(d->is_checked(id_solve_price));
                click(d, id_cancel);
            });
            QCOMPARE(menu_states(), QStringLiteral("1 00000 0 00"));
        }

        // After a refused UPDATE the same security opens afresh without asking.
        fresh_window();
        calculate(bill);
        notes_.answers = {true};
        run_input([](InputDialog* d) {
            type_into(d->control(id_discount_rate), "100");
            click(d, id_update);
            click(d, id_cancel);
        });
        run_input([](InputDialog* d) {
            QCOMPARE(text_of(d, id_discount_rate), QString());
            click(d, id_cancel);
        });
        QCOMPARE(notes_.questions.size(), 1);
    }

    // A refused UPDATE: the first problem in the message box, the focus on its field.
    void input_errors_report_and_focus()
    {
        struct row {
            const security_case* base;
            int command;
            std::vector<field> changes;
            std::vector<int> clicks;
            const char* message;
            int focus;
        } const rows[] = {
            {&bill, 102, {{id_discount_rate, ""}}, {}, "Discount Rate Must be > 0 and < 1.0",
             id_discount_rate},
            {&coupon, 108, {{id_target_yield, "7.5.1"}}, {},
             "Non-numeric data entered in a numeric field", id_target_yield},
            {&coupon, 108, {{id_settlement, "08/14/1993"}}, {},
             "Settlement Date < Issue / Last Coupon Date", id_settlement},
            {&coupon, 108, {{id_redemption, "0"}, {id_maturity, "2/30/2004"}}, {},
             "Redemption Value Must Be > 0", id_redemption},
            {&coupon, 108, {{id_maturity, "02/30/2004"}}, {}, "Invalid Day for Month and Year",
             id_maturity},
            {&coupon, 107, {}, {}, "A Day Count Basis Must Be Selected", id_basis_30_360},
            {&stepped, 120, {}, {}, "Coupon Steps Must Be > 0 and <= 10", id_step_rates},
        };
        for (const row& r : rows) {
            fresh_window();
            command(r.command)->trigger();
            run_input([&](InputDialog* d) {
                security_case c = *r.base;
                c.steps.clear();
                for (const field& f : c.fields)
                    if (d->control(f.id)->isVisibleTo(d))
                        type_into(d->control(f.id), QString::fromLatin1(f.text));
                for (const field& f : r.changes)
                    type_into(d->control(f.id), QString::fromLatin1(f.text));
                click(d, id_update);
                QCOMPARE(notes_.last(), QString::fromLatin1(r.message) + " | Error Invalid Input");
                QVERIFY(d->isVisible());
                QCOMPARE(QApplication::focusWidget(), d->control(r.focus));
                click(d, id_cancel);
            });
            QCOMPARE(menu_states(), QStringLiteral("1 00000 0 00"));
        }

        // A placeholder left in the rates list is not a number.
        command(stepped.command)->trigger();
        run_input([this](InputDialog* d) {
            security_case c = stepped;
            c.steps = {{"6", "01/15/1996"}};
            fill_form(d, c);
            type_into(d->control(id_step_number), "2");
            d->control(id_update)->setFocus(Qt::TabFocusReason);
            click(d, id_update);
            QCOMPARE(notes_.last(),
                     QStringLiteral("Non-numeric data entered in a numeric field | Error Invalid Input"));
            QCOMPARE(QApplication::focusWidget(), d->control(id_step_rates));
            click(d, id_cancel);
        });
    }

    // The step number field and the two lists of coupon steps.
    void coupon_step_lists()
    {
        command(stepped.command)->trigger();
        run_input([this](InputDialog* d) {
            auto leave = [d] { d->control(id_step_rates)->setFocus(Qt::TabFocusReason); };
            auto set_steps = [&](const char* n) {
                type_into(d->control(id_step_number), n);
                leave();
            };
            auto* rates = static_cast<QComboBox*>(d->control(id_step_rates));
            auto* dates = static_cast<QComboBox*>(d->control(id_step_dates));

            set_steps("3");
            QCOMPARE(entries(d, id_step_rates), QStringList({"Step 1", "Step 2", "Step 3"}));
            QCOMPARE(entries(d, id_step_dates), entries(d, id_step_rates));
            QCOMPARE(rates->currentIndex(), 2);
            QCOMPARE(dates->currentIndex(), 2);
            set_steps("5");
            QCOMPARE(entries(d, id_step_dates),
                     QStringList({"Step 1", "Step 2", "Step 3", "Step 4", "Step 5"}));
            set_steps("2");   // unused placeholders go
            QCOMPARE(entries(d, id_step_rates), QStringList({"Step 1", "Step 2"}));
            QCOMPARE(rates->currentText(), QStringLiteral("Step 2"));

            type_into(rates, "6.5");   // typed text replaces entry 2 when the list is left
            d->control(id_step_dates)->setFocus(Qt::TabFocusReason);
            QCOMPARE(entries(d, id_step_rates), QStringList({"Step 1", "6.5"}));
            QCOMPARE(rates->currentIndex(), 1);
            set_steps("1");   // what is typed is kept as typed, not completed from the list
            type_into(rates, "6");
            d->control(id_step_dates)->setFocus(Qt::TabFocusReason);
            QCOMPARE(entries(d, id_step_rates), QStringList({"6", "6.5"}));
            set_steps("2");

            set_steps("4");
            type_into(dates, "01/15/1997");
            d->control(id_update)->setFocus(Qt::TabFocusReason);
            QCOMPARE(entries(d, id_step_dates),
                     QStringList({"Step 1", "Step 2", "Step 3", "01/15/1997"}));
            QCOMPARE(dates->currentText(), QStringLiteral("01/15/1997"));
            set_steps("1");   // entry 4 is filled in: nothing is removed
            QCOMPARE(entries(d, id_step_rates).size(), 4);
            QCOMPARE(rates->currentIndex(), 0);

            for (const char* bad : {"0", "11", "-1", "abc"}) {
                notes_.messages.clear();
                set_steps(bad);
                QCOMPARE(notes_.last(), QStringLiteral("Invalid Coupon Step Number | Error Invalid Input"));
                QVERIFY(!rates->isEnabled());
                QVERIFY(!dates->isEnabled());
                type_into(d->control(id_step_number), "4");   // enabled again at once
                QVERIFY(rates->isEnabled());
                QVERIFY(dates->isEnabled());
            }
            click(d, id_cancel);
        });

        // Typing into a list while the step number is empty changes nothing.
        run_input([this](InputDialog* d) {
            auto* rates = static_cast<QComboBox*>(d->control(id_step_rates));
            auto* dates = static_cast<QComboBox*>(d->control(id_step_dates));
            type_into(rates, "6");
            d->control(id_step_dates)->setFocus(Qt::TabFocusReason);
            QCOMPARE(notes_.last(), QStringLiteral("Invalid Coupon Step Number | Error Invalid Input 2"));
            type_into(dates, "01/15/1996");
            d->control(id_update)->setFocus(Qt::TabFocusReason);
            QCOMPARE(notes_.last(), QStringLiteral("Invalid Coupon Step Number | Error Invalid Input 3"));
            QCOMPARE(rates->count(), 0);
            QCOMPARE(dates->count(), 0);
            click(d, id_cancel);
        });
    }

    // A fresh form shows the catalogue's fields and conventions; Solve For and the groups.
    void form_follows_the_catalogue()
    {
        struct row {
            int command;
            QString caption;
            std::vector<int> shown, hidden, checked, unchecked;
        } const rows[] = {
            {102, "Treasury Bill Input",
             {id_deal, id_settlement, id_maturity, id_redemption, id_discount_rate},
             {id_issue, id_next_coupon, id_final_coupon, id_target_yield, id_annual_rate,
              id_coupons_group, id_coupons_2, id_steps_group, id_step_rates},
             {id_solve_price, id_basis_act_360, id_eom_follows, id_decimals_7, id_round,
              id_format_decimal},
             {id_solve_yield, id_basis_30_360}},
            {105, "Certificate of Deposit Input",
             {id_issue, id_issue_label, id_annual_rate, id_target_yield},
             {id_redemption, id_discount_rate, id_next_coupon},
             {id_basis_act_360, id_decimals_6}, {}},
            {107, "Municipal Interest At Maturity Input", {id_issue}, {},
             {id_truncate, id_decimals_3},
             {id_basis_30_360, id_basis_act_act, id_basis_act_360, id_basis_act_365}},
            {108, "Treasury Coupon Input",
             {id_issue, id_next_coupon, id_final_coupon, id_coupons_group, id_coupons_6},
             {id_discount_rate, id_steps_group},
             {id_basis_act_act, id_decimals_6, id_round, id_coupons_2}, {id_coupons_6}},
            {110, "Federal Home Loan Bank Coupon Input", {}, {}, {id_eom_doesnt_follow},
             {id_eom_follows}},
            {114, "Treasury Zero Coupon Input", {id_redemption, id_coupons_group},
             {id_annual_rate, id_issue}, {id_basis_act_act}, {}},
            {121, "Federal Home Loan Bank Stepped Coupon Input",
             {id_steps_group, id_step_number, id_step_rates, id_step_dates, id_rates_label},
             {id_issue, id_next_coupon}, {id_basis_30_360, id_eom_doesnt_follow}, {}},
        };
        for (const row& r : rows) {
            command(r.command)->trigger();
            run_input([&](InputDialog* d) {
                QCOMPARE(d->windowTitle(), r.caption);
                for (int id : r.shown) QVERIFY2(d->control(id)->isVisibleTo(d), qPrintable(r.caption + QString::number(id)));
                for (int id : r.hidden) QVERIFY2(!d->control(id)->isVisibleTo(d), qPrintable(r.caption + QString::number(id)));
                for (int id : r.checked) QVERIFY2(d->is_checked(id), qPrintable(r.caption + QString::number(id)));
                for (int id : r.unchecked) QVERIFY2(!d->is_checked(id), qPrintable(r.caption + QString::number(id)));
                QVERIFY(!d->control(id_target_price)->isEnabled());
                const bool type_2 = r.command >= 105 && r.command <= 107;
                QCOMPARE(static_cast<QLabel*>(d->control(id_issue_label))->text(),
                         type_2 ? QStringLiteral("Issue") : QStringLiteral("Later of issue or last coupon"));
                click(d, id_cancel);
            });
        }

        // The boxes keep the template's rectangles, and what they hold fits: the longest
        // label on one line, the four day count circles apart.
        command(108)->trigger();
        run_input([](InputDialog* d) {
            const dialog_units u = dialog_base_units(d->font());
            QCOMPARE(d->control(id_basis_group)->geometry(), dialog_rect(u, 2, 30, 64, 49));
            QCOMPARE(d->control(id_prices_group)->geometry(), dialog_rect(u, 85, 33, 143, 108));
            auto* label = static_cast<QLabel*>(d->control(id_annual_rate_label));
            QCOMPARE(label->text(), QStringLiteral("Annual Interest Rate, e.g 7.625"));
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(QString::number(label->width())));
            int previous_bottom = -1000;
            for (int id = id_basis_30_360; id <= id_basis_act_365; ++id) {
                auto* button = static_cast<QRadioButton*>(d->control(id));
                QStyleOptionButton option;
                option.initFrom(button);
                const QRect circle = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button)
                                         .translated(button->pos());
                QVERIFY2(circle.top() - previous_bottom >= 4, qPrintable(QString::number(circle.top() - previous_bottom)));
                QVERIFY(d->control(id_basis_group)->geometry().contains(circle));
                previous_bottom = circle.bottom();
            }
            click(d, id_cancel);
        });

        // Solve For blanks the field it greys; the button groups stay exclusive.
        command(108)->trigger();
        run_input([](InputDialog* d) {
            type_into(d->control(id_target_yield), "6");
            click(d, id_solve_yield);
            QCOMPARE(text_of(d, id_target_yield), QString());
            QVERIFY(!d->control(id_target_yield)->isEnabled());
            QVERIFY(!d->control(id_target_yield_label)->isEnabled());
            QVERIFY(d->control(id_target_price)->isEnabled());
            type_into(d->control(id_target_price), "99");
            click(d, id_solve_price);
            QCOMPARE(text_of(d, id_target_price), QString());
            QVERIFY(!d->control(id_target_price)->isEnabled());
            QCOMPARE(text_of(d, id_target_yield), QString());   // not brought back
            click(d, id_basis_act_365);
            QVERIFY(d->is_checked(id_basis_act_365));
            QVERIFY(!d->is_checked(id_basis_act_act));
            click(d, id_basis_act_365);   // a second click keeps it checked
            QVERIFY(d->is_checked(id_basis_act_365));
            click(d, id_coupons_12);
            QVERIFY(!d->is_checked(id_coupons_2));
            QCOMPARE(edit_of(d->control(id_maturity))->maxLength(), 10);
            QCOMPARE(edit_of(d->control(id_step_rates))->maxLength(), 14);
            click(d, id_cancel);
        });
        command(102)->trigger();
        run_input([](InputDialog* d) {
            type_into(d->control(id_discount_rate), "3");
            click(d, id_solve_yield);
            QCOMPARE(text_of(d, id_discount_rate), QString());
            QVERIFY(!d->control(id_discount_rate)->isEnabled());
            click(d, id_cancel);
        });
    }

    // Enter and Escape do nothing in the form; CANCEL gives 1, the window's Close 0.
    // The About box: OK and Enter give 1, Escape nothing, Close 0.
    void dialog_results_and_keys()
    {
        command(coupon.command)->trigger();
        calc_state& s = window_->state();
        input_flags flags;
        struct row {
            std::function<void(QDialog*)> act;
            int result;
        } const input_rows[] = {
            {[](QDialog* d) { QTest::mouseClick(static_cast<InputDialog*>(d)->control(id_cancel), Qt::LeftButton); }, 1},
            {[](QDialog* d) { d->close(); }, 0},
        };
        for (const row& r : input_rows) {
            InputDialog d(s, notes_, flags, [](int) {}, window_.get());
            d.open();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            type_into(d.control(id_target_yield), "6");
            QTest::keyClick(d.control(id_target_yield), Qt::Key_Return);
            QTest::keyClick(d.control(id_target_yield), Qt::Key_Escape);
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            QVERIFY(notes_.messages.isEmpty());   // nothing was validated
            r.act(&d);
            QVERIFY(!d.isVisible());
            QCOMPARE(d.result(), r.result);
        }

        const row about_rows[] = {
            {[](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("id_1"), Qt::LeftButton); }, 1},
            {[](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); }, 1},
            {[](QDialog* d) { d->close(); }, 0},
        };
        for (const row& r : about_rows) {
            int result = -1;
            QTimer::singleShot(0, this, [&] {
                auto* d = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("About CALVORIN"));
                QTest::keyClick(d, Qt::Key_Escape);
                QVERIFY(d->isVisible());
                if (&r == &about_rows[0]) {
                    QStringList texts;
                    for (QLabel* l : d->findChildren<QLabel*>()) texts << l->text();
                    for (const char* t : {"1. Select type of security to be processed (\"Select Security\").",
                                          "2. Provide necessary data for the security selected (\"Input\").",
                                          "3. Display calculated information  (\"Display\").",
                                          "To operate the calculator:     (Requires MS Windows 3.1 or later)"})
                        QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
                    save_screenshot(d, QStringLiteral("about"));
                }
                r.act(d);
            });
            result = fnAbout(window_.get());
            QCOMPARE(result, r.result);
        }
    }

    // Two copies into a PDF, collated and not: pages in order, the title first, the main
    // window disabled while it prints.
    void print_copies_in_order()
    {
        QTemporaryDir dir;
        struct row {
            bool collated;
            const char* file;
        } const rows[] = {{true, "collated.pdf"}, {false, "uncollated.pdf"}};
        for (const row& r : rows) {
            fresh_window();
            calculate(coupon);
            command(cmd_price_yield)->trigger();
            const QString path = dir.filePath(QString::fromLatin1(r.file));
            int lines_per_page = 0;
            choose_printer_ = [&](QPrinter& p) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(path);
                p.setCopyCount(2);
                p.setCollateCopies(r.collated);
                lines_per_page = measure_printer(p).lines_per_page;
                return true;
            };
            QList<int> order;
            QList<QStringList> texts;
            bool disabled_while_printing = true;
            page_printed_ = [&](const print_page& page, const QStringList& lines) {
                order << page.page;
                texts << lines;
                disabled_while_printing &= !window_->isEnabled();
                QWidget* box = status_box();
                QVERIFY2(box, "no status box while printing");
                if (page.page == 0 && order.size() == 1) save_screenshot(box, "print_status");
            };
            command(cmd_print)->trigger();

            QVERIFY(notes_.messages.isEmpty());
            QVERIFY(disabled_while_printing);
            QVERIFY(window_->isEnabled());
            QVERIFY(!window_->display_window()->isVisible());
            auto expected = std::make_unique<report_buffer>();
            build_print_report(window_->state(), *expected);
            const int pages = (expected->line_count + lines_per_page - 1) / lines_per_page;
            QVERIFY2(pages >= 2, "the report should fill more than one page");
            QList<int> want;   // 1, 2, 1, 2 collated; 1, 1, 2, 2 not
            for (int copy = 0; copy < 2; ++copy)
                for (int page = 0; page < pages; ++page)
                    want << (r.collated ? page : (copy * pages + page) / 2);
            QCOMPARE(order, want);
            QCOMPARE(texts[0].value(0), QStringLiteral(" "));
            QCOMPARE(texts[0].value(1), QStringLiteral("Treasury Coupon"));
            QCOMPARE(texts[0].size(), lines_per_page);
            QStringList all;
            for (int i = 0; i < (r.collated ? pages : 2 * pages); i += r.collated ? 1 : 2) all << texts[i];
            QCOMPARE(all, report_lines(*expected));
            QCOMPARE(pdf_pages(path), order.size());
        }
    }

    // Cancelled printer choice: nothing. A failed or cancelled job: beep and message.
    void print_failure_and_cancel()
    {
        calculate(bill);
        QTemporaryDir dir;
        struct row {
            const char* what;
            std::function<bool(QPrinter&)> choose;
            bool cancel_on_first_page;
            int beeps;
            const char* message;
        } const rows[] = {
            {"choice cancelled", [](QPrinter&) { return false; }, false, 0, ""},
            {"cannot write",
             [](QPrinter& p) {
                 p.setOutputFormat(QPrinter::PdfFormat);
                 p.setOutputFileName("/nonexistent-directory/out.pdf");
                 return true;
             },
             false, 1, "Data can not be printed | Print Failure"},
            {"cancelled from the status box",
             [&dir](QPrinter& p) {
                 p.setOutputFormat(QPrinter::PdfFormat);
                 p.setOutputFileName(dir.filePath("cancelled.pdf"));
                 p.setCopyCount(3);
                 return true;
             },
             true, 1, "Data can not be printed | Print Failure"},
        };
        for (const row& r : rows) {
            notes_.messages.clear();
            notes_.beeps = 0;
            choose_printer_ = r.choose;
            int pages = 0;
            page_printed_ = [&](const print_page&, const QStringList&) {
                ++pages;
                if (!r.cancel_on_first_page || pages > 1) return;
                if (QWidget* box = status_box())
                    QTest::mouseClick(box->findChild<QPushButton*>("cancel"), Qt::LeftButton);
            };
            command(cmd_print)->trigger();
            QCOMPARE(notes_.beeps, r.beeps);
            QCOMPARE(notes_.last(), QString::fromLatin1(r.message));
            if (r.cancel_on_first_page) QCOMPARE(pages, 1);
            QVERIFY2(window_->isEnabled(), r.what);
            QCOMPARE(menu_states(), QStringLiteral("1 11111 1 11"));
        }
    }

    // An inconsistency inside the calculation: the message, then the program ends with 1.
    void fatal_error_ends_the_program()
    {
        security_case c = coupon;
        c.fields = {{id_deal, "01/15/1990"}, {id_issue, "01/15/1990"}, {id_settlement, "02/01/1990"},
                    {id_next_coupon, "08/15/1998"}, {id_final_coupon, "08/15/2005"},
                    {id_maturity, "02/15/2006"}, {id_annual_rate, "5"}, {id_redemption, "100"},
                    {id_target_yield, "6"}};
        command(c.command)->trigger();
        run_input([&](InputDialog* d) {
            fill_form(d, c);
            click(d, id_update);
        });
        QCOMPARE(notes_.messages.size(), 1);
        QCOMPARE(notes_.messages[0].caption, QStringLiteral("Fatal Program Error"));
        QVERIFY(!notes_.messages[0].text.isEmpty());
        QCOMPARE(exits_, QList<int>({1}));
    }

    // The title card, its place on the screen, the main window's title and icon, and the
    // refusal to start without a display.
    void start_up()
    {
        const QImage picture = splash_picture();
        QCOMPARE(picture.size(), QSize(630, 370));
        QCOMPARE(picture.pixelColor(4, 4), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(40, 300), QColor(128, 0, 0));
        QCOMPARE(centred_origin(640, 480, 630, 370), QPoint(5, 55));
        QCOMPARE(centred_origin(320, 200, 630, 370), QPoint(-155, -85));
        QVERIFY(picture.save(screenshot_path("splash")));
        QVERIFY(icon_picture(48).save(screenshot_path("icon_48")));

        bool shown = false;
        QPointer<SplashScreen> splash = new SplashScreen;
        QElapsedTimer clock;
        clock.start();
        splash->flash_screen(300, [&] { shown = true; });
        QVERIFY(splash->isVisible());
        QTRY_VERIFY(shown);
        QVERIFY(clock.elapsed() >= 300);
        QTRY_VERIFY(splash.isNull());

        QCOMPARE(window_->windowTitle(), QStringLiteral("CALVORIN"));
        QVERIFY(!window_->windowIcon().isNull());

        QProcess gui;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        gui.setProcessEnvironment(env);
        gui.start(QStringLiteral(CALVORIN_GUI_PATH), {});
        QVERIFY(gui.waitForFinished(20000));
        QCOMPARE(gui.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(gui.readAllStandardError());
        QVERIFY2(said.contains("calvorin-cli") && said.count('\n') == 1, qPrintable(said));
    }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
