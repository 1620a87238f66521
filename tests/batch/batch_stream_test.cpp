// The batch over in-memory files: hostile files, row errors, exit statuses, any jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"

namespace {

struct batch_result {
    int status;
    std::string output;
    std::string message;
};

batch_result run(const std::string& input, unsigned jobs = 2, batch_window window = {},
                 std::size_t piece = 1 << 16, bool strict_columns = false) {
    auto at = std::make_shared<std::size_t>(0);
    batch_result result;
    const byte_source source = [&input, piece, at](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, piece, input.size() - *at});
        input.copy(buffer, n, *at);
        *at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
    const byte_sink sink = [&](const char* data, std::size_t size) {
        result.output.append(data, size);
        return true;
    };
    if (strict_columns) {
        batch_options options;
        options.jobs = jobs;
        options.window = window;
        options.strict_columns = true;
        const batch_outcome outcome = calculate_batch(source, sink, options);
        result.status = outcome.status;
        result.message = outcome.message;
        return result;
    }
    result.status = run_batch_stream(source, sink, jobs, result.message, window);
    return result;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string column(const std::string& line, int index) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) cells.emplace_back();
        else cells.back().push_back(c);
    }
    return index < static_cast<int>(cells.size()) ? cells[index] : std::string();
}

const std::string output_header =
    "row,security,formula,P,dollar_price,Y,DR,accrued_interest,Y360,Y_actual_year,BEY,"
    "current_yield,annual_effective_yield,semi_equiv_yield,quarterly_equiv_yield,"
    "monthly_equiv_yield,continuous_equiv_yield,pvbp,yv8,yv32,macaulay_duration,"
    "modified_duration,convexity_value,error";
constexpr int formula_column = 2, price_column = 4, error_column = 23;

const std::string header =
    "security,deal,issue,settlement,maturity,redemption,price,discount_rate,rate,yield\n";
// Rows that calculate, with the formula each one uses.
const std::vector<std::pair<std::string, const char*>> good_rows = {
    {"Treasury Bill,1/1/2001,,1/1/2001,4/2/2001,100,,5,,", "2"},
    {"Treasury Bill,1/1/2001,,1/1/2001,4/2/2001,100,99,,,", "2"},
    {"Certificate of Deposit,1/1/2001,1/1/2001,1/31/2001,6/30/2001,,,,6,5.5", "4"},
    {"Banker's Acceptance,1/1/2001,,1/1/2001,7/2/2001,100,,4.25,,", "2"},
};

std::string good_file(const char* line_end = "\n") {
    std::string text = header;
    for (const auto& [row, formula] : good_rows) text += row + line_end;
    return text;
}

TEST(Batch, AHeaderAloneGivesTheOutputHeaderAlone) {
    for (const std::string& input : {header, std::string("security"), "\n\n" + header + "\n\n",
                                     "\xEF\xBB\xBF" + header}) {
        const batch_result r = run(input);
        EXPECT_EQ(r.status, batch_all_calculated) << input;
        EXPECT_EQ(r.output, output_header + "\n") << input;
    }
}

TEST(Batch, NoHeaderIsABrokenFile) {
    for (const std::string& input : {std::string(), std::string("\n\n"), std::string("\r\n\r"),
                                     std::string("\xEF\xBB\xBF"), std::string("\xEF\xBB\xBF\n")}) {
        const batch_result r = run(input);
        EXPECT_EQ(r.status, batch_unreadable) << input;
        EXPECT_EQ(r.message, "the input has no header") << input;
        EXPECT_EQ(r.output, "") << input;
    }
}

