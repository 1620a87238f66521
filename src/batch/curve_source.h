// The yield curve of a run (--curve FILE, --curve-kind, Python's curve=): read once, and
// built once for every security priced against it; a curve by date once per settlement date.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "calculation/curve_spreads.h"
#include "formulas/yield_curve.h"

// The kind a name gives ("par", "zero"), -1 for none; and the name of one.
int find_curve_kind(std::string_view text);
const char* curve_kind_name(int kind);

class curve_source {
public:
    // The curve of a curve file's text (`name` names it in messages), of `kind`. Returns ""
    // or the refusal, naming the file and the line; `out` is then left empty.
    static std::string from_text(std::string_view text, const std::string& name, int kind,
                                 std::shared_ptr<const curve_source>& out);
    // The same for the file at `path`.
    static std::string from_file(const std::string& path, int kind,
                                 std::shared_ptr<const curve_source>& out);
    // The curve of nodes given by tenor text ("2Y") or by date, as a file's lines would
    // give them: `header` is "tenor,yield" or "date,yield".
    static std::string from_lines(const std::vector<std::pair<std::string, double>>& nodes,
                                  int kind, std::shared_ptr<const curve_source>& out);

    int kind() const { return kind_; }
    // The nodes' labels, in the curve's order.
    const std::vector<std::string>& labels() const { return labels_; }
    // The curve for a security settled on `settlement` (a Julian day number): "" or why a
    // curve by date cannot serve it (a node on or before the settlement).
    std::string at(std::int32_t settlement, const curve_set*& set) const;

private:
    int kind_ = curve_par;
    std::string text_, name_;
    bool dated_ = false;
    std::vector<std::string> labels_;
    curve_set fixed_;   // a curve by tenor
    // A curve by date for each settlement met, shared by the workers.
    mutable std::mutex mutex_;
    mutable std::map<std::int32_t, std::unique_ptr<curve_set>> by_settlement_;
    mutable std::map<std::int32_t, std::string> refused_;
};
