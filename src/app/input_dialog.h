// The input form: one security's dates, rates, target and market conventions, the coupon
// step lists, and UPDATE into validation and the calculation.
#pragma once

#include <QDialog>
#include <functional>
#include <initializer_list>
#include <utility>
#include <map>

#include "app/platform.h"
#include "calvorin.h"
#include "input/choice_groups.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QStyle;

// The two flags of the coupon step lists; they live as long as the program, so that they
// carry over from one opening of the form to the next.
struct input_flags {
    int combo_box_update = 0;     // a step list's edit field typed into since a list was left
    int number_steps_update = 0;  // the step number changed since it was last left
};

class InputDialog : public QDialog {
    Q_OBJECT
public:
    // Opening: puts back the previous entries or sets the form up afresh.
    InputDialog(calc_state& s, notices& note, input_flags& flags,
                std::function<void(int)> exit_program, QWidget* parent);

    // The control with the given id, or null.
    QWidget* control(int id) const;
    bool is_checked(int id) const;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    void add_group(int id, const char* text, int x, int y, int w, int h);
    void add_radio(int id, const char* text);
    void add_label(int id, const char* text);
    QLineEdit* add_edit(int id, int max_length);
    QComboBox* add_list(int id);
    QRect group_inside(int group) const;
    void arrange_across(const choice_group& g);
    void arrange_down(const choice_group& g);
    void arrange_fields(int group, std::initializer_list<std::pair<int, int>> rows);
    void arrange_steps();

    void initialize_input_dialog();
    void restore_input_dialog();
    void apply_visibility();
    void set_caption();

    void check_radio_button(int first, int last, int id);
    void set_tab_stop(int first, int last);
    bool arrow_in_group(int id, int key);
    void radio_clicked(int id);
    void solve_for(int id, bool blank);
    void set_text(int id, const char* text);
    void enable(int id, bool on);
    void enable_lists(bool on);
    int step_number() const;

    void step_number_changed();
    void step_number_left();
    void list_left(int id);
    void update_clicked();

    calc_state& s_;
    notices& note_;
    input_flags& flags_;
    std::function<void(int)> exit_program_;
    std::map<int, QWidget*> controls_;
    dialog_units units_;
    QStyle* radio_style_ = nullptr;   // the buttons' style, owned by the form
    bool closing_ = false;   // leaving a field while the form closes is not leaving it
};

// The form's answers to input validation: shown, checked, texts, list entries, focus.
class dialog_form : public form_model {
public:
    explicit dialog_form(InputDialog& dialog) : dialog_(dialog) {}
    bool is_shown(int id) const override;
    bool is_checked(int id) const override;
    std::string text(int id) const override;
    int list_count(int id) const override;
    std::string list_entry(int id, int index) const override;
    void set_focus(int id) override;

private:
    InputDialog& dialog_;
};

// Runs the form modally: 1 after UPDATE or CANCEL, 0 after the window's Close.
int fnInput(QWidget* parent, calc_state& s, notices& note, input_flags& flags,
            std::function<void(int)> exit_program);
