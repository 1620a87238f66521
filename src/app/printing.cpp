// Printing the title and all five reports: printer choice, pages and copies in order, a
// status box that cancels.
#include "app/printing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/platform.h"

namespace {

constexpr int print_point_size = 10;

// The report is always printed whole and in order. Qt's own dialog shows its page range
// (and its reversed order) even without the option that asks for them, so they are taken
// out each time it is shown.
class whole_report_print_dialog : public QPrintDialog {
public:
    whole_report_print_dialog(QPrinter* printer, QWidget* owner) : QPrintDialog(printer, owner)
    {
        setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                   QAbstractPrintDialog::PrintShowPageSize);
    }
    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        if (!visible) return;
        for (const char* name : {"gbPrintRange", "printRange", "from", "to", "pagesRadioButton",
                                 "printCurrentPage", "printSelection", "reverse"})
            for (QWidget* w : findChildren<QWidget*>(QLatin1String(name))) {
                w->setEnabled(false);
                w->hide();
            }
    }
};

}  // namespace

bool run_print_dialog(QPrinter& printer, QWidget* owner)
{
    whole_report_print_dialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

PrintStatusDialog::PrintStatusDialog(const QString& document, QWidget* owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // Top level of its own: the main window is disabled while it is shown.
    setObjectName(QStringLiteral("PrintDlgBox"));
    setWindowTitle(QStringLiteral("CALVORIN"));
    setFont(dialog_font(9));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Printing %1").arg(document), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(cancel, 0, Qt::AlignCenter);
    connect(cancel, &QPushButton::clicked, this, &PrintStatusDialog::cancelled);
    setMinimumWidth(260);
    if (owner) {
        adjustSize();
        move(owner->geometry().center() - rect().center());
    }
}

void PrintStatusDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();   // its Close item is greyed
}

void PrintStatusDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape and Enter are commands from the box too: both cancel.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        emit cancelled();
        return;
    }
    QDialog::keyPressEvent(event);
}

print_measure measure_printer(QPrinter& printer)
{
    const QFontMetrics metrics(report_font(print_point_size), &printer);
    print_measure m;
    m.line_height = metrics.height() + metrics.leading();
    m.lines_per_page = printer.height() / m.line_height;
    return m;
}

namespace {

// The job's status box, and whether the user cancelled the job from it.
struct print_status {
    QPointer<PrintStatusDialog> box;
    bool user_abort = false;
};

// Shows the status box over the main window; a cancel from it gives the main window back
// at once and the box goes.
void open_status_dialog(print_status& status, const QString& document, QWidget* main_window)
{
    status.box = new PrintStatusDialog(document, main_window);
    QObject::connect(status.box, &PrintStatusDialog::cancelled, status.box, [&status, main_window] {
        status.user_abort = true;
        main_window->setEnabled(true);
        status.box->hide();
        status.box->setEnabled(false);
        status.box->deleteLater();
        status.box = nullptr;
    });
    status.box->show();
}

// Draws the pages in their order, asking `go_on` after each whether to carry on. False when
// the printer failed; a stop asked for by `go_on` still ends the document, a failed page
// aborts it.
bool print_pages(QPrinter& printer, const report_buffer& r, const print_measure& m,
                 const std::vector<print_page>& pages, const print_hooks& hooks,
                 const std::function<bool()>& go_on)
{
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    painter.setFont(report_font(print_point_size));
    painter.setPen(Qt::black);
    const int ascent = QFontMetrics(painter.font(), &printer).ascent();
    bool success = true;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const print_page& page = pages[i];
        QStringList lines;
        for (int line = 0; line < page.line_count; ++line) {
            const QString text = QString::fromLatin1(r.display[page.first_line + line]);
            painter.drawText(0, m.line_height * line + ascent, text);
            lines << text;
        }
        if (hooks.page_printed) hooks.page_printed(page, lines);
        if (!go_on()) break;
        if (i + 1 < pages.size() && !printer.newPage()) {
            success = false;
            break;
        }
    }
    if (success) return painter.end();
    printer.abort();
    painter.end();
    return false;
}

}  // namespace

int PrintResults(QWidget* main_window, const calc_state& s, report_buffer& r,
                 const print_hooks& hooks)
{
    const QString document = QString::fromLatin1(s.security_name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setDocName(document);
    const bool chosen = hooks.choose_printer ? hooks.choose_printer(printer, main_window)
                                             : run_print_dialog(printer, main_window);
    if (!chosen) return 1;   // nothing printed, nothing to report

    build_print_report(s, r);
    const int total_lines = r.line_count;
    const int copies = qMax(1, printer.copyCount());
    const bool collated = printer.collateCopies();
    printer.setCopyCount(1);   // the copies are printed here, in their order
    const print_measure m = measure_printer(printer);
    if (m.lines_per_page < 1) return 0;

    // The main window takes no input until the job ends or is cancelled.
    main_window->setEnabled(false);
    print_status status;
    open_status_dialog(status, document, main_window);

    // Between pages the application's events are handled, so that the box can cancel.
    auto abort_proc = [&status] {
        QApplication::processEvents(QEventLoop::AllEvents);
        return !status.user_abort;
    };
    abort_proc();

    const std::vector<print_page> pages = paginate(total_lines, m.lines_per_page, copies, collated);
    const bool success = print_pages(printer, r, m, pages, hooks, abort_proc);
    if (!status.user_abort) {
        main_window->setEnabled(true);
        delete status.box;
    }
    return success && !status.user_abort ? 1 : 0;
}
