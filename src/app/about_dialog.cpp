// The About box: what the calculator does and how to operate it.
#include "app/about_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/platform.h"

namespace {

struct about_line {
    int x, y, width, height;
    const char* text;
};

// Top to bottom, in dialog units.
const about_line about_lines[] = {
    {3, 2, 285, 10, "CALVORIN is a fixed income securities calculator for 22 kinds of security with"},
    {3, 10, 279, 8, "the option to calculate price given a target yield or yield given a target price."},
    {3, 18, 291, 9, "Accrued interest is calculated if applicable.  Other information is also calculated."},
    {3, 28, 289, 8, "To operate the calculator:     (Requires MS Windows 3.1 or later)"},
    {3, 38, 290, 8, "1. Select type of security to be processed (\"Select Security\")."},
    {3, 48, 285, 9, "2. Provide necessary data for the security selected (\"Input\")."},
    {9, 58, 277, 9, "(Industry conventions are default settings when inputs are first displayed.)"},
    {3, 68, 290, 9, "3. Display calculated information  (\"Display\")."},
    {1, 76, 295, 8, "     (Information that is displayed can also be printed  (Print).)"},
    {5, 88, 289, 8, "Display options are:"},
    {3, 96, 290, 8, "  - Price, Yield, and Accrued Interest"},
    {3, 104, 290, 9, "  - Standard Securities Calculation Methods (SSCM) Variables used in calculations"},
    {2, 112, 290, 8, "  - Equivalent Yields, e.g. Bond Equivalent Yields, continuously compounded yields, etc."},
    {3, 120, 291, 10, "  - Price volatility data, e.g. PV01, Yield Value 32nd, duration, convexity"},
    {6, 128, 285, 10, "- References for program calculations"},
    {1, 142, 295, 8, "This program is provided as is, without warranty of any kind, express or implied."},
    {1, 150, 295, 8, "Its results should be checked independently before they are relied upon in any"},
    {1, 158, 295, 8, "transaction; the authors accept no liability for any loss arising from its use"},
    {1, 166, 295, 8, "or from errors in the program or in its documentation."},
};

}  // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("About CALVORIN"));
    setFont(dialog_font(10));
    const dialog_units u = dialog_base_units(font());
    const QFontMetrics metrics(font());
    const QSize box = dialog_rect(u, 0, 0, 299, 188).size();
    const QPoint margin(8, 6);   // a little air between the frame and the text

    // A text wider than its rectangle in this font keeps its whole width.
    int right = box.width();
    for (const about_line& line : about_lines) {
        auto* label = new QLabel(QString::fromLatin1(line.text), this);
        QRect r = dialog_rect(u, line.x, line.y, line.width, line.height).translated(margin);
        r.setWidth(qMax(r.width(), metrics.horizontalAdvance(label->text()) + 4));
        r.setHeight(qMax(r.height(), metrics.height()));
        label->setGeometry(r);
        right = qMax(right, r.right() + margin.x());
    }
    const int width = right + margin.x();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("id_1"));
    QRect place = dialog_rect(u, 262, 171, 23, 12);
    place.setSize(place.size().expandedTo(QSize(metrics.horizontalAdvance("OK") + 24,
                                                metrics.height() + 8)));
    place.moveTopRight(QPoint(width - margin.x() - 4, place.top() + margin.y()));
    ok->setGeometry(place);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    setFixedSize(width, qMax(box.height(), place.bottom()) + 2 * margin.y());
    if (parent) move(parent->geometry().topLeft() + dialog_rect(u, 4, 14, 0, 0).topLeft());
}

void AboutDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter is OK; Escape is not a command of this box.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: done(1); return;
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void AboutDialog::closeEvent(QCloseEvent* event)
{
    event->accept();
    done(0);
}

int fnAbout(QWidget* parent)
{
    AboutDialog dialog(parent);
    return dialog.exec();
}
