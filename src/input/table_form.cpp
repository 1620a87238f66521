// An input form held in tables by control id: what is shown, checked and typed, the step
// lists and the focus. The command line, the batch, the tests and the fuzz targets fill it.
#include "input/table_form.h"

#include "input/form_layout.h"

namespace {
bool in_range(int id) { return id >= 0 && id < table_form::id_limit; }
}  // namespace

table_form::table_form(calc_state& s) {
    for (const visible_row& row : visible_control) {
        if (row.id == 9999) break;
        if (!control_shown(s, row.id)) hidden_[row.id] = true;
    }
    for (int id : default_checked_buttons(s)) check(id);
}

bool table_form::is_shown(int id) const { return !in_range(id) || !hidden_[id]; }

bool table_form::is_checked(int id) const { return in_range(id) && checked_[id]; }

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

void table_form::set_text(int id, std::string text) { entry(id).text = std::move(text); }

std::vector<std::string>& table_form::list(int id) { return entry(id).entries; }

const table_form::content* table_form::find(int id) const {
    for (const content& c : contents_)
        if (c.id == id) return &c;
    return nullptr;
}

table_form::content& table_form::entry(int id) {
    for (content& c : contents_)
        if (c.id == id) return c;
    if (contents_.empty()) contents_.reserve(16);
    contents_.push_back({id, {}, {}});
    return contents_.back();
}
