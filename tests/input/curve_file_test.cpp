// Curve files: nodes by tenor or by date, and every way a file is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "input/curve_file.h"
#include "input/holiday_file.h"

namespace {

std::int32_t julian(const char* text) {
    std::int32_t day = 0;
    EXPECT_TRUE(holiday_date(text, day)) << text;
    return day;
}

TEST(CurveFile, Tenors) {
    struct tenor_case {
        const char* text;
        bool valid;
        double years;
    };
    const tenor_case cases[] = {
        {"1M", true, 1.0 / 12}, {"6M", true, 0.5},  {"18m", true, 1.5}, {"30Y", true, 30.0},
        {"2y", true, 2.0},      {"120M", true, 10}, {"0Y", false, 0},   {"Y", false, 0},
        {"1W", false, 0},       {"-1Y", false, 0},  {"1.5Y", false, 0}, {"1 Y", false, 0},
        {"", false, 0},         {"10000Y", false, 0},
    };
    for (const tenor_case& c : cases) {
        double years = -1.0;
        EXPECT_EQ(curve_tenor(c.text, years), c.valid) << c.text;
        if (c.valid) {
            EXPECT_DOUBLE_EQ(years, c.years) << c.text;
        }
    }
}

TEST(CurveFile, ReadsTenorsInAnyOrder) {
    curve_input curve;
    const char* text =
        "Tenor, Yield\r\n"
        "# the day's Treasury par curve\r\n"
        "10Y,4.21\r\n"
        "1m, 5.30\r\n"
        "\r\n"
        " 2Y , 4.61   # two years\r\n"
        "30Y,-0.5\n";
    ASSERT_EQ(parse_curve(text, "par.csv", 0, curve), "");
    ASSERT_EQ(curve.nodes.size(), 4u);
    const double tenors[] = {1.0 / 12, 2.0, 10.0, 30.0};
    const double yields[] = {0.053, 0.0461, 0.0421, -0.005};
    const char* labels[] = {"1M", "2Y", "10Y", "30Y"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(curve.nodes[i].tenor, tenors[i]);
        EXPECT_DOUBLE_EQ(curve.nodes[i].yield, yields[i]);
        EXPECT_EQ(curve.labels[i], labels[i]);
    }
}

TEST(CurveFile, ReadsDatesAsYearsOnActual365) {
    curve_input curve;
    const char* text = "date,yield\n2025-07-15,4.5\n01/15/2027,4.0\n";
    ASSERT_EQ(parse_curve(text, "dates.csv", julian("2025-01-15"), curve), "");
    ASSERT_EQ(curve.nodes.size(), 2u);
    EXPECT_DOUBLE_EQ(curve.nodes[0].tenor, 181.0 / 365);   // 15 January to 15 July 2025
    EXPECT_DOUBLE_EQ(curve.nodes[1].tenor, 730.0 / 365);   // two years, none of them leap
    EXPECT_EQ(curve.labels[1], "01/15/2027");
}

TEST(CurveFile, RefusesWhatIsNotACurve) {
    struct bad_case {
        const char* text;
        const char* message;
        bool settled = true;   // settlement on 15 January 2025, else none given
    };
    const bad_case cases[] = {
        {"", "curve file c.csv is empty: no header 'tenor,yield' or 'date,yield'"},
        {"# nothing\n\n", "curve file c.csv is empty: no header 'tenor,yield' or 'date,yield'"},
        {"2Y,4.5\n5Y,4.6\n",
         "curve file c.csv, line 1: '2Y,4.5' is not the header 'tenor,yield' or 'date,yield'"},
        {"tenor,yield,price\n", "curve file c.csv, line 1: 'tenor,yield,price' is not the header "
                                "'tenor,yield' or 'date,yield'"},
        {"tenor,yield\n2Y,4.5\n5Y\n",
         "curve file c.csv, line 3: '5Y' is not a tenor (such as 3M or 10Y) and a yield in "
         "percent"},
        {"tenor,yield\n2Y,4.5\n\n5W,4.6\n",
         "curve file c.csv, line 4: '5W,4.6' is not a tenor (such as 3M or 10Y) and a yield in "
         "percent"},
        {"tenor,yield\n2Y,4.5x\n",
         "curve file c.csv, line 2: '2Y,4.5x' is not a tenor (such as 3M or 10Y) and a yield in "
         "percent"},
        {"tenor,yield\n2Y,nan\n",
         "curve file c.csv, line 2: '2Y,nan' is not a tenor (such as 3M or 10Y) and a yield in "
         "percent"},
        {"tenor,yield\n2Y,4.5,1\n",
         "curve file c.csv, line 2: '2Y,4.5,1' is not a tenor (such as 3M or 10Y) and a yield in "
         "percent"},
        {"tenor,yield\n1Y,4.5\n2Y,4.6\n12M,4.4\n",
         "curve file c.csv, line 4: the tenor 12M is on the curve twice (line 2)"},
        {"tenor,yield\n1Y,4.5\n2Y,50.01\n",
         "curve file c.csv, line 3: the yield 50.01 is outside -5 % to 50 %"},
        {"tenor,yield\n1Y,-5.2\n2Y,4\n",
         "curve file c.csv, line 2: the yield -5.2 is outside -5 % to 50 %"},
        {"tenor,yield\n1Y,4.5\n", "curve file c.csv has 1 node; a curve needs at least two"},
        {"tenor,yield\n", "curve file c.csv has 0 nodes; a curve needs at least two"},
        {"date,yield\n2026-01-15,4.5\n2027-01-15,4.6\n",
         "curve file c.csv, line 1: a curve by date needs the settlement date", false},
        {"date,yield\n2026-01-15,4.5\n2Y,4.6\n",
         "curve file c.csv, line 3: '2Y,4.6' is not a date (MM/DD/YYYY or YYYY-MM-DD) and a yield "
         "in percent"},
        {"date,yield\n2025-01-15,4.5\n2027-01-15,4.6\n",
         "curve file c.csv, line 2: the date 2025-01-15 is not after the settlement date"},
        {"date,yield\n2026-01-15,4.5\n01/15/2026,4.6\n",
         "curve file c.csv, line 3: the date 01/15/2026 is on the curve twice (line 2)"},
    };
    for (const bad_case& c : cases) {
        curve_input curve;
        EXPECT_EQ(parse_curve(c.text, "c.csv", c.settled ? julian("2025-01-15") : 0, curve),
                  c.message)
            << c.text;
        EXPECT_TRUE(curve.nodes.empty()) << c.text;
    }
}

TEST(CurveFile, ReadsAFileAndNamesOneItCannotRead) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("calvorin_curve_file_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "par.csv").string();
    const std::string bad = (folder / "bad.csv").string();
    std::ofstream(good) << "tenor,yield\n3M,5.35\n10Y,4.21\n";
    std::ofstream(bad) << "tenor,yield\n3M,5.35\n10Y;4.21\n";
    curve_input curve;
    EXPECT_EQ(read_curve_file(good, 0, curve), "");
    EXPECT_EQ(curve.nodes.size(), 2u);
    EXPECT_EQ(read_curve_file(bad, 0, curve),
              "curve file " + bad +
                  ", line 3: '10Y;4.21' is not a tenor (such as 3M or 10Y) and a yield in percent");
    const std::string missing = (folder / "missing.csv").string();
    EXPECT_EQ(read_curve_file(missing, 0, curve),
              "curve file " + missing + " cannot be read: No such file or directory");
    EXPECT_EQ(read_curve_file(folder.string(), 0, curve),
              "curve file " + folder.string() + " cannot be read: Is a directory");
    EXPECT_TRUE(curve.nodes.empty());
    std::filesystem::remove_all(folder);
}

}  // namespace
