// The main window: the menu of commands, the enabling rules, and the way from a security
// choice through the input form to the reports and the printer.
#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "app/about_dialog.h"
#include "app/artwork.h"
#include "app/chart_window.h"
#include "app/display_window.h"
#include "core/catalogue.h"
#include "core/state.h"
#include "reports/price_yield_chart.h"
#include "reports/reports.h"

MainWindow::MainWindow(notices& note, app_hooks hooks)
    : note_(note), hooks_(std::move(hooks)), state_(std::make_unique<calc_state>()),
      report_(std::make_unique<report_buffer>())
{
    setObjectName(QStringLiteral("CALVORIN"));
    setWindowTitle(QStringLiteral("CALVORIN"));
    setWindowIcon(app_icon());

    // The client area is plain window colour; the report window is its one child.
    auto* client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette plain = client->palette();
    plain.setColor(QPalette::Window, palette().color(QPalette::Base));
    client->setPalette(plain);
    setCentralWidget(client);
    display_ = new DisplayWindow(*report_, client);
    chart_ = new ChartWindow(client);   // beside the report window, hidden until asked for
    client->installEventFilter(this);

    createActions();
    createMenus();

    // Never smaller than the whole menu bar and the report window; restored, room for the
    // report window and the chart side by side, as far as the screen allows.
    const QSize least(qMax(menuBar()->sizeHint().width(), 2 * display_x + display_width),
                      menuBar()->sizeHint().height() + 2 * display_y + display_height);
    setMinimumSize(least);
    QSize wanted(3 * display_x + display_width + chart_width,
                 menuBar()->sizeHint().height() + 2 * display_y + chart_cascade + chart_height);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        wanted = wanted.boundedTo(screen->availableSize() - QSize(16, 48));
    resize(wanted.expandedTo(least));
}

// Beside the report window when the client area has the room, else over it a little lower
// and to the right, as large as fits.
QRect MainWindow::chart_place() const
{
    const QSize room = centralWidget()->size();
    const int beside = 2 * display_x + display_width;
    if (room.width() >= beside + chart_width + display_x &&
        room.height() >= 2 * display_y + chart_height)
        return QRect(beside, display_y, chart_width, chart_height);
    const QPoint corner(display_x + chart_cascade, display_y + chart_cascade);
    const QSize fits = QSize(chart_width, chart_height)
                           .boundedTo(room - QSize(corner.x() + display_x, corner.y() + display_y))
                           .expandedTo(chart_->minimumSize());
    return QRect(corner, fits);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        chart_->setGeometry(chart_place());
    return QMainWindow::eventFilter(watched, event);
}

MainWindow::~MainWindow() = default;

QAction* MainWindow::add_command(int id, const QString& text)
{
    auto* action = new QAction(text, this);
    action->setData(id);
    commands_[id] = action;
    return action;
}

void MainWindow::createActions()
{
    connect(add_command(cmd_about, tr("&About")), &QAction::triggered, this, &MainWindow::about);

    // ORDER SECURITY: item id - 102 is the catalogue row.
    securities_ = new QActionGroup(this);
    securities_->setExclusive(false);
    for (int row = 0; row < security_count; ++row)
        securities_->addAction(
            add_command(cmd_first_security + row, QString::fromLatin1(securities[row].menu_item)));
    connect(securities_, &QActionGroup::triggered, this, &MainWindow::select_security);

    connect(add_command(cmd_input, tr("&Input")), &QAction::triggered, this, &MainWindow::input);
    // The report commands carry the name of their report, which the one builder takes.
    const struct {
        int id;
        const char* text;
        const char* report;
    } reports[] = {
        {cmd_price_yield, "Price, Yield, Accrued Interest", "price-yield"},
        {cmd_sscm_variables, "SSCM Variables", "sscm"},
        {cmd_equivalent_yields, "Equivalent Yields", "equivalent-yields"},
        {cmd_price_volatility, "Price Volatility", "volatility"},
        {cmd_references, "Calculation References", "references"},
        {cmd_cash_flows, "Cash Flows", "cashflows"},
    };
    for (const auto& r : reports)
        add_command(r.id, QString::fromLatin1(r.text))->setData(QString::fromLatin1(r.report));
    add_command(cmd_price_yield_chart, QStringLiteral("Price/Yield Chart"));
    connect(add_command(cmd_print, tr("&Print")), &QAction::triggered, this, &MainWindow::print);
    connect(add_command(cmd_quit, tr("&Quit")), &QAction::triggered, this, &MainWindow::quit);

    // At start only About, the securities and Quit can be chosen.
    commands_[cmd_input]->setEnabled(false);
    set_report_commands(false);
}

