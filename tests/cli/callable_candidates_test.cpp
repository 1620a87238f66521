// Each candidate of a callable bond (a call after settlement, or the maturity) priced by
// calvorin-cli as a bullet maturing on the candidate's date at its call price, against the
// references beside tests/calculation: callable bonds worked out by hand, and QuantLib's
// FixedRateBond to each call date of random bonds. The lowest price (from a yield) or
// yield (from a price) of the bullets must name the reference's worst candidate.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/cli_runner.h"

namespace {

nlohmann::json read_reference(const char* name) {
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "calculation" / name;
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    return in ? nlohmann::json::parse(in) : nlohmann::json::object({{"cases", nlohmann::json::array()}});
}

// The command line of one candidate: the case's inputs with the candidate's bullet fields.
std::vector<std::string> bullet_args(const nlohmann::json& c, const nlohmann::json& candidate) {
    nlohmann::json fields = c["inputs"];
    for (const auto& [name, value] : candidate["bullet"].items()) fields[name] = value;
    std::vector<std::string> args = {c["security"].get<std::string>()};
    for (const auto& [name, value] : fields.items()) {
        std::string option = "--" + name;
        for (char& ch : option)
            if (ch == '_') ch = '-';
        args.push_back(option);
        args.push_back(value.get<std::string>());
    }
    args.push_back("--json");
    return args;
}

std::string joined(const std::vector<std::string>& args) {
    std::string text = "calvorin-cli";
    for (const auto& a : args) text += " '" + a + "'";
    return text;
}

void check_reference(const char* name, std::size_t at_least) {
    const nlohmann::json reference = read_reference(name);
    ASSERT_GE(reference["cases"].size(), at_least);
    for (const auto& c : reference["cases"]) {
        const bool from_yield = c["inputs"].contains("yield");
        std::string worst_date;
        double worst = INFINITY;
        for (const auto& candidate : c["candidates"]) {
            const auto args = bullet_args(c, candidate);
            SCOPED_TRACE(c["name"].get<std::string>() + ", " + candidate["date"].get<std::string>() +
                         ": " + joined(args));
            const cli_result run = run_cli(args);
            ASSERT_EQ(run.status, 0) << run.err;
            const auto got = nlohmann::json::parse(run.out);
            double figure;
            if (from_yield) {
                figure = got["dollar_price"].get<double>();
                EXPECT_NEAR(figure, candidate["dollar_price"].get<double>(), 1e-9);
                if (candidate.contains("P")) {
                    EXPECT_EQ(got["P"].get<double>(), candidate["P"].get<double>());
                }
            } else {
                figure = got["Y"].get<double>();
                EXPECT_NEAR(figure, candidate["Y"].get<double>(), 1e-10);
            }
            EXPECT_NEAR(got["accrued_interest"].get<double>(), candidate["accrued_interest"].get<double>(), 1e-12);
            if (candidate.contains("formula")) {
                EXPECT_EQ(got["formula"], candidate["formula"]);
            }
            if (figure < worst) {
                worst = figure;
                worst_date = candidate["date"].get<std::string>();
            }
        }
        EXPECT_EQ(worst_date, c["worst"]["date"].get<std::string>()) << c["name"];
    }
}

TEST(CallableCandidates, HandWorkedCasesAsBullets) {
    check_reference("callable_cases.json", 9);
}

TEST(CallableCandidates, QuantLibFixedRateBondToEachCallDate) {
    check_reference("callable_quantlib_reference.json", 80);
}

}  // namespace