TEST(Batch, CalculatesEachRowInOrder) {
    const batch_result r = run(good_file());
    ASSERT_EQ(r.status, batch_all_calculated) << r.output;
    const auto out = lines(r.output);
    ASSERT_EQ(out.size(), good_rows.size() + 1);
    EXPECT_EQ(out[0], output_header);
    for (std::size_t i = 0; i < good_rows.size(); ++i) {
        EXPECT_EQ(column(out[i + 1], 0), std::to_string(i + 1));
        EXPECT_EQ(column(out[i + 1], formula_column), good_rows[i].second) << out[i + 1];
        EXPECT_EQ(column(out[i + 1], error_column), "") << out[i + 1];
    }
    EXPECT_EQ(column(out[2], price_column), "99");   // the target price, read back exactly
    // A figure the security has not is an empty cell: a bill's duration, a certificate's
    // discount rate; the yield values are fractions like every rate.
    constexpr int dr_column = 6, y360_column = 8, yv8_column = 18, macaulay_column = 20;
    EXPECT_NE(column(out[1], dr_column), "");
    EXPECT_EQ(column(out[1], macaulay_column), "");
    EXPECT_EQ(column(out[3], dr_column), "");
    EXPECT_NE(column(out[3], y360_column), "");
    EXPECT_NEAR(std::stod(column(out[1], yv8_column)), 0.005066, 1e-6);   // 0.5066 %
}

TEST(Batch, LineEndsQuotingAndBlankLinesDoNotChangeTheResults) {
    const std::string expected = run(good_file()).output;
    auto quote_cells = [](const std::string& line) {
        std::string cells = "\"";
        for (const char c : line) cells += c == ',' ? std::string("\",\"") : std::string(1, c);
        return cells + "\"";
    };
    std::string quoted = header;
    for (const auto& [row, formula] : good_rows) quoted += quote_cells(row) + "\n\n";
    // A byte-order mark, then a header quoted cell by cell.
    const std::string marked_quoted_header =
        "\xEF\xBB\xBF" + quote_cells(header.substr(0, header.size() - 1)) + "\n" +
        quoted.substr(header.size());
    std::string no_final_end = good_file();
    no_final_end.pop_back();
    for (const std::string& input : {good_file("\r\n"), good_file("\r"), no_final_end, quoted,
                                     "\xEF\xBB\xBF" + good_file(), marked_quoted_header}) {
        const batch_result r = run(input);
        EXPECT_EQ(r.status, batch_all_calculated) << input;
        EXPECT_EQ(r.output, expected) << input;
    }
}

TEST(Batch, EmptyCellsAreOptionsNotGiven) {
    // A column the security does not show, left empty, is no input of it; an empty choice
    // keeps the catalogue's preselection; fewer fields than the header are empty cells.
    const std::string plain = run(header + good_rows[0].first + "\n").output;
    const std::string wider =
        "security,deal,settlement,maturity,redemption,discount_rate,next_coupon,steps,basis,"
        "decimals,coupons\n"
        "Treasury Bill,1/1/2001,1/1/2001,4/2/2001,100,5,,,,,\n"
        "Treasury Bill,1/1/2001,1/1/2001,4/2/2001,100,5\n";
    const batch_result r = run(wider);
    ASSERT_EQ(r.status, batch_all_calculated) << r.output;
    const auto out = lines(r.output);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], lines(plain)[1]);
    EXPECT_EQ(out[2], std::string("2") + out[1].substr(1));
}

TEST(Batch, StepsAndChoicesReachTheCalculation) {
    const std::string input =
        "security,deal,settlement,maturity,redemption,rate,yield,steps,basis,decimals\n"
        "Agency Stepped,1/1/2001,3/1/2001,12/15/2005,100,8,5,9@12/15/2002;10@6/15/2004,,\n"
        "Agency Stepped,1/1/2001,3/1/2001,12/15/2005,100,8,5,9@12/15/2002;10@6/15/2004,,3\n"
        "Agency Stepped,1/1/2001,3/1/2001,12/15/2005,100,8,5,9@12/15/2002,,\n"
        "Agency Stepped,1/1/2001,3/1/2001,12/15/2005,100,8,5,9@12/15/2002;,,\n"
        "Agency Stepped,1/1/2001,3/1/2001,12/15/2005,100,8,5,,weekly,\n";
    const batch_result r = run(input);
    EXPECT_EQ(r.status, batch_some_failed);
    const auto out = lines(r.output);
    ASSERT_EQ(out.size(), 6u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(column(out[i], formula_column), "25") << out[i];
        EXPECT_EQ(column(out[i], error_column), "") << out[i];
    }
    EXPECT_NE(column(out[1], 3), column(out[2], 3)) << "3 decimals round the price";
    EXPECT_NE(column(out[1], 3), column(out[3], 3)) << "one step fewer";
    EXPECT_EQ(column(out[4], error_column), "--step takes RATE@DATE: ");
    EXPECT_EQ(column(out[5], error_column), "--basis: invalid value 'weekly'");
}

