// The command line of calvorin-cli: options to a request, the request to its output.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "cli/batch_command.h"
#include "cli/inputs.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/output_file.h"
#include "cli/request.h"
#include "cli/results.h"
#include "cli/text_output.h"
#include "core/catalogue.h"
#include "reports/reports.h"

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

// The catalogue as JSON: the same columns as the list.
nlohmann::json securities_json() {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < security_count; ++i) {
        const auto& row = control[i];
        list.push_back({{"number", i},
                        {"menu_item", menu_items[i]},
                        {"name", names[i]},
                        {"class", class_names[row[col_class]]},
                        {"basis", basis_names[row[col_basis]]},
                        {"eom", row[col_eom] ? "follows" : "doesnt-follow"},
                        {"decimals", row[col_decimals]},
                        {"rounding", row[col_rounding] ? "truncate" : "round"}});
    }
    return list;
}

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
        "        --batch|--output) COMPREPLY=($(compgen -f -- \"$cur\")); return;;\n"
        "        --report) candidates=(";
    for (const char* name : report_names) script += ' ' + words(name);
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
    script += "        --jobs) return;;\n"
              "        *)\n"
              "            if [[ $cur == -* ]]; then\n"
              "                COMPREPLY=($(compgen -W '" + options + "' -- \"$cur\"))\n"
              "                return\n"
              "            fi\n"
              "            candidates=(";
    for (int i = 0; i < security_count; ++i) script += ' ' + words(menu_items[i]);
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
        "  Dates are typed MM/DD/YYYY; --yield, --discount-rate, --rate and step rates in\n"
        "  percent; --price and --redemption per 100 of par.\n"
        "\n"
        "Output units:\n"
        "  In --json and --batch output, rates are fractions (0.05 is 5 %). A figure the\n"
        "  security does not have is null in JSON and an empty cell in a batch. Reports show\n"
        "  rates in percent, and ***** for a figure that is no finite number or does not fit.\n";
    for (const figure_unit unit : {figure_unit::per_100, figure_unit::fraction,
                                   figure_unit::years, figure_unit::years_squared})
        text += "\n  " + std::string(unit_text(unit)) + ": " + units[static_cast<int>(unit)] + "\n";
    text +=
        "\n"
        "Examples:\n"
        "  A Treasury bill priced from its discount rate:\n"
        "    calvorin-cli \"Treasury Bill\" --deal 1/1/2001 --settlement 1/1/2001 --maturity 4/2/2001 --redemption 100 --discount-rate 5\n"
        "  A coupon bond's price from its yield, then its yield from a price, with the SSCM report:\n"
        "    calvorin-cli \"Agency Coupon\" --deal 2/15/2008 --issue 11/15/2007 --settlement 2/15/2008 --next-coupon 5/15/2008 --final-coupon 11/15/2017 --maturity 11/15/2017 --rate 5.75 --redemption 100 --yield 6.5\n"
        "\n"
        "    calvorin-cli \"Agency Coupon\" --deal 2/15/2008 --issue 11/15/2007 --settlement 2/15/2008 --next-coupon 5/15/2008 --final-coupon 11/15/2017 --maturity 11/15/2017 --rate 5.75 --redemption 100 --price 94.5 --report sscm\n"
        "  A batch, one security per row of a CSV file whose header names the columns:\n"
        "    calvorin-cli --batch bonds.csv --output results.csv --jobs 4\n"
        "\n"
        "Exit status:\n"
        "  0  calculated (with --batch: every row)\n"
        "  1  fatal program error\n"
        "  2  invalid input or usage; with --batch an unreadable or broken file, or output\n"
        "     that cannot be written\n"
        "  3  with --batch: some rows did not calculate (their error column says why)\n";
    return text;
}

bool wants_json(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--json") == 0) return true;
    return false;
}

int report_usage(const std::string& message, bool json, std::ostream& out) {
    std::cerr << "calvorin-cli: " << message << '\n';
    if (json) {
        calc_outcome outcome;
        outcome.kind = outcome_kind::usage;
        outcome.message = message;
        out << error_json(outcome).dump() << '\n';
    }
    return 2;
}

// Writes what the run printed to standard output; a failed write is exit status 2.
int finish(const std::string& text, int status, const standard_streams& streams) {
    if (text.empty()) return status;
    if (streams.output_closed) {
        std::fprintf(stderr, "calvorin-cli: cannot write standard output: %s\n",
                     std::strerror(EBADF));
        return 2;
    }
    fd_writer out(1, 0);
    if (!out.write(text.data(), text.size())) {
        std::fprintf(stderr, "calvorin-cli: cannot write standard output: %s\n",
                     std::strerror(out.error()));
        return 2;
    }
    return status;
}

