// The input form's template: the group boxes and their controls at their places in dialog
// units, the buttons and fields arranged inside the boxes from their own sizes.
#include "app/input_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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

constexpr int field_length = buffer_size - 1;       // what a field's buffer holds
constexpr int step_entry_length = step_row_size - 1;

}  // namespace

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
