// The command line of calvorin-cli: options to a request, the request to its output.
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <sstream>

#include "batch/batch.h"
#include "batch/inputs.h"
#include "batch/json_output.h"
#include "batch/messages.h"
#include "batch/request.h"
#include "cli/batch_command.h"
#include "cli/fd_writer.h"
#include "cli/help.h"
#include "cli/listings.h"
#include "cli/output_file.h"
#include "cli/text_output.h"
#include "core/catalogue.h"
#include "input/choice_groups.h"
#include "input/date_entry.h"
#include "input/holiday_file.h"
#include "input/table_form.h"
#include "reports/calls_report.h"
#include "reports/spreads_report.h"
#include "reports/reports.h"

namespace {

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

// Every value the options are bound to.
struct command_options {
    std::string security;
    std::map<std::string, std::string> fields, choices;
    std::vector<std::string> steps, calls;
    std::string face;   // the par amount held, for the position figures of --json
    std::map<std::string, std::string> spreads;   // --g-spread, --z-spread
    std::string curve_file, curve_kind = "par";
    bool list = false;
    std::string fields_of;
    bool explain = false;
    bool iso_dates = false;
    bool json = false;
    std::vector<std::string> reports;
    std::string batch, batch_output;
    unsigned jobs = 0;
    bool summary = false, strict_columns = false;
    std::string format = "csv";
    std::string summary_output;
    std::string holidays_file;
    bool completion = false;
};

// An option for each input: the security, the fields, the steps, the face and the choices.
void add_input_options(CLI::App& app, command_options& opts) {
    for (const input_column& input : inputs) {
        std::string help = input.help;
        if (input.unit[0] != '\0') help += std::string(", ") + input.unit;
        switch (input.kind) {
        case input_kind::security: app.add_option(input.option, opts.security, help); break;
        case input_kind::field:
        case input_kind::field_alias:
        case input_kind::dated:
            app.add_option(std::string("--") + input.option, opts.fields[input.option], help);
            break;
        case input_kind::position:
            app.add_option(std::string("--") + input.option, opts.face, help);
            break;
        case input_kind::spread:
            app.add_option(std::string("--") + input.option, opts.spreads[input.option], help);
            break;
        case input_kind::steps:
            app.add_option(std::string("--") + input.option, opts.steps, help)
                ->allow_extra_args(false);
            break;
        case input_kind::calls:
            app.add_option(std::string("--") + input.option, opts.calls, help)->allow_extra_args(false);
            break;
        case input_kind::choice: {
            // A choice lists its values first; one taking a number (--settle-days) has none.
            const std::string values = choice_list(input);
            app.add_option(std::string("--") + input.option, opts.choices[input.option],
                           values.empty() ? help : values + ": " + help);
            break;
        }
        }
    }
}

// The options of the listings and of the output of one security.
void add_mode_options(CLI::App& app, command_options& opts) {
    app.add_flag("--list", opts.list,
                 "list the 22 securities with their preselected conventions (with --json as "
                 "JSON)");
    app.add_option("--fields", opts.fields_of,
                   "list the inputs SECURITY takes: option, batch column, whether required, "
                   "default, meaning");
    app.add_flag("--explain", opts.explain,
                 "say which price formula was used and why (with --json: formula_name)");
    app.add_flag("--iso-dates", opts.iso_dates, "write the dates of --json and --format jsonl as YYYY-MM-DD");

    app.add_flag("--json", opts.json, "print the whole calculation state as one JSON object");
    std::string report_list;
    for (const char* name : report_names) report_list += (report_list.empty() ? "" : "|") + std::string(name);
    report_list += std::string("|") + calls_report_name + "|" + spreads_report_name;
    app.add_option("--report", opts.reports,
                   report_list + " (one per --report, repeatable, in order; default price-yield)")
        ->allow_extra_args(false);
}

// The options of --batch, and those of the calendar and the completion script.
void add_batch_options(CLI::App& app, command_options& opts) {
    auto* batch_option = app.add_option(
        "--batch", opts.batch, "calculate one security per row of a CSV file (- for standard input)");
    app.add_option("--output", opts.batch_output,
                   "with --batch: the results file (default and -: standard output)")
        ->needs(batch_option);
    app.add_option("--jobs", opts.jobs, "with --batch: worker threads (default the hardware threads)")
        ->needs(batch_option)
        ->check(CLI::Range(1u, 4096u));
    app.add_flag("--summary", opts.summary,
                 "with --batch: a last line (csv) or a summary object (jsonl) with the totals, "
                 "the value-weighted yield and durations, and the count of rows that did not "
                 "calculate")
        ->needs(batch_option);
    app.add_option("--summary-output", opts.summary_output,
                   "with --batch: the summary to a file of its own, so that the results hold "
                   "only rows: a CSV header and line (a JSON object with --format jsonl)")
        ->needs(batch_option);
    app.add_option("--format", opts.format, "with --batch: csv (default) or jsonl, one JSON object a row")
        ->needs(batch_option)
        ->check(CLI::IsMember({"csv", "jsonl"}));
    app.add_flag("--strict-columns", opts.strict_columns,
                 "with --batch: refuse a column the batch does not know, instead of passing it "
                 "through after row")
        ->needs(batch_option);
    app.add_option("--holidays", opts.holidays_file,
                   "a file of closes added to the calendar, one date a line (MM/DD/YYYY or "
                   "YYYY-MM-DD, # comments); with --batch for every row");
    app.add_option("--curve", opts.curve_file,
                   "a yield curve file, one node a line (tenor,yield or date,yield; yields in "
                   "percent): adds the spreads and key-rate durations; with --batch for every row");
    app.add_option("--curve-kind", opts.curve_kind,
                   "par|zero: the curve's yields are par yields of semiannual coupon bonds "
                   "(default par) or semiannually compounded zero yields")
        ->check(CLI::IsMember({"par", "zero"}));
    app.add_flag("--bash-completion", opts.completion, "")->group("");
}

// The options parsed; the help, the version or a usage error as the status to exit with.
std::optional<int> parse(CLI::App& app, int argc, char** argv, std::ostream& out) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, std::cerr);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, std::cerr);
    } catch (const CLI::ParseError& e) {
        return report_usage(shown(e.what(), 200), wants_json(argc, argv), out);
    }
    return std::nullopt;
}