int run(int argc, char** argv, const standard_streams& streams, std::ostream& out) {
    CLI::App app{"CALVORIN fixed income calculator, headless front end.\n"
                 "Calculates one security from the texts of its input fields, exactly as the "
                 "input dialog would.",
                 "calvorin-cli"};
    app.set_version_flag("-V,--version", std::string("calvorin-cli ") + CALVORIN_VERSION);
    app.footer(help_footer());

    std::string security;
    std::map<std::string, std::string> fields, choices;
    std::vector<std::string> steps;
    for (const input_column& input : inputs) {
        std::string help = input.help;
        if (input.unit[0] != '\0') help += std::string(", ") + input.unit;
        switch (input.kind) {
        case input_kind::security: app.add_option(input.option, security, help); break;
        case input_kind::field:
            app.add_option(std::string("--") + input.option, fields[input.option], help);
            break;
        case input_kind::steps:
            app.add_option(std::string("--") + input.option, steps, help)
                ->allow_extra_args(false);
            break;
        case input_kind::choice:
            app.add_option(std::string("--") + input.option, choices[input.option],
                           choice_list(input) + ": " + help);
            break;
        }
    }
    bool list = false;
    app.add_flag("--list", list,
                 "list the 22 securities with their preselected conventions (with --json as "
                 "JSON)");

    bool json = false;
    app.add_flag("--json", json, "print the whole calculation state as one JSON object");
    std::vector<std::string> reports;
    std::string report_list;
    for (const char* name : report_names) report_list += (report_list.empty() ? "" : "|") + std::string(name);
    app.add_option("--report", reports,
                   report_list + " (one per --report, repeatable, in order; default price-yield)")
        ->allow_extra_args(false);

    std::string batch, batch_output;
    unsigned jobs = 0;
    auto* batch_option = app.add_option(
        "--batch", batch, "calculate one security per row of a CSV file (- for standard input)");
    app.add_option("--output", batch_output,
                   "with --batch: the results file (default and -: standard output)")
        ->needs(batch_option);
    app.add_option("--jobs", jobs, "with --batch: worker threads (default the hardware threads)")
        ->needs(batch_option)
        ->check(CLI::Range(1u, 4096u));
    bool completion = false;
    app.add_flag("--bash-completion", completion, "")->group("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, std::cerr);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, std::cerr);
    } catch (const CLI::ParseError& e) {
        return report_usage(shown(e.what(), 200), wants_json(argc, argv), out);
    }

    if (completion) {
        out << bash_completion(app);
        return 0;
    }
    if (list) {
        for (const CLI::Option* option : app.get_options())
            if (option->count() != 0 && !option->check_name("--list") &&
                !option->check_name("--json"))
                return report_usage("--list goes with --json alone", json, out);
        if (json)
            out << securities_json().dump(2) << '\n';
        else
            list_securities(out);
        return 0;
    }
    if (app.count("--batch") != 0) {
        for (const CLI::Option* option : app.get_options())
            if (option->count() != 0 && !option->check_name("--batch") &&
                !option->check_name("--output") && !option->check_name("--jobs"))
                return report_usage("--batch reads every input from its file; only --output "
                                    "and --jobs go with it", json, out);
        return run_batch(batch, batch_output, jobs, streams);
    }
    if (json && !reports.empty())
        return report_usage("--json prints the whole state and --report prints reports: "
                            "give one of them", json, out);

    calc_request request;
    request.security = security;
    for (const auto& [name, value] : fields)
        if (app.count("--" + name) != 0) request.fields[name] = value;
    for (const auto& [name, value] : choices)
        if (app.count("--" + name) != 0) request.choices[name] = value;
    request.steps = steps;
    for (const std::string& name : reports)
        if (!is_report_name(name))
            return report_usage("--report: unknown report " + shown(name), json, out);

    calc_state s;
    const calc_outcome outcome = run_request(request, s);
    if (outcome.kind == outcome_kind::usage) return report_usage(outcome.message, json, out);
    if (outcome.kind != outcome_kind::ok) {
        std::cerr << outcome.error_text();
        if (outcome.kind == outcome_kind::input) {
            const std::string name = field_name(outcome.field);
            std::cerr << " (field " << (name.empty() ? std::to_string(outcome.field) : name)
                      << ')';
        }
        std::cerr << '\n';
        if (json) out << error_json(outcome).dump() << '\n';
        return outcome.exit_status();
    }

    if (json) {
        out << state_json(s).dump(2) << '\n';
        return 0;
    }
    if (reports.empty()) reports.push_back("price-yield");
    print_reports(s, reports, out);
    return 0;
}

}  // namespace

int run_command_line(int argc, char** argv) {
    const standard_streams streams = standard_streams::guard();
    std::ostringstream out;
    const int status = run(argc, argv, streams, out);
    return finish(out.str(), status, streams);
}
