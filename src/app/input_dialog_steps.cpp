// The coupon step lists of the input form: the step number, its placeholders in both lists,
// and an entry typed into a list put in the place of step n.
#include "app/input_dialog.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The placeholder entries of the step lists, step n's at n - 1.
const char* const steps[10] = {"Step 1", "Step 2", "Step 3", "Step 4", "Step 5",
                               "Step 6", "Step 7", "Step 8", "Step 9", "Step 10"};

bool is_placeholder(const QString& entry)
{
    return entry.left(4) == QLatin1String("Step");
}

}  // namespace

void InputDialog::enable_lists(bool on)
{
    enable(id_step_rates, on);
    enable(id_step_dates, on);
}

// The step number as a signed whole number, 0 when the text is not one.
int InputDialog::step_number() const
{
    bool ok = false;
    const int n = static_cast<QLineEdit*>(control(id_step_number))->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

void InputDialog::step_number_changed()
{
    flags_.number_steps_update = 1;
    const int n = step_number();
    if (n >= 1 && n <= 10) enable_lists(true);
}

// Leaving the step number: placeholders appended up to step n, unused placeholders beyond
// it removed from the end, step n selected.
void InputDialog::step_number_left()
{
    flags_.number_steps_update = 0;
    const int n = step_number();
    if (n < 1 || n > 10) {
        note_.message_box("Invalid Coupon Step Number", "Error Invalid Input",
                          notice_icon::exclamation);
        enable_lists(false);
        return;
    }
    enable_lists(true);
    auto* rates = static_cast<QComboBox*>(control(id_step_rates));
    auto* dates = static_cast<QComboBox*>(control(id_step_dates));
    const int count = rates->count();
    for (int k = count + 1; k <= n; ++k) {
        rates->addItem(QString::fromLatin1(steps[k - 1]));
        dates->addItem(QString::fromLatin1(steps[k - 1]));
    }
    // Going down from the last entry that existed before: remove while both hold placeholders.
    for (int index = count - 1; index >= n; --index) {
        if (index >= dates->count() || !is_placeholder(rates->itemText(index)) ||
            !is_placeholder(dates->itemText(index)))
            break;
        rates->removeItem(index);
        dates->removeItem(index);
    }
    rates->setCurrentIndex(n - 1);
    dates->setCurrentIndex(n - 1);
}

// Leaving a step list after typing: the typed text replaces entry n of that list.
void InputDialog::list_left(int id)
{
    flags_.combo_box_update = 0;
    auto* list = static_cast<QComboBox*>(control(id));
    const int n = step_number();
    if (n < 1 || n > 10) {
        note_.message_box("Invalid Coupon Step Number",
                          id == id_step_rates ? "Error Invalid Input 2" : "Error Invalid Input 3",
                          notice_icon::exclamation);
        return;
    }
    if (list->count() < n) return;   // cannot arise through the form's own steps
    const QString typed = list->lineEdit()->text();
    list->insertItem(n - 1, typed);
    list->removeItem(n);
    if (id == id_step_rates)
        list->setCurrentIndex(n - 1);
    else
        list->setEditText(typed);   // the selection of the dates list is left as it was
}
