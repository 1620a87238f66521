// The help's parts beyond the options: the closing text, and the bash completion script.
#include "cli/help.h"

#include "batch/inputs.h"
#include "batch/results.h"
#include "core/catalogue.h"
#include "input/choice_groups.h"
#include "reports/calls_report.h"
#include "reports/reports.h"
#include "reports/spreads_report.h"

// A bash completion script for the options, their choices and the security names.
std::string bash_completion(const CLI::App& app) {
    auto words = [](const std::string& text) {
        std::string quoted = "'";
        for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    };
    std::string options;
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_group().empty()) continue;
        for (const std::string& name : option->get_lnames()) options += " --" + name;
        for (const std::string& name : option->get_snames()) options += " -" + name;
    }
    std::string script =
        "# bash completion for calvorin-cli: options, their choices, security names.\n"
        "_calvorin_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local -a candidates=()\n"
        "    case $prev in\n"
        "        --batch|--output|--summary-output|--curve) COMPREPLY=($(compgen -f -- \"$cur\")); return;;\n"
        "        --report) candidates=(";
    for (const char* name : report_names) script += ' ' + words(name);
    script += ' ' + words(calls_report_name) + ' ' + words(spreads_report_name);
    script += ");;\n";
    for (const input_column& input : inputs) {
        if (input.kind == input_kind::choice) {
            script += "        --" + std::string(input.option) + ") candidates=(";
            if (input.group != nullptr) {
                for (const choice_button& b : input.group->buttons) script += ' ' + words(b.name);
            } else {
                for (const choice_value& v : input.values) script += ' ' + words(v.text);
            }
            script += ");;\n";
        } else if (input.kind != input_kind::security) {
            script += "        --" + std::string(input.option) + ") return;;\n";
        }
    }
    script += "        --format) candidates=('csv' 'jsonl');;\n"
              "        --curve-kind) candidates=('par' 'zero');;\n"
              "        --fields) candidates=(";
    for (const security_row& row : securities) script += ' ' + words(row.menu_item);
    script += ");;\n"
              "        --jobs) return;;\n"
              "        *)\n"
              "            if [[ $cur == -* ]]; then\n"
              "                COMPREPLY=($(compgen -W '" + options + "' -- \"$cur\"))\n"
              "                return\n"
              "            fi\n"
              "            candidates=(";
    for (const security_row& row : securities) script += ' ' + words(row.menu_item);
    script += ");;\n"
              "    esac\n"
              "    local word=${cur#[\\\"\\']} c\n"
              "    COMPREPLY=()\n"
              "    for c in \"${candidates[@]}\"; do\n"
              "        [[ $c == \"$word\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$c\")\")\n"
              "    done\n"
              "}\n"
              "complete -F _calvorin_cli calvorin-cli\n";
    return script;
}

// The help's closing part: dates, units, examples, exit statuses. Laid out as help2man
// reads it: a heading ends in a colon, a term and its text are two spaces apart.
std::string help_footer() {
    std::string units[4];
    for (const result_figure& figure : result_figures) {
        std::string& list = units[static_cast<int>(figure.unit)];
        list += (list.empty() ? "" : ", ") + std::string(figure.name);
    }
    std::string text =
        "Input:\n"
        "  Dates are typed MM/DD/YYYY or YYYY-MM-DD; --yield, --discount-rate, --rate and step\n"
        "  rates in percent (5.75 or 5.75%; a rate below 0.5 without % is read as typed, with a\n"
        "  warning); --price and --redemption per 100 of par. A coupon security's coupon dates\n"
        "  not given are derived from --maturity and --coupons (--dated-date for an odd first\n"
        "  coupon); --deal defaults to --settlement, --redemption to 100. Without --settlement,\n"
        "  the settlement is --deal plus the security's regular-way lag (--list) or --settle-days\n"
        "  business days of --calendar (us-bond: the US bond market's closes), --holidays adding\n"
        "  closes. A field the security shows that is not given at all is a usage error naming\n"
        "  every such field; --fields SECURITY lists them, with the other names a spreadsheet's\n"
        "  export gives them.\n"
        "\n"
        "Output units:\n"
        "  In --json and --batch output, rates are fractions (0.05 is 5 %). A figure the\n"
        "  security does not have is null in JSON and an empty cell in a batch. Reports show\n"
        "  rates in percent; a figure wider than its field widens it, and ***** stands for a\n"
        "  figure that is no finite number or that its line has no room for.\n";
    for (const figure_unit unit : {figure_unit::per_100, figure_unit::fraction,
                                   figure_unit::years, figure_unit::years_squared})
        text += "\n  " + std::string(unit_text(unit)) + ": " + units[static_cast<int>(unit)] + "\n";
    text +=
        "\n"
        "Examples:\n"
        "  A Treasury bill priced from its discount rate:\n"
        "    calvorin-cli \"Treasury Bill\" --deal 1/1/2001 --settlement 1/1/2001 --maturity 4/2/2001 --redemption 100 --discount-rate 5\n"
        "  A corporate bond traded 12/22/2026, settling T+1 on the bond market's calendar:\n"
        "    calvorin-cli \"Corporate Coupon\" --deal 12/22/2026 --maturity 11/15/2035 --rate 5 --redemption 100 --yield 6 --explain\n"
        "  A coupon bond's price from its yield, then its yield from a price, with the SSCM report:\n"
        "    calvorin-cli \"Agency Coupon\" --deal 2/15/2008 --issue 11/15/2007 --settlement 2/15/2008 --next-coupon 5/15/2008 --final-coupon 11/15/2017 --maturity 11/15/2017 --rate 5.75 --redemption 100 --yield 6.5\n"
        "\n"
        "    calvorin-cli \"Agency Coupon\" --deal 2/15/2008 --issue 11/15/2007 --settlement 2/15/2008 --next-coupon 5/15/2008 --final-coupon 11/15/2017 --maturity 11/15/2017 --rate 5.75 --redemption 100 --price 94.5 --report sscm\n"
        "  A batch, one security per row of a CSV file whose header names the columns:\n"
        "    calvorin-cli --batch bonds.csv --output results.csv --jobs 4\n"
        "  A portfolio with its totals (other columns, such as a CUSIP, pass through):\n"
        "    calvorin-cli --batch examples/portfolio.csv --summary\n"
        "\n"
        "Exit status:\n"
        "  0  calculated (with --batch: every row)\n"
        "  1  fatal program error\n"
        "  2  invalid input or usage; with --batch an unreadable or broken file, or output\n"
        "     that cannot be written\n"
        "  3  with --batch: some rows did not calculate (their error column says why)\n";
    return text;
}