TEST(Batch, ABadRowIsThatRowsErrorAlone) {
    struct bad_row {
        const char* label;
        std::string row;
        std::string error;
    };
    const std::vector<bad_row> cases = {
        {"invalid month", "Treasury Bill,1/1/2001,,1/1/2001,13/2/2001,100,,5,,",
         "Error Invalid Input: Invalid Month (field maturity)"},
        {"non-numeric price, quoted", "Treasury Bill,1/1/2001,,1/1/2001,4/2/2001,100,\"9,9\",,,",
         "Error Invalid Input: Non-numeric data entered in a numeric field (field price)"},
        {"unknown security", "Moon Bond,1/1/2001,,1/1/2001,4/2/2001,100,,5,,",
         "unknown security: Moon Bond"},
        {"empty row of cells", ",,,", "a security is required (see --list)"},
        {"control bytes and broken UTF-8 in the security",
         std::string("Agency\0Coupon\x1b[2J\xff\xc3\xa9", 20),
         "unknown security: Agency\\x00Coupon\\x1b[2J\\xff\xc3\xa9"},
        {"a field the security does not show", "Treasury Bill,1/1/2001,,1/1/2001,4/2/2001,100,,5,6,",
         "--rate is not a field of Treasury Bill"},
        {"a megabyte of security name", std::string(1 << 20, 'Z'),
         "unknown security: " + std::string(40, 'Z') + "..."},
    };
    std::string input = header;
    for (const bad_row& c : cases) input += good_rows[0].first + "\n" + c.row + "\n";
    const batch_result r = run(input);
    EXPECT_EQ(r.status, batch_some_failed);
    const auto out = lines(r.output);
    ASSERT_EQ(out.size(), 2 * cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& good = out[2 * i + 1];
        const std::string& bad = out[2 * i + 2];
        EXPECT_EQ(column(good, error_column), "") << cases[i].label;
        EXPECT_EQ(column(bad, 0), std::to_string(2 * i + 2)) << cases[i].label;
        EXPECT_EQ(column(bad, formula_column), "") << cases[i].label;
        EXPECT_EQ(column(bad, error_column), cases[i].error) << cases[i].label;
    }
}

TEST(Batch, AFatalProgramErrorIsThatRowsErrorAlone) {
    const std::string input =
        "security,deal,issue,settlement,next_coupon,final_coupon,maturity,redemption,rate,"
        "yield,coupons\n"
        // Seventeen monthly quasi-coupon periods in the first coupon period, more than it holds.
        "Agency Coupon,1/1/2001,1/15/2000,3/1/2001,6/15/2001,12/15/2005,12/15/2005,100,8,5,12\n"
        "Agency Coupon,1/1/2001,1/15/2001,3/1/2001,6/15/2001,12/15/2005,12/15/2005,100,8,5,12\n"
        // Twenty-one monthly quasi-coupon periods in the last coupon period.
        "Agency Coupon,1/1/2001,2/15/2001,3/1/2001,3/15/2001,3/15/2001,12/20/2002,100,8,5,12\n"
        "Agency Coupon,1/1/2001,12/15/2000,3/1/2001,6/15/2001,12/15/2030,12/15/2030,100,8,5,\n";
    const batch_result r = run(input);
    EXPECT_EQ(r.status, batch_some_failed);
    const auto out = lines(r.output);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(column(out[1], error_column),
              "Fatal Program Error: Quasi-coupon periods in 1st period exceeds max permitted.");
    EXPECT_EQ(column(out[3], error_column),
              "Fatal Program Error: Quasi-coupon periods in last period exceeds max allowed.");
    for (const int calculated : {2, 4})
        EXPECT_EQ(column(out[calculated], error_column), "") << out[calculated];
}

