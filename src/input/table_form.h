// An input form held in tables by control id: what is shown, checked and typed, the step
// lists and the focus. The command line, the batch, the tests and the fuzz targets fill it.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calvorin.h"
#include "input/choice_groups.h"

class table_form final : public form_model {
public:
    static constexpr int id_limit = 320;   // every control id of the form is below this
    static_assert(id_cancel < id_limit);

    // An empty form: everything shown, nothing checked, no text.
    table_form();
    // A fresh form of the state's security, as the input dialog sets it up: the controls the
    // catalogue shows, the buttons of its preselection checked, no text.
    explicit table_form(calc_state& s);

    // Back to `fresh` (a form with no text or list), keeping the room of its texts and lists.
    void reset(const table_form& fresh);

    bool is_shown(int id) const override { return !in_range(id) || !hidden_[id]; }
    bool is_checked(int id) const override { return in_range(id) && checked_[id]; }
    std::string text(int id) const override;
    int list_count(int id) const override;
    std::string list_entry(int id, int index) const override;
    void set_focus(int id) override;

    void show(int id, bool shown);
    void hide(int id) { show(id, false); }
    // Checks `id` and unchecks the other buttons of its group; a control in no group is
    // checked alone.
    void check(int id);
    // Unchecks every button of the group.
    void uncheck_all(const choice_group& g);
    void set_text(int id, std::string_view text);
    // The entries of a list control, to read or to fill.
    std::vector<std::string>& list(int id);

    // The control last focused, 0 for none, and how many times the focus was set.
    int focus() const { return focus_; }
    int focus_count() const { return focus_count_; }

private:
    static bool in_range(int id) { return id >= 0 && id < id_limit; }
    struct content {
        int id;
        std::string text;
        std::vector<std::string> entries;
    };
    const content* find(int id) const;
    content& entry(int id);

    std::bitset<id_limit> hidden_;
    std::bitset<id_limit> checked_;
    std::vector<content> contents_;             // the few controls that hold a text or a list
    std::array<std::int16_t, id_limit> slot_;   // each control's place in contents_, -1 none
    int focus_ = 0;
    int focus_count_ = 0;
};
