// The command line of calvorin-cli: options to a request, the request to its output.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/batch.h"
#include "cli/json_output.h"
#include "cli/request.h"
#include "cli/text_output.h"
#include "core/catalogue.h"

namespace {

const char* const class_names[6] = {"", "discount", "interest at maturity", "periodic coupon",
                                    "zero coupon", "stepped coupon"};
const char* const basis_names[6] = {"", "30/360", "Actual/Actual", "Actual/360", "Actual/365",
                                    "none"};

void list_securities(std::ostream& out) {
    char line[160];
    std::snprintf(line, sizeof line, "%-3s %-24s %-38s %-21s %-13s %-14s %-8s %s", "#",
                  "menu item", "name", "class", "basis", "end of month", "decimals", "prices");
    out << line << '\n';
    for (int i = 0; i < security_count; ++i) {
        const auto& row = control[i];
        std::snprintf(line, sizeof line, "%-3d %-24s %-38s %-21s %-13s %-14s %-8d %s", i,
                      menu_items[i], names[i], class_names[row[col_class]],
                      basis_names[row[col_basis]], row[col_eom] ? "follows" : "doesnt-follow",
                      row[col_decimals], row[col_rounding] ? "truncate" : "round");
        out << line << '\n';
    }
}

bool wants_json(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--json") == 0) return true;
    return false;
}

int report_usage(const std::string& message, bool json) {
    std::cerr << "calvorin-cli: " << message << '\n';
    if (json) {
        calc_outcome outcome;
        outcome.kind = outcome_kind::usage;
        outcome.message = message;
        std::cout << error_json(outcome).dump() << '\n';
    }
    return 2;
}

}  // namespace

int run_command_line(int argc, char** argv) {
    CLI::App app{"CALVORIN fixed income calculator, headless front end.\n"
                 "Calculates one security from the texts of its input fields, exactly as the "
                 "input dialog would.",
                 "calvorin-cli"};
    app.set_version_flag("--version", std::string("calvorin-cli ") + CALVORIN_VERSION);

    std::string security;
    app.add_option("security", security,
                   "menu item or catalogue name (case-insensitive), or number 0 to 21");
    bool list = false;
    app.add_flag("--list", list, "list the 22 securities with their preselected conventions");

    std::map<std::string, std::string> fields;
    const std::vector<std::pair<const char*, const char*>> field_help = {
        {"deal", "deal date MM/DD/YYYY"},
        {"issue", "issue date, or later of issue or last coupon"},
        {"settlement", "settlement date"},
        {"next-coupon", "next coupon date"},
        {"final-coupon", "final coupon date"},
        {"maturity", "maturity date"},
        {"redemption", "redemption price per 100"},
        {"price", "target price per 100 (solves for the yield)"},
        {"yield", "target yield in percent (solves for the price)"},
        {"discount-rate", "discount rate in percent (solves for the price)"},
        {"rate", "annual interest rate in percent"},
    };
    for (const auto& [name, help] : field_help)
        app.add_option(std::string("--") + name, fields[name], help);

    std::vector<std::string> steps;
    app.add_option("--step", steps, "coupon step RATE@DATE, one per step, in order");

    std::map<std::string, std::string> choices;
    const std::vector<std::pair<const char*, const char*>> choice_help = {
        {"solve-for", "price|yield"},
        {"basis", "30/360|actual/actual|actual/360|actual/365"},
        {"eom", "follows|doesnt-follow"},
        {"decimals", "3|6|7"},
        {"rounding", "round|truncate"},
        {"price-format", "decimal|8ths|32nds|64ths"},
        {"coupons", "1|2|3|4|6|12 (default 2)"},
        {"convention", "street|treasury-auction (default street; the Treasury's auction "
                       "formula for Treasury Coupon securities)"},
    };
    for (const auto& [name, help] : choice_help)
        app.add_option(std::string("--") + name, choices[name], help);

    bool json = false;
    app.add_flag("--json", json, "print the whole calculation state as one JSON object");
    std::vector<std::string> reports;
    app.add_option("--report", reports,
                   "price-yield|sscm|equivalent-yields|volatility|references|print|cashflows "
                   "(repeatable, in order; default price-yield)");

    std::string batch, batch_output;
    unsigned jobs = 0;
    auto* batch_option = app.add_option(
        "--batch", batch, "calculate one security per row of a CSV file (- for standard input)");
    app.add_option("--output", batch_output, "with --batch: the results file (default stdout)")
        ->needs(batch_option);
    app.add_option("--jobs", jobs, "with --batch: worker threads (default the hardware threads)")
        ->needs(batch_option)
        ->check(CLI::Range(1u, 4096u));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return report_usage(e.what(), wants_json(argc, argv));
    }

    if (list) {
        list_securities(std::cout);
        return 0;
    }
    if (app.count("--batch") != 0) {
        for (const CLI::Option* option : app.get_options())
            if (option->count() != 0 && !option->check_name("--batch") &&
                !option->check_name("--output") && !option->check_name("--jobs"))
                return report_usage("--batch reads every input from its file; only --output "
                                    "and --jobs go with it", json);
        return run_batch(batch, batch_output, jobs);
    }
    if (security.empty()) return report_usage("a security is required (see --list)", json);

    calc_request request;
    request.security = security;
    for (const auto& [name, value] : fields)
        if (app.count("--" + name) != 0) request.fields[name] = value;
    for (const auto& [name, value] : choices)
        if (app.count("--" + name) != 0) request.choices[name] = value;
    request.steps = steps;
    for (const std::string& name : reports)
        if (!is_report_name(name)) return report_usage("--report: unknown report " + name, json);

    calc_state s;
    const calc_outcome outcome = run_request(request, s);
    if (outcome.kind == outcome_kind::usage) return report_usage(outcome.message, json);
    if (outcome.kind != outcome_kind::ok) {
        std::cerr << outcome.error_text();
        if (outcome.kind == outcome_kind::input) {
            const std::string name = field_name(outcome.field);
            std::cerr << " (field " << (name.empty() ? std::to_string(outcome.field) : name)
                      << ')';
        }
        std::cerr << '\n';
        if (json) std::cout << error_json(outcome).dump() << '\n';
        return outcome.exit_status();
    }

    if (json) {
        std::cout << state_json(s).dump(2) << '\n';
        return 0;
    }
    if (reports.empty()) reports.push_back("price-yield");
    print_reports(s, reports, std::cout);
    return 0;
}
