// The main window: the menu of commands, the enabling rules, and the way from a security
// choice through the input form to the reports and the printer.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

#include "app/input_dialog.h"
#include "app/printing.h"
#include "calvorin.h"

class QAction;
class QActionGroup;
class QMenu;
class ChartWindow;
class DisplayWindow;

// Menu command ids (ORDER COMMAND: the security items follow the catalogue rows).
enum command_id : int {
    cmd_about = 101,
    cmd_first_security = 102,
    cmd_last_security = 123,
    cmd_input = 124,
    cmd_price_yield = 125,
    cmd_sscm_variables = 126,
    cmd_equivalent_yields = 127,
    cmd_price_volatility = 128,
    cmd_references = 129,
    cmd_print = 130,
    cmd_quit = 131,
    cmd_cash_flows = 132,
    cmd_price_yield_chart = 133,
};

// Where the client area is too narrow for the chart beside the report window, the chart
// stands over it, this many pixels lower and to the right.
constexpr int chart_cascade = 30;

// How the window leaves the program and reaches the printer; tests replace both.
struct app_hooks {
    std::function<void(int status)> exit_program;   // empty: end the event loop with status
    print_hooks printing;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(notices& note, app_hooks hooks);
    ~MainWindow() override;

    QAction* command(int id) const;
    DisplayWindow* display_window() const { return display_; }
    ChartWindow* chart_window() const { return chart_; }
    calc_state& state() { return *state_; }
    const report_buffer& report() const { return *report_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect chart_place() const;
    void createActions();
    void createMenus();
    QAction* add_command(int id, const QString& text);

    void about();
    void select_security(QAction* action);
    void input();
    void show_report(QAction* action);
    void show_chart();
    void print();
    void quit();

    void hide_report_windows();
    void set_report_commands(bool enabled);
    void exit_program(int status);

    notices& note_;
    app_hooks hooks_;
    std::unique_ptr<calc_state> state_;
    std::unique_ptr<report_buffer> report_;
    input_flags flags_;
    DisplayWindow* display_ = nullptr;
    ChartWindow* chart_ = nullptr;
    std::map<int, QAction*> commands_;
    QActionGroup* securities_ = nullptr;
    QMenu* security_menu_ = nullptr;
    QMenu* display_menu_ = nullptr;
};
