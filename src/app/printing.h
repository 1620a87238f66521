// Printing the title and all five reports: printer choice, pages and copies in order, a
// status box that cancels.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

#include "calvorin.h"
#include "reports/print_report.h"

class QPrinter;

// What the print job asks of its surroundings; either may be left empty. Tests choose the
// printer themselves and watch the pages go out.
struct print_hooks {
    // Fills in the printer (destination, copies, collation); false when cancelled.
    // Empty: Qt's print dialog.
    std::function<bool(QPrinter&, QWidget* owner)> choose_printer;
    // Called after each page has been drawn, with the page and its lines.
    std::function<void(const print_page&, const QStringList&)> page_printed;
};

// The modeless status box "PrintDlgBox": any command from it cancels the print.
class PrintStatusDialog : public QDialog {
    Q_OBJECT
public:
    PrintStatusDialog(const QString& document, QWidget* owner);

signals:
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Qt's print dialog offering what the print job honours: the printer, the copies and their
// collation, never a page range or order. False when cancelled.
bool run_print_dialog(QPrinter& printer, QWidget* owner);

// Prints the combined report; 0 when printing failed or was cancelled from the status box,
// non-zero when it was printed or the printer choice was cancelled.
int PrintResults(QWidget* main_window, const calc_state& s, report_buffer& r,
                 const print_hooks& hooks);

// The printer's line height and lines per page for the report font.
struct print_measure {
    int line_height = 0;
    int lines_per_page = 0;
};
print_measure measure_printer(QPrinter& printer);