// True for an option given on the command line that is none of `allowed`.
bool other_given(const CLI::App& app, std::initializer_list<const char*> allowed) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() == 0) continue;
        bool known = false;
        for (const char* name : allowed) known = known || option->check_name(name);
        if (!known) return true;
    }
    return false;
}

// The completion script, --list or --fields, when one is asked for: its exit status.
std::optional<int> run_listing(const CLI::App& app, const command_options& opts, std::ostream& out) {
    if (opts.completion) {
        out << bash_completion(app);
        return 0;
    }
    if (opts.list) {
        if (other_given(app, {"--list", "--json"}))
            return report_usage("--list goes with --json alone", opts.json, out);
        if (opts.json)
            out << securities_json().dump(2) << '\n';
        else
            list_securities(out);
        if (!opts.json) out << "\n--fields SECURITY lists the inputs a security takes.\n";
        return 0;
    }
    if (app.count("--fields") != 0) {
        if (other_given(app, {"--fields"})) return report_usage("--fields goes alone", opts.json, out);
        if (list_fields(opts.fields_of, out) != 0)
            return report_usage(unknown_security(opts.fields_of), opts.json, out);
        return 0;
    }
    return std::nullopt;
}

int run_batch_mode(const CLI::App& app, const command_options& opts,
                   std::vector<std::int32_t> holidays, std::shared_ptr<const curve_source> curve,
                   const standard_streams& streams, std::ostream& out) {
    if (other_given(app, {"--batch", "--output", "--jobs", "--summary", "--summary-output",
                          "--format", "--strict-columns", "--iso-dates", "--holidays", "--curve",
                          "--curve-kind"}))
        return report_usage("--batch reads every input from its file; only --output, "
                            "--jobs, --summary, --summary-output, --format, "
                            "--strict-columns, --iso-dates, --holidays, --curve and --curve-kind go with it",
                            opts.json, out);
    batch_options options;
    options.jobs = opts.jobs;
    options.summary = opts.summary;
    options.format = opts.format == "jsonl" ? batch_format::jsonl : batch_format::csv;
    options.strict_columns = opts.strict_columns;
    options.iso_dates = opts.iso_dates;
    options.holidays = std::move(holidays);
    options.curve = std::move(curve);
    return run_batch(opts.batch, opts.batch_output, options, streams, opts.summary_output);
}

// The outputs asked of one security refused where they do not go together; the face
// amount read (100 without --face).
std::optional<int> check_outputs(const CLI::App& app, const command_options& opts,
                                 double& face_amount, std::ostream& out) {
    if (opts.json && !opts.reports.empty())
        return report_usage("--json prints the whole state and --report prints reports: "
                            "give one of them", opts.json, out);
    for (const std::string& name : opts.reports)
        if (!is_report_name(name))
            return report_usage("--report: unknown report " + shown(name), opts.json, out);
    face_amount = 100;
    if (app.count("--face") != 0) {
        if (!opts.json)
            return report_usage("--face gives the position figures of --json: add --json", opts.json, out);
        if (opts.face.empty() || !read_face(opts.face, face_amount))
            return report_usage("--face: not an amount '" + shown(opts.face) + "'", opts.json, out);
    }
    return std::nullopt;
}

