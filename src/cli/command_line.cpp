// The command line of calvorin-cli: options to a request, the request to its output.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "batch/batch.h"
#include "batch/inputs.h"
#include "batch/json_output.h"
#include "batch/messages.h"
#include "batch/request.h"
#include "batch/results.h"
#include "cli/batch_command.h"
#include "cli/output_file.h"
#include "cli/text_output.h"
#include "core/catalogue.h"
#include "input/choice_groups.h"
#include "input/date_entry.h"
#include "input/holiday_file.h"
#include "input/table_form.h"
#include "reports/reports.h"

namespace {

const char* const class_names[6] = {"", "discount", "interest at maturity", "periodic coupon",
                                    "zero coupon", "stepped coupon"};
// A catalogue basis as the list names it; "none" for a security that presets none.
const char* basis_name(int code) {
    const day_count_basis* basis = find_basis(code);
    return basis != nullptr ? basis->title : "none";
}

void list_securities(std::ostream& out) {
    char line[200];
    std::snprintf(line, sizeof line, "%-3s %-24s %-38s %-21s %-13s %-14s %-8s %-8s %s", "#",
                  "menu item", "name", "class", "basis", "end of month", "decimals", "prices",
                  "settles");
    out << line << '\n';
    for (int i = 0; i < security_count; ++i) {
        const security_row& row = securities[i];
        std::snprintf(line, sizeof line, "%-3d %-24s %-38s %-21s %-13s %-14s %-8d %-8s %s", i,
                      row.menu_item, row.name, class_names[row.type],
                      basis_name(row.basis), row.eom ? "follows" : "doesnt-follow",
                      row.decimals, row.rounding ? "truncate" : "round",
                      regular_way_text(i));
        out << line << '\n';
    }
}

// The catalogue as JSON: the same columns as the list.
nlohmann::json securities_json() {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < security_count; ++i) {
        const security_row& row = securities[i];
        list.push_back({{"number", i},
                        {"menu_item", row.menu_item},
                        {"name", row.name},
                        {"class", class_names[row.type]},
                        {"basis", basis_name(row.basis)},
                        {"eom", row.eom ? "follows" : "doesnt-follow"},
                        {"decimals", row.decimals},
                        {"rounding", row.rounding ? "truncate" : "round"},
                        {"settles", regular_way_text(i)}});
    }
    return list;
}

// What the help says of a field's requirement and default for the security the form shows.
struct field_rule {
    const char* required;
    std::string fallback;
};

field_rule rule_of(const input_column& input, const table_form& form) {
    switch (input.kind) {
    case input_kind::security: return {"yes", ""};
    case input_kind::steps: return {"no", "no steps"};
    case input_kind::field_alias: return {"no", std::string("the same field as --") + input_by_control(input.id)->option};
    case input_kind::dated: return {"no", "none: a regular first coupon"};
    case input_kind::position: return {"no", "100"};
    case input_kind::choice:
        if (input.group == nullptr) return {"no", choice_list(input).substr(0, choice_list(input).find('|'))};
        if (input.group == &choice_groups[choice_solve_for])
            return {"no", "implied by --price or --yield"};
        for (const choice_button& b : input.group->buttons)
            if (form.is_checked(b.id)) return {"no", b.name};
        return {"no", ""};
    case input_kind::field: break;
    }
    switch (input.id) {
    case id_deal: return {"no", "the settlement date"};
    case id_settlement: return {"or --deal", "--deal + --settle-days"};
    case id_issue:
        if (!form.is_shown(id_next_coupon)) return {"yes", ""};
        return {"no", "derived from --maturity"};
    case id_next_coupon: return {"no", "derived from --maturity"};
    case id_final_coupon: return {"no", "the maturity"};
    case id_redemption: return {"no", "100"};
    case id_target_price: return {"one target", "solves for the yield"};
    case id_target_yield:
    case id_discount_rate: return {"one target", "solves for the price"};
    default: return {"yes", ""};
    }
}