TEST(Batch, RowsOfBinaryGarbageAreRowErrors) {
    std::mt19937 random(20250611);
    std::string input = header;
    const int garbage_rows = 300;
    for (int i = 0; i < garbage_rows; ++i) {
        std::string row;
        const int length = static_cast<int>(random() % 200);
        for (int k = 0; k < length; ++k) {
            char c = static_cast<char>(random() % 256);
            if (c == '\n' || c == '\r' || c == '"' || c == ',') c = '\0';
            row.push_back(c);
        }
        for (int commas = random() % 10; commas > 0; --commas)
            row.insert(random() % (row.size() + 1), 1, ',');
        input += row + "\n" + good_rows[0].first + "\n";
    }
    const batch_result r = run(input);
    ASSERT_EQ(r.status, batch_some_failed) << r.message;
    const auto out = lines(r.output);
    int errors = 0, calculated = 0;
    for (std::size_t i = 1; i < out.size(); ++i)
        (column(out[i], error_column).empty() ? calculated : errors) += 1;
    EXPECT_EQ(calculated, garbage_rows);
    EXPECT_GT(errors, garbage_rows * 9 / 10);   // an empty line is no row
}

TEST(Batch, HeaderAndFieldCountProblemsStopTheBatch) {
    struct stop_case {
        const char* label;
        std::string input;
        std::string message;
        std::size_t rows_written;
    };
    const std::vector<stop_case> cases = {
        {"unknown column", "security,colour\nTreasury Bill,red\n",
         "unknown column 'colour' in the header", 0},
        {"column with a dash", "security,next-coupon\n", "unknown column 'next-coupon' in the header",
         0},
        {"empty column name", "security,\n", "unknown column '' in the header", 0},
        {"column twice", "security,deal,deal\n", "column 'deal' appears twice in the header", 0},
        {"more fields than the header", good_file() + good_rows[0].first + ",extra\n" + good_file(),
         "row 5 has 11 fields, the header names 10", good_rows.size()},
        {"a stray quote that runs to the end", good_file() + "Treasury Bill,\"1/1/2001,,1/1/2001\n" + good_file(),
         "row 5, column 2 (deal): a quoted cell runs on without its closing quote", good_rows.size()},
        {"a stray quote paired far below", good_file() + "Treasury Bill,1/1/2001,\"\n" + good_file() + good_file() +
         good_file() + good_file() + good_file() + good_file() + "\"\n",
         "row 5, column 3 (issue): a quoted cell runs on without its closing quote", good_rows.size()},
        {"a quote open in the header", "security,\"deal\n", "header, column 2: a quoted cell runs on without its closing quote", 0},
        {"more columns than there are", "security,deal,issue,settlement,next_coupon,final_coupon,maturity,"
         "redemption,price,yield,discount_rate,rate,steps,solve_for,basis,eom,decimals,rounding,"
         "price_format,coupons,security,more\n",
         "column 'security' appears twice in the header", 0},
    };
    for (const stop_case& c : cases) {
        for (const batch_window window : {batch_window{}, batch_window{3, 1 << 20}}) {
            const batch_result r = run(c.input, 2, window, 1 << 16, true);
            EXPECT_EQ(r.status, batch_unreadable) << c.label;
            EXPECT_EQ(r.message, c.message) << c.label;
            const auto out = lines(r.output);
            EXPECT_EQ(out.size(), c.rows_written + (c.rows_written ? 1 : 0)) << c.label;
        }
    }
}

