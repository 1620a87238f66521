// The reports as text lines on an output stream.
#include "cli/text_output.h"

#include <algorithm>
#include <memory>

#include "reports/calls_report.h"
#include "reports/reports.h"
#include "reports/spreads_report.h"

bool is_report_name(const std::string& name) {
    return name == calls_report_name || name == spreads_report_name || std::find(std::begin(report_names), std::end(report_names), name) !=
           std::end(report_names);
}

void print_reports(const calc_state& s, const std::vector<std::string>& names, std::ostream& out,
                   const redemption_analysis* calls, const curve_set* curve,
                   const spread_figures* spreads) {
    // Each report is built from line 0, as the display window shows it, and printed a line
    // per output line with its trailing blanks.
    auto buffer = std::make_unique<report_buffer>();
    for (const std::string& name : names) {
        buffer->line_count = 0;
        if (name == spreads_report_name) {
            if (curve != nullptr && spreads != nullptr) SetSpreadsDisplay(s, *curve, *spreads, *buffer);
        } else if (name != calls_report_name) build_named_report(s, *buffer, name);
        else if (calls != nullptr) SetCallsDisplay(s, *calls, *buffer);
        else SetNoCallsDisplay(s, *buffer);
        for (int i = 0; i < buffer->line_count; ++i) out << buffer->display[i] << '\n';
    }
}