void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->addAction(commands_[cmd_about]);

    security_menu_ = bar->addMenu(tr("&Select Security"));
    QMenu* popup = nullptr;
    for (int row = 0; row < security_count; ++row) {
        if (!popup || popup->title() != QLatin1String(securities[row].menu_popup))
            popup = security_menu_->addMenu(QString::fromLatin1(securities[row].menu_popup));
        popup->addAction(commands_[cmd_first_security + row]);
    }

    bar->addAction(commands_[cmd_input]);
    display_menu_ = bar->addMenu(tr("&Display"));
    for (int id = cmd_price_yield; id <= cmd_references; ++id)
        display_menu_->addAction(commands_[id]);
    display_menu_->addAction(commands_[cmd_cash_flows]);
    display_menu_->addSeparator();
    display_menu_->addAction(commands_[cmd_price_yield_chart]);
    connect(display_menu_, &QMenu::triggered, this, &MainWindow::show_report);
    bar->addAction(commands_[cmd_print]);
    bar->addAction(commands_[cmd_quit]);
}

QAction* MainWindow::command(int id) const
{
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

// The chart goes with the report window: neither may outlive the calculation it shows.
void MainWindow::hide_report_windows()
{
    if (display_->isVisible()) display_->hide();
    if (chart_->isVisible()) chart_->hide();
}

// The reports, the chart and Print go together.
void MainWindow::set_report_commands(bool enabled)
{
    for (int id = cmd_price_yield; id <= cmd_print; ++id) commands_[id]->setEnabled(enabled);
    commands_[cmd_cash_flows]->setEnabled(enabled);
    commands_[cmd_price_yield_chart]->setEnabled(enabled);
}

void MainWindow::about()
{
    fnAbout(this);   // however it was closed, nothing else changes
}

void MainWindow::select_security(QAction* action)
{
    hide_report_windows();
    commands_[cmd_input]->setEnabled(true);
    set_report_commands(false);
    calc_state& s = *state_;
    s.security_number = action->data().toInt() - cmd_first_security;
    security_control(s, col_name);
    s.security_type = security_control(s, col_class);
}

void MainWindow::input()
{
    hide_report_windows();
    fnInput(this, *state_, note_, flags_, [this](int status) { exit_program(status); });
    set_report_commands(calculation_done(*state_));
}

void MainWindow::show_report(QAction* action)
{
    // The chart has a window of its own and leaves the report buffer as it is.
    if (action == commands_[cmd_price_yield_chart]) {
        show_chart();
        return;
    }
    report_buffer& r = *report_;
    const calc_state& s = *state_;
    r.line_count = 0;
    if (!build_named_report(s, r, action->data().toString().toStdString())) return;
    // Caption, the size notification of 290 by 0, shown, painted at once, focused.
    display_->set_caption(QString::fromLatin1(s.security_name));
    display_->size_notification(290, 0);
    display_->show();
    display_->raise();
    display_->repaint();
    display_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::show_chart()
{
    const calc_state& s = *state_;
    // Its own caption beside the report window's: the security, then what the window shows.
    chart_->set_chart(chart_data(s, 121), QString::fromLatin1(s.security_name) +
                                              QStringLiteral(" \u2013 ") +
                                              commands_[cmd_price_yield_chart]->iconText());
    chart_->setGeometry(chart_place());
    chart_->show();
    chart_->raise();
    chart_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::print()
{
    hide_report_windows();
    if (PrintResults(this, *state_, *report_, hooks_.printing) == 0) {
        note_.beep();
        note_.message_box("Data can not be printed", "Print Failure", notice_icon::exclamation);
    }
}

void MainWindow::quit()
{
    exit_program(0);
}

void MainWindow::exit_program(int status)
{
    if (hooks_.exit_program)
        hooks_.exit_program(status);
    else
        QCoreApplication::exit(status);
}