// The request of the options given.
calc_request request_of(const CLI::App& app, const command_options& opts,
                        const std::vector<std::int32_t>& holidays) {
    calc_request request;
    request.security = opts.security;
    for (const auto& [name, value] : opts.fields)
        if (app.count("--" + name) != 0) request.fields[name] = value;
    for (const auto& [name, value] : opts.choices)
        if (app.count("--" + name) != 0) request.choices[name] = value;
    request.steps = opts.steps;
    request.calls = opts.calls;
    request.holidays = holidays;
    for (const auto& [name, value] : opts.spreads)
        if (app.count("--" + name) != 0) {
            request.spread = request.spread < 0 ? input_by_option(name)->id : spread_both;
            request.spread_text = value;
        }
    return request;
}

// One security calculated, and its JSON or its reports; a refusal to standard error.
int run_single(const calc_request& request, const command_options& opts, bool with_face,
               double face_amount, std::ostream& out) {
    calc_state s;
    const calc_outcome outcome = run_request(request, s);
    if (!outcome.warning.empty()) std::cerr << "calvorin-cli: warning: " << outcome.warning << '\n';
    if (outcome.kind == outcome_kind::usage) return report_usage(outcome.message, opts.json, out);
    if (outcome.kind != outcome_kind::ok) {
        std::cerr << outcome.error_text();
        if (outcome.kind == outcome_kind::input) {
            const std::string name = field_name(outcome.field);
            std::cerr << " (field " << (name.empty() ? std::to_string(outcome.field) : name)
                      << ')';
        }
        std::cerr << '\n';
        if (opts.json) out << error_json(outcome).dump() << '\n';
        return outcome.exit_status();
    }
    if (opts.json) {
        nlohmann::json j = state_json(s, {opts.iso_dates, opts.explain, &outcome});
        // A callable bond's position is that of the bond priced to worst.
        if (with_face) add_position_figures(j, outcome.calls ? outcome.calls->worst_state : s, face_amount);
        out << j.dump(2) << '\n';
        return 0;
    }
    std::vector<std::string> reports = opts.reports;
    if (reports.empty()) reports.push_back("price-yield");
    print_reports(s, reports, out, outcome.calls.get(), outcome.curve, outcome.spreads.get());
    if (opts.explain) out << explanation(s);
    if (opts.explain && !outcome.settlement.text.empty())
        out << "  " << outcome.settlement.explanation() << '\n';
    return 0;
}

int run_command_line(int argc, char** argv, const standard_streams& streams, std::ostream& out) {
    CLI::App app{"CALVORIN fixed income calculator, headless front end.\n"
                 "Calculates one security from the texts of its input fields, exactly as the "
                 "input dialog would.",
                 "calvorin-cli"};
    app.set_version_flag("-V,--version", std::string("calvorin-cli ") + CALVORIN_VERSION);
    app.footer(help_footer());
    command_options opts;
    add_input_options(app, opts);
    add_mode_options(app, opts);
    add_batch_options(app, opts);
    if (const std::optional<int> status = parse(app, argc, argv, out)) return *status;
    if (const std::optional<int> status = run_listing(app, opts, out)) return *status;
    std::vector<std::int32_t> holidays;
    if (app.count("--holidays") != 0) {
        const std::string error = read_holiday_file(opts.holidays_file, holidays);
        if (!error.empty()) return report_usage("--holidays: " + error, opts.json, out);
    }
    std::shared_ptr<const curve_source> curve;
    if (app.count("--curve") != 0) {
        const std::string error = curve_source::from_file(opts.curve_file, find_curve_kind(opts.curve_kind), curve);
        if (!error.empty()) return report_usage("--curve: " + error, opts.json, out);
    } else if (app.count("--curve-kind") != 0) {
        return report_usage("--curve-kind goes with --curve", opts.json, out);
    }
    if (app.count("--batch") != 0)
        return run_batch_mode(app, opts, std::move(holidays), std::move(curve), streams, out);
    double face_amount = 100;
    if (const std::optional<int> status = check_outputs(app, opts, face_amount, out)) return *status;
    if (!curve && std::find(opts.reports.begin(), opts.reports.end(), spreads_report_name) != opts.reports.end())
        return report_usage("--report spreads is the spreads to a curve: give --curve", opts.json, out);
    calc_request request = request_of(app, opts, holidays);
    request.curve = curve.get();
    return run_single(request, opts, app.count("--face") != 0, face_amount, out);
}

}  // namespace

int run_command_line(int argc, char** argv) {
    const standard_streams streams = standard_streams::guard();
    std::ostringstream out;
    const int status = run_command_line(argc, argv, streams, out);
    return finish(out.str(), status, streams);
}
