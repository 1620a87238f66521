// The input form: one security's dates, rates, target and market conventions, the coupon
// step lists, and UPDATE into validation and the calculation.
#include "app/input_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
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

// The boxes of the button groups on the template, in dialog units, in the order they are
// created (which is the order of the Tab key), and whether their buttons go across or down.
struct group_place {
    choice_index group;
    int x, y, w, h;
    bool across;
};
constexpr group_place group_places[choice_count] = {
    {choice_solve_for, 2, 3, 66, 26, true},
    {choice_basis, 2, 30, 64, 49, false},
    {choice_eom, 2, 85, 75, 35, false},
    {choice_decimals, 2, 121, 75, 25, true},
    {choice_rounding, 2, 149, 70, 32, false},
    {choice_coupons, 2, 184, 133, 26, true},
    {choice_price_format, 79, 4, 144, 23, true},
};

const char* const steps[10] = {"Step 1", "Step 2", "Step 3", "Step 4", "Step 5",
                               "Step 6", "Step 7", "Step 8", "Step 9", "Step 10"};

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

constexpr int field_length = buffer_size - 1;       // what a field's buffer holds
constexpr int step_entry_length = step_row_size - 1;

bool is_placeholder(const QString& entry)
{
    return entry.left(4) == QLatin1String("Step");
}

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

// The template: the group boxes at their rectangles in dialog units, each created before
// its members so that they lie above it; the members are then arranged inside the boxes
// from their own sizes.
void InputDialog::create_controls()
{
    for (const group_place& place : group_places) {
        const choice_group& g = choice_groups[place.group];
        add_group(g.box, g.title, place.x, place.y, place.w, place.h);
        for (const choice_button& b : g.buttons) add_radio(b.id, b.caption);
    }

    add_group(id_prices_group, "Prices and Rates", 85, 33, 143, 108);
    add_label(id_redemption_label, "Redemption Price Per $100");
    add_edit(id_redemption, field_length);
    add_label(id_target_price_label, "Target Price per $100");
    add_edit(id_target_price, field_length);
    add_label(id_target_yield_label, "Target Yield, e.g. 7.567");
    add_edit(id_target_yield, field_length);
    add_label(id_discount_rate_label, "Discount Rate, e.g. 8.875");
    add_edit(id_discount_rate, field_length);
    add_label(id_annual_rate_label, "Annual Interest Rate, e.g 7.625");
    add_edit(id_annual_rate, field_length);

    add_group(id_dates_group, "Security Dates (MM/DD/YYYY)", 232, 5, 98, 113);
    add_label(id_deal_label, "Deal");
    add_edit(id_deal, field_length);
    add_label(id_issue_label, "Later of issue or last coupon");
    add_edit(id_issue, field_length);
    add_label(id_settlement_label, "Settlement");
    add_edit(id_settlement, field_length);
    add_label(id_next_coupon_label, "Next coupon");
    add_edit(id_next_coupon, field_length);
    add_label(id_final_coupon_label, "Final Coupon");
    add_edit(id_final_coupon, field_length);
    add_label(id_maturity_label, "Maturity");
    add_edit(id_maturity, field_length);

    add_group(id_steps_group, "Stepped Coupon Inputs", 155, 142, 137, 68);
    add_label(id_step_number_label, "Coupon Step # (Max 10)");
    add_edit(id_step_number, field_length);
    add_label(id_rates_label, "Rates");
    add_list(id_step_rates);
    add_label(id_step_dates_label, "Step Dates");
    add_list(id_step_dates);

    // No default push button: Enter and Escape are not commands of this form.
    struct push {
        int id;
        const char* text;
        int x, y, w, h;
    } const pushes[] = {{id_update, "UPDATE", 298, 146, 33, 16},
                        {id_cancel, "CANCEL", 298, 171, 32, 16}};
    for (const push& b : pushes) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setGeometry(dialog_rect(units_, b.x, b.y, b.w, b.h));
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setObjectName(QStringLiteral("id_%1").arg(b.id));
        controls_[b.id] = button;
    }
    connect(static_cast<QPushButton*>(controls_[id_update]), &QPushButton::clicked, this,
            &InputDialog::update_clicked);
    connect(static_cast<QPushButton*>(controls_[id_cancel]), &QPushButton::clicked, this,
            [this] { done(1); });

    auto* step_field = static_cast<QLineEdit*>(controls_[id_step_number]);
    connect(step_field, &QLineEdit::textChanged, this, &InputDialog::step_number_changed);
    step_field->installEventFilter(this);
    for (int id : {id_step_rates, id_step_dates}) {
        auto* list = static_cast<QComboBox*>(controls_[id]);
        connect(list->lineEdit(), &QLineEdit::textEdited, this,
                [this] { flags_.combo_box_update = 1; });
        list->installEventFilter(this);
        list->lineEdit()->installEventFilter(this);
    }

    for (const group_place& place : group_places) {
        if (place.across) arrange_across(choice_groups[place.group]);
        else arrange_down(choice_groups[place.group]);
    }
    arrange_steps();
    for (const choice_group& g : choice_groups) set_tab_stop(g.first(), g.last());
}

// The area of a group box inside its frame and below its title, as the style draws them:
// some styles put the title above the frame line, others on it.
QRect InputDialog::group_inside(int group) const
{
    auto* box = static_cast<QGroupBox*>(control(group));
    const QRect inside = box->contentsRect().translated(box->pos());
    return inside.adjusted(4, 1, -3, -1);
}