TEST(Batch, OutputIsTheSameForEveryNumberOfJobsAndWindow) {
    std::mt19937 random(7);
    std::string input = header;
    const std::string bad = "Treasury Bill,1/1/2001,,1/1/2001,13/2/2001,100,,5,,";
    for (int i = 0; i < 3000; ++i)
        input += (random() % 5 == 0 ? bad : good_rows[random() % good_rows.size()].first) + "\n";
    const batch_result reference = run(input, 1);
    EXPECT_EQ(reference.status, batch_some_failed);
    EXPECT_EQ(lines(reference.output).size(), 3001u);
    const batch_window windows[] = {{}, {1, 1 << 20}, {7, 1 << 20}, {4096, 100}};
    for (const unsigned jobs : {1u, 2u, 8u}) {
        for (const batch_window& window : windows) {
            for (const std::size_t piece : {std::size_t{5}, std::size_t{1} << 16}) {
                const batch_result r = run(input, jobs, window, piece);
                EXPECT_EQ(r.status, reference.status);
                EXPECT_TRUE(r.output == reference.output)
                    << jobs << " jobs, window " << window.rows << " rows " << window.bytes
                    << " bytes, read " << piece << " bytes at a time";
            }
        }
    }
}

// A worker reuses its request, its forms and its calculation state from row to row: each
// row's line is still the one it gets alone, through a fresh request, form and state, after
// any row of any security, good or bad, with steps and choices or without.
TEST(Batch, EachRowIsCalculatedAsIfAlone) {
    const std::vector<std::string> names = {
        "security", "deal",     "issue", "settlement",    "next_coupon", "final_coupon",
        "maturity", "redemption", "price", "yield",       "discount_rate", "rate",
        "steps",    "solve_for", "basis", "coupons",      "eom",         "convention",
        "decimals", "price_format"};
    std::vector<std::vector<std::string>> rows;
    // The sample portfolio's securities, by its column names.
    {
        std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                         "examples" / "portfolio.csv");
        std::vector<std::string> file_names;
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> cells(1);
            for (const char c : line) {
                if (c == ',') cells.emplace_back();
                else cells.back().push_back(c);
            }
            if (file_names.empty()) {
                file_names = cells;
                continue;
            }
            std::vector<std::string> row(names.size());
            for (std::size_t i = 0; i < file_names.size() && i < cells.size(); ++i)
                if (const auto it = std::find(names.begin(), names.end(), file_names[i]);
                    it != names.end())
                    row[it - names.begin()] = cells[i];
            rows.push_back(row);
        }
        ASSERT_GT(rows.size(), 10u);
    }
    // Choices, conventions and rows that do not calculate, at each stage of the validation.
    const std::vector<std::vector<std::string>> more = {
        {"Agency Coupon", "6/11/2025", "4/22/2025", "6/11/2025", "10/22/2025", "10/22/2052",
         "10/22/2052", "100", "", "7.70434", "", "9.125", "", "", "30/360", "2"},
        {"Agency Coupon", "", "", "6/11/2025", "", "", "10/22/2052", "100", "101.5", "", "", "9.125",
         "", "yield", "actual/actual", "4", "", "", "4", "32nds"},
        {"Treasury Bond", "", "", "1/5/2027", "", "", "11/15/2036", "100", "", "4.25", "", "4.5", "",
         "", "", "", "", "treasury-auction"},
        {"Treasury Bond", "", "", "1/5/2027", "", "", "11/15/2036", "100", "", "4.25", "", "4.5"},
        {"Treasury Bill", "", "", "1/1/2001", "", "", "4/2/2001", "100", "", "", "5"},
        {"Treasury Bill", "", "", "1/1/2001", "", "", "4/2/2001", "100", "99", "", "5"},
        {"Treasury Bill", "", "", "1/1/2001", "", "", "13/2/2001", "100", "", "", "5"},
        {"Treasury Bill", "", "", "1/1/2001", "", "", "4/2/2001", "100", "", "", "5", "", "",
         "", "bogus"},
        {"Treasury Bill", "", "", "1/1/2001", "", "", "4/2/2001", "100", "", "", "5", "", "",
         "", "", "", "", "sideways"},
        {"No Such Security", "", "", "1/1/2001"},
        {"Agency Stepped", "", "", "12/22/2026", "", "", "6/15/2032", "100", "", "4.75", "", "4",
         "5@6/15/2028;6"},
        {"Agency Stepped", "", "", "12/22/2026", "", "", "6/15/2032", "100", "", "4.75", "", "4",
         "5@6/15/2028;4@6/15/2027"},
        {"Agency Coupon", "", "", "6/11/2025", "", "", "10/22/2052", "100", "", "", "", "9.125"},
        {"Agency Coupon", "", "", "6/11/2053", "", "", "10/22/2052", "100", "", "7", "", "9.125"},
        {"Agency Coupon", "", "", "6/11/2025", "1/1/2026", "", "10/22/2052", "100", "", "7", "",
         "9.125"},
        {"Certificate of Deposit", "1/1/2001", "1/1/2001", "1/31/2001", "", "", "6/30/2001", "",
         "", "5.5", "", "6"},
    };
    for (std::vector<std::string> row : more) {
        row.resize(names.size());
        rows.push_back(row);
    }

    std::mt19937 random(12);
    std::vector<std::size_t> order;
    for (int i = 0; i < 600; ++i) order.push_back(random() % rows.size());
    // Each row's line alone: the second line of a file of that row only, numbered 1.
    std::string header;
    for (const std::string& name : names) header += name + (&name == &names.back() ? "\n" : ",");
    std::vector<std::string> alone;
    std::string result_header;
    for (const std::vector<std::string>& row : rows) {
        std::string file = header;
        for (std::size_t i = 0; i < names.size(); ++i) file += row[i] + (i + 1 < names.size() ? "," : "\n");
        const std::vector<std::string> out = lines(run(file, 1).output);
        ASSERT_EQ(out.size(), 2u) << file;
        ASSERT_EQ(out[1].substr(0, 2), "1,");
        result_header = out[0];
        alone.push_back(out[1].substr(1));
    }
    std::string input = header, expected = result_header + '\n';
    std::uint64_t number = 0;
    for (const std::size_t r : order) {
        for (std::size_t i = 0; i < names.size(); ++i) input += rows[r][i] + (i + 1 < names.size() ? "," : "\n");
        expected += std::to_string(++number) + alone[r] + '\n';
    }
    ASSERT_NE(expected.find("Error"), std::string::npos);
    for (const unsigned jobs : {1u, 3u})
        for (const std::size_t window : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            const batch_result r = run(input, jobs, {window, 1 << 20});
            EXPECT_EQ(r.status, batch_some_failed);
            const std::vector<std::string> got = lines(r.output), want = lines(expected);
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], want[i]) << jobs << " jobs, window " << window << ", line " << i;
        }
}

TEST(Batch, AFailingSinkOrSourceStopsTheBatch) {
    std::string message;
    const byte_source source = [](char* buffer, std::size_t size) {
        const std::string text = "security\nTreasury Bill\n";
        const std::size_t n = std::min(size, text.size());
        text.copy(buffer, n);
        return static_cast<std::ptrdiff_t>(n);   // the same text forever
    };
    EXPECT_EQ(run_batch_stream(source, [](const char*, std::size_t) { return false; }, 2,
                               message),
              batch_unreadable);
    EXPECT_EQ(message, "cannot write the output");

    int reads = 0;
    const byte_source broken = [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
        if (++reads > 3) return -1;
        return source(buffer, size);
    };
    std::string written;
    EXPECT_EQ(run_batch_stream(broken,
                               [&](const char* data, std::size_t size) {
                                   written.append(data, size);
                                   return true;
                               },
                               2, message),
              batch_unreadable);
    EXPECT_EQ(message, "cannot read the input");
    EXPECT_EQ(written.substr(0, 4), "row,");
}

}  // namespace
