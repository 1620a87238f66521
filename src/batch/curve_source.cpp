// The yield curve of a run: read once, built once.
#include "batch/curve_source.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "input/choice_groups.h"
#include "input/curve_file.h"

namespace {

// ORDER CURVE KIND
constexpr const char* kind_names[] = {"par", "zero"};

std::string built(int kind, const std::string& text, const std::string& name,
                  std::int32_t settlement, curve_set& set) {
    curve_input read;
    if (std::string refusal = parse_curve(text, name, settlement, read); !refusal.empty())
        return refusal;
    if (std::string refusal = build_curve_set(kind, read.nodes, read.labels, set); !refusal.empty())
        return "curve file " + name + ": " + refusal;
    return {};
}

}  // namespace

int find_curve_kind(std::string_view text) {
    for (int k = 0; k < static_cast<int>(std::size(kind_names)); ++k)
        if (same_ignoring_case(text, kind_names[k])) return k;
    return -1;
}

const char* curve_kind_name(int kind) {
    return kind >= 0 && kind < static_cast<int>(std::size(kind_names)) ? kind_names[kind] : "";
}

std::string curve_source::from_text(std::string_view text, const std::string& name, int kind,
                                    std::shared_ptr<const curve_source>& out) {
    out.reset();
    auto source = std::make_shared<curve_source>();
    source->kind_ = kind;
    source->text_ = std::string(text);
    source->name_ = name;
    std::string refusal = built(kind, source->text_, name, 0, source->fixed_);
    if (!refusal.empty()) {
        // A curve by date needs a settlement: its lines are read against the earliest day,
        // and it is built for each settlement it serves.
        curve_input early;
        if (!parse_curve(source->text_, name, 1, early).empty()) return refusal;
        source->dated_ = true;
        source->labels_ = early.labels;
    } else {
        source->labels_ = source->fixed_.labels;
    }
    out = std::move(source);
    return {};
}

std::string curve_source::from_file(const std::string& path, int kind,
                                    std::shared_ptr<const curve_source>& out) {
    out.reset();
    // The file's own refusals first: one that cannot be read, a line that is no node.
    curve_input probe;
    if (std::string refusal = read_curve_file(path, 1, probe); !refusal.empty()) return refusal;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return from_text(text.str(), path, kind, out);
}

std::string curve_source::from_lines(const std::vector<std::pair<std::string, double>>& nodes,
                                     int kind, std::shared_ptr<const curve_source>& out) {
    bool dated = false;
    for (const auto& [tenor, yield] : nodes) {
        double years;
        dated = dated || !curve_tenor(tenor, years);
    }
    std::string text = dated ? "date,yield\n" : "tenor,yield\n";
    for (const auto& [tenor, yield] : nodes) {
        char number[40];
        std::snprintf(number, sizeof number, "%.17g", yield);
        text += tenor + "," + number + "\n";
    }
    return from_text(text, "(the curve given)", kind, out);
}

std::string curve_source::at(std::int32_t settlement, const curve_set*& set) const {
    if (!dated_) {
        set = &fixed_;
        return {};
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    if (const auto it = by_settlement_.find(settlement); it != by_settlement_.end()) {
        set = it->second.get();
        return {};
    }
    if (const auto it = refused_.find(settlement); it != refused_.end()) return it->second;
    auto made = std::make_unique<curve_set>();
    std::string refusal = built(kind_, text_, name_, settlement, *made);
    if (!refusal.empty()) return refused_[settlement] = refusal;
    set = made.get();
    by_settlement_[settlement] = std::move(made);
    return {};
}