// Buttons side by side, spread over the width of their box.
void InputDialog::arrange_across(const choice_group& g)
{
    const QRect inside = group_inside(g.box);
    int total = 0;
    for (const choice_button& b : g.buttons) total += control(b.id)->sizeHint().width();
    const int n = static_cast<int>(g.buttons.size());
    const int gap = n > 1 ? qBound(0, (inside.width() - total) / (n - 1), 14) : 0;
    int x = inside.left();
    for (const choice_button& b : g.buttons) {
        QWidget* w = control(b.id);
        const QSize hint = w->sizeHint();
        w->setGeometry(x, inside.center().y() - hint.height() / 2, hint.width(), hint.height());
        x += hint.width() + gap;
    }
}

// Buttons one under the other, evenly down their box.
void InputDialog::arrange_down(const choice_group& g)
{
    const QRect inside = group_inside(g.box);
    const int pitch = inside.height() / static_cast<int>(g.buttons.size());
    int y = inside.top();
    for (const choice_button& b : g.buttons) {
        QWidget* w = control(b.id);
        w->setGeometry(inside.left(), y, qMin(w->sizeHint().width(), inside.width()), pitch);
        y += pitch;
    }
}

// Label and field pairs down a box, only the shown ones, each label beside its field and
// wrapped when it is longer than its column.
void InputDialog::arrange_fields(int group, std::initializer_list<std::pair<int, int>> rows)
{
    const QRect inside = group_inside(group);
    const int field_width = fontMetrics().horizontalAdvance(QStringLiteral("12/31/2150")) + 14;
    const int field_height = control(rows.begin()->second)->sizeHint().height();
    const int label_width = inside.width() - field_width - 6;
    int shown = 0;
    int needed = 0;
    for (const auto& [label, edit] : rows) {
        if (!control(edit)->isVisibleTo(this)) continue;
        ++shown;
        needed += qMax(field_height, control(label)->heightForWidth(label_width));
    }
    if (shown == 0) return;
    const int spare = qBound(2, (inside.height() - needed) / shown, 14);
    int y = inside.top() + spare / 2;
    for (const auto& [label, edit] : rows) {
        if (!control(edit)->isVisibleTo(this)) continue;
        const int height = qMax(field_height, control(label)->heightForWidth(label_width));
        control(label)->setGeometry(inside.left(), y, label_width, height);
        control(edit)->setGeometry(inside.right() - field_width, y + (height - field_height) / 2,
                                   field_width, field_height);
        y += height + spare;
    }
}

void InputDialog::arrange_steps()
{
    const QRect inside = group_inside(id_steps_group);
    const int field_height = control(id_step_number)->sizeHint().height();
    const int number_width = fontMetrics().horizontalAdvance(QStringLiteral("10")) + 16;
    QWidget* label = control(id_step_number_label);
    label->setGeometry(inside.left(), inside.top(), inside.width() - number_width - 6,
                       field_height);
    control(id_step_number)
        ->setGeometry(inside.right() - number_width - 4, inside.top(), number_width, field_height);
    const int column = (inside.width() - 8) / 2;
    const int label_top = inside.top() + field_height + 4;
    const int list_top = label_top + fontMetrics().height() + 2;
    const int list_height = control(id_step_rates)->sizeHint().height();
    control(id_rates_label)->setGeometry(inside.left(), label_top, column, fontMetrics().height());
    control(id_step_dates_label)
        ->setGeometry(inside.left() + column + 6, label_top, column, fontMetrics().height());
    control(id_step_rates)->setGeometry(inside.left(), list_top, column, list_height);
    control(id_step_dates)->setGeometry(inside.left() + column + 6, list_top, column, list_height);
}

void InputDialog::add_group(int id, const char* text, int x, int y, int w, int h)
{
    auto* box = new QGroupBox(QString::fromLatin1(text), this);
    box->setGeometry(dialog_rect(units_, x, y, w, h));
    box->setObjectName(QStringLiteral("id_%1").arg(id));
    box->setFocusPolicy(Qt::NoFocus);
    controls_[id] = box;
}

void InputDialog::add_radio(int id, const char* text)
{
    // Plain radio buttons: the form checks them itself, so that a group can be left empty.
    auto* button = new QRadioButton(QString::fromLatin1(text), this);
    button->setStyle(radio_style_);
    button->setAutoExclusive(false);
    button->setObjectName(QStringLiteral("id_%1").arg(id));
    connect(button, &QRadioButton::clicked, this, [this, id] { radio_clicked(id); });
    button->installEventFilter(this);
    controls_[id] = button;
}

void InputDialog::add_label(int id, const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text), this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setObjectName(QStringLiteral("id_%1").arg(id));
    controls_[id] = label;
}

QLineEdit* InputDialog::add_edit(int id, int max_length)
{
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(max_length);
    edit->setObjectName(QStringLiteral("id_%1").arg(id));
    controls_[id] = edit;
    return edit;
}

QComboBox* InputDialog::add_list(int id)
{
    auto* list = new QComboBox(this);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setCompleter(nullptr);   // the entry is what was typed, never completed from the list
    list->setMaxVisibleItems(10);
    list->lineEdit()->setMaxLength(step_entry_length);
    list->setObjectName(QStringLiteral("id_%1").arg(id));
    controls_[id] = list;
    return list;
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
        s_.security_type == s_.old_security_type && s_.P != 0.0 && s_.Y != 0.0 &&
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
