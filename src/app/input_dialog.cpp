// The input form: one security's dates, rates, target and market conventions, the coupon
// step lists, and UPDATE into validation and the calculation.
#include "app/input_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>

#include <cstdio>

#include "calculation/driver.h"
#include "core/catalogue.h"
#include "core/state.h"
#include "input/form_layout.h"
#include "input/validation.h"

namespace {

// The form's font: 10 points, where the template had Arial at 8. Qt's styles draw group
// titles above the frame and fields with wider margins than the template's controls; at 10
// points the boxes' rectangles, which grow with the font, leave room for the titles, the
// radio buttons stand apart and "Annual Interest Rate, e.g 7.625" keeps to one line.
constexpr int dialog_point_size = 10;

// Radio buttons with the template's small circles, so that four of them stand apart in the
// height of the day count box; everything else as the application's style draws it.
class small_indicator_style : public QProxyStyle {
public:
    explicit small_indicator_style(const QString& base) : QProxyStyle(QStyleFactory::create(base)) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight)
            return qMin(radio_indicator, QProxyStyle::pixelMetric(metric, option, widget));
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    static constexpr int radio_indicator = 12;
};

// A buffer holding one blank means that nothing was entered; the field then shows nothing,
// so that typing into it does not leave an invisible blank in front of the number.
QString field_text(const char* buffer)
{
    QString text = QString::fromLatin1(buffer);
    return text == QLatin1String(" ") ? QString() : text;
}

}  // namespace