// The fields and choices one security takes: option, batch column, required, default, meaning.
int list_fields(const std::string& security, std::ostream& out) {
    const int number = find_security(security);
    if (number < 0) return -1;
    calc_state s;
    s.security_number = number;
    security_control(s, col_name);
    s.security_type = security_control(s, col_class);
    table_form form(s);
    char line[400];
    out << "Inputs of " << s.security_name << " (an option, or a batch column):\n";
    std::snprintf(line, sizeof line, "  %-19s %-16s %-10s %-30s %s", "option", "column",
                  "required", "default", "meaning");
    out << line << '\n';
    for (const input_column& input : inputs) {
        bool takes = true;
        switch (input.kind) {
        case input_kind::field: takes = form.is_shown(input.id); break;
        case input_kind::field_alias: takes = form.is_shown(input.id); break;
        case input_kind::dated: takes = form.is_shown(id_next_coupon); break;
        case input_kind::steps: takes = form.is_shown(input.id); break;
        case input_kind::choice:
            // The price convention matters to the periodic coupons alone.
            takes = input.group != nullptr ? input.id == 0 || form.is_shown(input.id)
                    : &input == input_by_option("convention") ? s.security_type == class_periodic
                                                              : true;
            break;
        default: break;
        }
        if (!takes) continue;
        field_rule rule = rule_of(input, form);
        if (&input == input_by_option("settle-days")) rule.fallback = regular_way_text(number);
        std::string meaning = input.help;
        if (input.unit[0] != '\0') meaning += std::string(", ") + input.unit;
        if (input.kind == input_kind::choice) {
            meaning = choice_list(input) + ": " + meaning;
            if (input.group != nullptr && !choice_aliases(*input.group).empty())
                meaning += " (also " + choice_aliases(*input.group) + ")";
        }
        if (input.kind == input_kind::security) {
            std::string aliases;
            for (const security_alias& alias : security_aliases)
                if (alias.security == number)
                    aliases += (aliases.empty() ? "" : ", ") + std::string(alias.name);
            if (!aliases.empty()) meaning += "; this one also as " + aliases;
        }
        if (!header_alias_list(input).empty())
            meaning += "; its batch column also headed " + header_alias_list(input);
        const std::string option = input.kind == input_kind::security ? std::string("SECURITY")
                                                                       : "--" + std::string(input.option);
        std::snprintf(line, sizeof line, "  %-19s %-16s %-10s %-30s %s", option.c_str(),
                      input.column, rule.required, rule.fallback.c_str(), meaning.c_str());
        out << line << '\n';
    }
    return 0;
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
        "        --batch|--output|--summary-output) COMPREPLY=($(compgen -f -- \"$cur\")); return;;\n"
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
    script += "        --format) candidates=('csv' 'jsonl');;\n"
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

// Which formula priced the security and why, with the dates that placed it.
std::string explanation(const calc_state& s) {
    std::string text = "\nFormula " + std::to_string(s.formula) + ": " + formula_name(s) + '\n';
    const std::pair<const char*, const date_st*> dates[] = {
        {"issue (later of issue or last coupon)", &s.issue}, {"settlement", &s.settle},
        {"next coupon", &s.next_coupon}, {"final coupon", &s.final_coupon},
        {"maturity", &s.maturity}};
    for (const auto& [name, date] : dates) {
        const std::string shown_date = date_text(*date);
        if (!shown_date.empty()) text += "  " + std::string(name) + ": " + shown_date + '\n';
    }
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

int run_command_line(int argc, char** argv, const standard_streams& streams, std::ostream& out) {
    CLI::App app{"CALVORIN fixed income calculator, headless front end.\n"
                 "Calculates one security from the texts of its input fields, exactly as the "
                 "input dialog would.",
                 "calvorin-cli"};
    app.set_version_flag("-V,--version", std::string("calvorin-cli ") + CALVORIN_VERSION);
    app.footer(help_footer());

    std::string security;
    std::map<std::string, std::string> fields, choices;
    std::vector<std::string> steps;
    std::string face;   // the par amount held, for the position figures of --json
    for (const input_column& input : inputs) {
        std::string help = input.help;
        if (input.unit[0] != '\0') help += std::string(", ") + input.unit;
        switch (input.kind) {
        case input_kind::security: app.add_option(input.option, security, help); break;
        case input_kind::field:
        case input_kind::field_alias:
        case input_kind::dated:
            app.add_option(std::string("--") + input.option, fields[input.option], help);
            break;
        case input_kind::position:
            app.add_option(std::string("--") + input.option, face, help);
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
    std::string fields_of;
    app.add_option("--fields", fields_of,
                   "list the inputs SECURITY takes: option, batch column, whether required, "
                   "default, meaning");
    bool explain = false;
    app.add_flag("--explain", explain,
                 "say which price formula was used and why (with --json: formula_name)");
    bool iso_dates = false;
    app.add_flag("--iso-dates", iso_dates, "write the dates of --json and --format jsonl as YYYY-MM-DD");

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
    bool summary = false, strict_columns = false;
    std::string format = "csv";
    app.add_flag("--summary", summary,
                 "with --batch: a last line (csv) or a summary object (jsonl) with the totals, "
                 "the value-weighted yield and durations, and the count of rows that did not "
                 "calculate")
        ->needs(batch_option);
    std::string summary_output;
    app.add_option("--summary-output", summary_output,
                   "with --batch: the summary to a file of its own, so that the results hold "
                   "only rows: a CSV header and line (a JSON object with --format jsonl)")
        ->needs(batch_option);
    app.add_option("--format", format, "with --batch: csv (default) or jsonl, one JSON object a row")
        ->needs(batch_option)
        ->check(CLI::IsMember({"csv", "jsonl"}));
    app.add_flag("--strict-columns", strict_columns,
                 "with --batch: refuse a column the batch does not know, instead of passing it "
                 "through after row")
        ->needs(batch_option);
    std::string holidays_file;
    app.add_option("--holidays", holidays_file,
                   "a file of closes added to the calendar, one date a line (MM/DD/YYYY or "
                   "YYYY-MM-DD, # comments); with --batch for every row");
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
        if (!json) out << "\n--fields SECURITY lists the inputs a security takes.\n";
        return 0;
    }
    if (app.count("--fields") != 0) {
        for (const CLI::Option* option : app.get_options())
            if (option->count() != 0 && !option->check_name("--fields"))
                return report_usage("--fields goes alone", json, out);
        if (list_fields(fields_of, out) != 0)
            return report_usage(unknown_security(fields_of), json, out);
        return 0;
    }
    std::vector<std::int32_t> holidays;
    if (app.count("--holidays") != 0) {
        const std::string error = read_holiday_file(holidays_file, holidays);
        if (!error.empty()) return report_usage("--holidays: " + error, json, out);
    }
    if (app.count("--batch") != 0) {
        for (const CLI::Option* option : app.get_options())
            if (option->count() != 0 && !option->check_name("--batch") &&
                !option->check_name("--output") && !option->check_name("--jobs") &&
                !option->check_name("--summary") && !option->check_name("--summary-output") &&
                !option->check_name("--format") && !option->check_name("--strict-columns") &&
                !option->check_name("--iso-dates") && !option->check_name("--holidays"))
                return report_usage("--batch reads every input from its file; only --output, "
                                    "--jobs, --summary, --summary-output, --format, "
                                    "--strict-columns, --iso-dates and --holidays go with it",
                                    json, out);
        batch_options options;
        options.jobs = jobs;
        options.summary = summary;
        options.format = format == "jsonl" ? batch_format::jsonl : batch_format::csv;
        options.strict_columns = strict_columns;
        options.iso_dates = iso_dates;
        options.holidays = std::move(holidays);
        return run_batch(batch, batch_output, options, streams, summary_output);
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
    request.holidays = holidays;
    for (const std::string& name : reports)
        if (!is_report_name(name))
            return report_usage("--report: unknown report " + shown(name), json, out);

    double face_amount = 100;
    if (app.count("--face") != 0) {
        if (!json) return report_usage("--face gives the position figures of --json: add --json", json, out);
        if (face.empty() || !read_face(face, face_amount))
            return report_usage("--face: not an amount '" + shown(face) + "'", json, out);
    }

    calc_state s;
    const calc_outcome outcome = run_request(request, s);
    if (!outcome.warning.empty()) std::cerr << "calvorin-cli: warning: " << outcome.warning << '\n';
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
        nlohmann::json j = state_json(s, {iso_dates, explain, &outcome});
        if (app.count("--face") != 0) add_position_figures(j, s, face_amount);
        out << j.dump(2) << '\n';
        return 0;
    }
    if (reports.empty()) reports.push_back("price-yield");
    print_reports(s, reports, out);
    if (explain) out << explanation(s);
    if (explain && !outcome.settlement.text.empty()) out << "  " << outcome.settlement.explanation() << '\n';
    return 0;
}

}  // namespace

int run_command_line(int argc, char** argv) {
    const standard_streams streams = standard_streams::guard();
    std::ostringstream out;
    const int status = run_command_line(argc, argv, streams, out);
    return finish(out.str(), status, streams);
}
