// An input form held in tables by control id: what is shown, checked and typed, the step
// lists and the focus. The command line, the batch, the tests and the fuzz targets fill it.
#include "input/table_form.h"

#include <stdexcept>

#include "core/catalogue.h"
#include "input/form_layout.h"

table_form::table_form() { slot_.fill(-1); }

table_form::table_form(calc_state& s) : table_form() {
    for (const visible_row& row : visible_control) {
        if (row.id == 9999) break;
        if (security_control(s, row.column) == 0) hidden_[row.id] = true;
    }
    for (const choice_group& g : choice_groups)
        if (const int id = preset_button(s, g)) checked_[id] = true;
}

void table_form::reset(const table_form& fresh) {
    hidden_ = fresh.hidden_;
    checked_ = fresh.checked_;
    for (content& c : contents_) {
        c.text.clear();
        c.entries.clear();
    }
    focus_ = fresh.focus_;
    focus_count_ = fresh.focus_count_;
}

std::string table_form::text(int id) const {
    const content* c = find(id);
    return c ? c->text : std::string();
}

int table_form::list_count(int id) const {
    const content* c = find(id);
    return c ? static_cast<int>(c->entries.size()) : 0;
}

std::string table_form::list_entry(int id, int index) const {
    const content* c = find(id);
    if (!c || index < 0 || index >= static_cast<int>(c->entries.size())) return {};
    return c->entries[index];
}

void table_form::set_focus(int id) {
    focus_ = id;
    ++focus_count_;
}

void table_form::show(int id, bool shown) {
    if (in_range(id)) hidden_[id] = !shown;
}

void table_form::check(int id) {
    if (!in_range(id)) return;
    if (const choice_group* g = group_of_button(id)) uncheck_all(*g);
    checked_[id] = true;
}

void table_form::uncheck_all(const choice_group& g) {
    for (const choice_button& b : g.buttons) checked_[b.id] = false;
}

void table_form::set_text(int id, std::string_view text) { entry(id).text = text; }

std::vector<std::string>& table_form::list(int id) { return entry(id).entries; }

const table_form::content* table_form::find(int id) const {
    return in_range(id) && slot_[id] >= 0 ? &contents_[slot_[id]] : nullptr;
}

table_form::content& table_form::entry(int id) {
    if (!in_range(id)) throw std::out_of_range("table_form: no control " + std::to_string(id));
    if (slot_[id] < 0) {
        if (contents_.empty()) contents_.reserve(16);
        slot_[id] = static_cast<std::int16_t>(contents_.size());
        contents_.push_back({id, {}, {}});
    }
    return contents_[slot_[id]];
}