InputDialog::InputDialog(calc_state& s, notices& note, input_flags& flags,
                         std::function<void(int)> exit_program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      s_(s), note_(note), flags_(flags), exit_program_(std::move(exit_program))
{
    setObjectName(QStringLiteral("Input"));
    setWindowTitle(QStringLiteral("Security Inputs"));
    setFont(dialog_font(dialog_point_size));
    units_ = dialog_base_units(font());
    radio_style_ = new small_indicator_style(style()->name());
    radio_style_->setParent(this);
    create_controls();
    setFixedSize(dialog_rect(units_, 0, 0, 334, 214).size());
    initialize_input_dialog();
}

QWidget* InputDialog::control(int id) const
{
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

bool InputDialog::is_checked(int id) const
{
    auto* button = qobject_cast<QRadioButton*>(control(id));
    return button && button->isChecked();
}

void InputDialog::set_caption()
{
    setWindowTitle(QString::fromLatin1(s_.security_name) + QStringLiteral(" Input"));
}

// Opening: restore the previous entries when the same security completed a calculation
// and the user agrees; otherwise start afresh from the catalogue.
void InputDialog::initialize_input_dialog()
{
    if (s_.security_number == s_.old_security_number &&
        s_.security_type == s_.old_security_type && calculation_done(s_) &&
        note_.ask_yes_no("Restore Input Selections to Previous Values", "Input Option")) {
        restore_input_dialog();
        return;
    }
    initialize_global_variables(s_);
    s_.old_security_number = s_.security_number;
    s_.old_security_type = s_.security_type;
    set_caption();

    // Solve for first, then basis, month end, decimals, price format, rounding, coupons.
    const std::vector<int> checked = default_checked_buttons(s_);
    for (int id : checked)
        if (const choice_group* g = group_of_button(id)) check_radio_button(g->first(), g->last(), id);
    solve_for(is_checked(id_solve_yield) ? id_solve_yield : id_solve_price, false);
    apply_visibility();
}

void InputDialog::restore_input_dialog()
{
    set_caption();
    const bool discount = s_.security_type == class_discount;
    const int rate_label = discount ? id_discount_rate_label : id_target_yield_label;
    const int rate_field = discount ? id_discount_rate : id_target_yield;

    // A target price typed last time means the last calculation solved for the yield.
    if (s_.target_price_buffer[0] != ' ') {
        check_radio_button(id_solve_price, id_solve_yield, id_solve_yield);
        s_.solve_for_price = 0;
        s_.solve_for_yield = 1;
        enable(id_target_price_label, true);
        enable(id_target_price, true);
        enable(rate_label, false);
        enable(rate_field, false);
        set_text(id_target_price, s_.target_price_buffer);
    } else {
        check_radio_button(id_solve_price, id_solve_yield, id_solve_price);
        s_.solve_for_price = 1;
        s_.solve_for_yield = 0;
        enable(id_target_price_label, false);
        enable(id_target_price, false);
        enable(rate_label, true);
        enable(rate_field, true);
        set_text(rate_field, discount ? s_.discount_rate_buffer : s_.target_yield_buffer);
    }

    // The conventions as the last calculation read them from the buttons.
    for (const choice_group& g : choice_groups) {
        if (!g.field) continue;   // solve for: above
        const choice_button* b = button_for_value(g, s_.*g.field);
        check_radio_button(g.first(), g.last(), b ? b->id : 0);
    }

    set_text(id_redemption, s_.RV_buffer);
    set_text(id_discount_rate, s_.discount_rate_buffer);
    set_text(id_annual_rate, s_.annual_rate_buffer);
    set_text(id_deal, s_.deal_buffer);
    set_text(id_issue, s_.issue_buffer);
    set_text(id_settlement, s_.settle_buffer);
    set_text(id_next_coupon, s_.next_coupon_buffer);
    set_text(id_final_coupon, s_.final_coupon_buffer);
    set_text(id_maturity, s_.maturity_buffer);

    // Writing the step count counts as a change of the field (it enables the lists).
    std::snprintf(s_.nc_buffer, sizeof s_.nc_buffer, "%d", s_.nc);
    set_text(id_step_number, s_.nc_buffer);
    auto* rates = static_cast<QComboBox*>(control(id_step_rates));
    auto* dates = static_cast<QComboBox*>(control(id_step_dates));
    for (int k = 1; k <= s_.nc && k <= step_rows; ++k) {
        rates->addItem(QString::fromLatin1(s_.step_rates_buffer[k - 1]));
        dates->addItem(QString::fromLatin1(s_.step_dates_buffer[k - 1]));
    }
    // Appending selects nothing: both edit fields stay empty until a step is chosen.
    rates->setCurrentIndex(-1);
    dates->setCurrentIndex(-1);
    apply_visibility();
}

void InputDialog::apply_visibility()
{
    for (const visible_row& row : visible_control) {
        if (row.id == 9999) break;
        if (QWidget* w = control(row.id)) w->setVisible(security_control(s_, row.column) != 0);
    }
    static_cast<QLabel*>(control(id_issue_label))
        ->setText(s_.security_type == class_interest_at_maturity
                      ? QStringLiteral("Issue")
                      : QStringLiteral("Later of issue or last coupon"));

    // The shown fields close up; the target yield and the discount rate, never shown
    // together, take the same place.
    arrange_fields(id_prices_group, {{id_redemption_label, id_redemption},
                                     {id_target_price_label, id_target_price},
                                     {id_target_yield_label, id_target_yield},
                                     {id_discount_rate_label, id_discount_rate},
                                     {id_annual_rate_label, id_annual_rate}});
    arrange_fields(id_dates_group, {{id_deal_label, id_deal},
                                    {id_issue_label, id_issue},
                                    {id_settlement_label, id_settlement},
                                    {id_next_coupon_label, id_next_coupon},
                                    {id_final_coupon_label, id_final_coupon},
                                    {id_maturity_label, id_maturity}});
}

// Checks `id` and unchecks the others from `first` to `last`; an id outside the range
// leaves the whole group unchecked.
void InputDialog::check_radio_button(int first, int last, int id)
{
    for (int other = first; other <= last; ++other)
        if (auto* button = qobject_cast<QRadioButton*>(control(other)))
            button->setChecked(other == id);
    set_tab_stop(first, last);
}

// Each button group is one stop of the Tab key: its checked button, or its first when none
// is checked. The other buttons are reached by the arrow keys or the mouse.
void InputDialog::set_tab_stop(int first, int last)
{
    int stop = first;
    for (int id = first; id <= last; ++id)
        if (is_checked(id)) stop = id;
    for (int id = first; id <= last; ++id)
        if (QWidget* button = control(id))
            button->setFocusPolicy(id == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

// An arrow key on a button: the next (Down, Right) or previous (Up, Left) shown button of
// its group takes the focus and is checked as a click checks it; from the last the arrows
// go round to the first, never out of the group.
bool InputDialog::arrow_in_group(int id, int key)
{
    const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1
                     : key == Qt::Key_Up || key == Qt::Key_Left  ? -1
                                                                  : 0;
    if (step == 0) return false;
    if (const choice_group* g = group_of_button(id)) {
        const int size = g->last() - g->first() + 1;
        for (int k = 1; k < size; ++k) {
            const int next = g->first() + ((id - g->first() + step * k) % size + size) % size;
            QWidget* button = control(next);
            if (!button || !button->isVisibleTo(this)) continue;
            radio_clicked(next);
            button->setFocus(Qt::TabFocusReason);
            return true;
        }
        return true;   // a group of one shown button: the focus stays
    }
    return false;
}

void InputDialog::radio_clicked(int id)
{
    if (const choice_group* g = group_of_button(id)) check_radio_button(g->first(), g->last(), id);
    if (id == id_solve_price || id == id_solve_yield) solve_for(id, true);
}

// Price: the target price is blanked and greyed, the yield (or discount rate) enabled.
// Yield: the other way round.
void InputDialog::solve_for(int id, bool blank)
{
    const bool discount = s_.security_type == class_discount;
    const int rate_label = discount ? id_discount_rate_label : id_target_yield_label;
    const int rate_field = discount ? id_discount_rate : id_target_yield;
    if (id == id_solve_price) {
        s_.solve_for_price = 1;
        s_.solve_for_yield = 0;
        if (blank) set_text(id_target_price, " ");
        enable(id_target_price_label, false);
        enable(id_target_price, false);
        enable(rate_label, true);
        enable(rate_field, true);
    } else {
        s_.solve_for_price = 0;
        s_.solve_for_yield = 1;
        enable(id_target_price_label, true);
        enable(id_target_price, true);
        if (blank) set_text(rate_field, " ");
        enable(rate_label, false);
        enable(rate_field, false);
    }
}

void InputDialog::set_text(int id, const char* text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control(id))) edit->setText(field_text(text));
}

void InputDialog::enable(int id, bool on)
{
    if (QWidget* w = control(id)) w->setEnabled(on);
}

void InputDialog::update_clicked()
{
    dialog_form form(*this);
    try {
        if (edit_input(s_, form, note_) != 0) return;   // message and focus given
        compute_control(s_);
    } catch (const fatal_error& error) {
        note_.message_box(error.what(), "Fatal Program Error", notice_icon::hand);
        exit_program_(1);
        done(0);
        return;
    }
    done(1);
}

void InputDialog::done(int result)
{
    closing_ = true;
    QDialog::done(result);
}

bool InputDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QRadioButton*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            for (const auto& [id, w] : controls_)
                if (w == watched) return arrow_in_group(id, key->key());
    }
    if (event->type() == QEvent::FocusOut && !closing_ &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == control(id_step_number)) {
            if (flags_.number_steps_update == 1) step_number_left();
        } else {
            for (int id : {id_step_rates, id_step_dates}) {
                auto* list = static_cast<QComboBox*>(control(id));
                if ((watched == list || watched == list->lineEdit()) &&
                    flags_.combo_box_update == 1)
                    list_left(id);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InputDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter works only a focused push button; there is no default button.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void InputDialog::closeEvent(QCloseEvent* event)
{
    event->accept();
    done(0);
}

bool dialog_form::is_shown(int id) const
{
    QWidget* w = dialog_.control(id);
    return w && w->isVisibleTo(&dialog_);
}

bool dialog_form::is_checked(int id) const
{
    return dialog_.is_checked(id);
}

std::string dialog_form::text(int id) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(dialog_.control(id)))
        return edit->text().toLatin1().toStdString();
    if (auto* list = qobject_cast<QComboBox*>(dialog_.control(id)))
        return list->currentText().toLatin1().toStdString();
    return {};
}

int dialog_form::list_count(int id) const
{
    auto* list = qobject_cast<QComboBox*>(dialog_.control(id));
    return list ? list->count() : 0;
}

std::string dialog_form::list_entry(int id, int index) const
{
    auto* list = qobject_cast<QComboBox*>(dialog_.control(id));
    return list ? list->itemText(index).toLatin1().toStdString() : std::string();
}

void dialog_form::set_focus(int id)
{
    if (QWidget* w = dialog_.control(id)) w->setFocus(Qt::OtherFocusReason);
}

int fnInput(QWidget* parent, calc_state& s, notices& note, input_flags& flags,
            std::function<void(int)> exit_program)
{
    InputDialog dialog(s, note, flags, std::move(exit_program), parent);
    return dialog.exec();
}
