// The CSV reader on well-formed and hostile bytes, and the writer's quoting and numbers.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cli/csv.h"

namespace {

using records = std::vector<std::vector<std::string>>;

// A source handing out `text` at most `piece` bytes at a time.
byte_source pieces(const std::string& text, std::size_t piece) {
    auto at = std::make_shared<std::size_t>(0);
    return [text, piece, at](char* buffer, std::size_t size) -> std::ptrdiff_t {
        const std::size_t n = std::min({size, piece, text.size() - *at});
        text.copy(buffer, n, *at);
        *at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
}

records read_all(const std::string& text, std::size_t piece, std::size_t limit = 1 << 20) {
    csv_reader reader(pieces(text, piece), limit);
    csv_block block;
    while (reader.read_record(block)) {
    }
    EXPECT_FALSE(reader.failed());
    records out;
    for (std::size_t r = 0; r < block.records(); ++r) {
        out.emplace_back();
        for (std::size_t i = 0; i < block.field_count(r); ++i)
            out.back().emplace_back(block.field(r, i));
    }
    return out;
}

struct reader_case {
    const char* label;
    std::string text;
    records expected;
};

const std::vector<reader_case>& reader_cases() {
    using namespace std::string_literals;
    static const std::vector<reader_case> cases = {
        {"empty input", "", {}},
        {"only line ends", "\n\r\n\r\n\n", {}},
        {"LF", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"CRLF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"lone CR", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"no final line end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"empty lines between records", "\n\na\n\n\nb\n\n", {{"a"}, {"b"}}},
        {"empty fields", "a,,\n,\n", {{"a", "", ""}, {"", ""}}},
        {"quoted comma", "\"x,y\",z\n", {{"x,y", "z"}}},
        {"doubled quote", "\"he said \"\"hi\"\"\"\n", {{"he said \"hi\""}}},
        {"quoted line ends", "\"one\ntwo\r\nthree\",x\r\n", {{"one\ntwo\r\nthree", "x"}}},
        {"quoted empty field", "\"\",\"\"\n", {{"", ""}}},
        {"quote inside an unquoted field", "ab\"c,d\n", {{"ab\"c", "d"}}},
        {"text after a closing quote", "\"ab\"cd,e\n", {{"abcd", "e"}}},
        {"unterminated quote runs to the end", "\"abc,\ndef", {{"abc,\ndef"}}},
        {"bytes of every value", "\0\x01\xff,\x7f\x80\n"s, {{"\0\x01\xff"s, "\x7f\x80"}}},
    };
    return cases;
}

TEST(CsvReader, ReadsEachCaseWholeAndInPieces) {
    for (const reader_case& c : reader_cases()) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7},
                                        std::size_t{1} << 20}) {
            EXPECT_EQ(read_all(c.text, piece), c.expected)
                << c.label << ", read " << piece << " bytes at a time";
        }
    }
}

TEST(CsvReader, KeepsTheFirstBytesOfAnOverlongFieldAndReadsOn) {
    const std::string megabyte(1 << 20, 'x');
    for (const std::string& field : {megabyte, "\"" + megabyte + "\""}) {
        const records got = read_all("a," + field + ",b\nnext\n", 4096, 100);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], (std::vector<std::string>{"a", std::string(100, 'x'), "b"}));
        EXPECT_EQ(got[1], std::vector<std::string>{"next"});
    }
}

TEST(CsvReader, ReportsAReadError) {
    int calls = 0;
    csv_reader reader(
        [&](char* buffer, std::size_t) -> std::ptrdiff_t {
            if (calls++ > 0) return -1;
            buffer[0] = 'a';
            return 1;
        },
        100);
    csv_block block;
    EXPECT_TRUE(reader.read_record(block));   // "a", cut short by the error
    EXPECT_FALSE(reader.read_record(block));
    EXPECT_TRUE(reader.failed());
}

TEST(CsvBlock, DropLastForgetsOnlyTheLastRecord) {
    csv_reader reader(pieces("a,b\nc,d,e\n", 100), 100);
    csv_block block;
    ASSERT_TRUE(reader.read_record(block));
    ASSERT_TRUE(reader.read_record(block));
    block.drop_last();
    ASSERT_EQ(block.records(), 1u);
    EXPECT_EQ(block.field_count(0), 2u);
    EXPECT_EQ(block.field(0, 1), "b");
    EXPECT_EQ(block.text, "ab");
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain text", "plain text"},
        {"a,b", "\"a,b\""},
        {"say \"x\"", "\"say \"\"x\"\"\""},
        {"one\ntwo", "\"one\ntwo\""},
        {"cr\r", "\"cr\r\""},
    };
    for (const auto& [field, expected] : cases) {
        std::string out;
        append_csv_field(out, field);
        EXPECT_EQ(out, expected) << field;
        if (!field.empty()) {   // an empty line would be no record
            EXPECT_EQ(read_all(out + "\n", 3), (records{{field}})) << "read back: " << out;
        }
    }
}

TEST(CsvWriter, NumbersReadBackToTheSameDouble) {
    const double values[] = {0.0,      -0.0,    1.0,     100.0,    0.1,   1.0 / 3.0,
                             116.0926448360455, 5e-324, 1e-300, 1.7976931348623157e308,
                             -2.5e-7,  0.07704340000000617};
    for (const double value : values) {
        std::string out;
        append_csv_number(out, value);
        double back = std::nan("");
        std::from_chars(out.data(), out.data() + out.size(), back);
        EXPECT_EQ(back, value) << out;
        EXPECT_EQ(std::signbit(back), std::signbit(value)) << out;
    }
    std::string shortest;
    append_csv_number(shortest, 0.1);
    EXPECT_EQ(shortest, "0.1");
    for (const double value : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        std::string out;
        append_csv_number(out, value);
        EXPECT_EQ(out, "") << value;
    }
}

}  // namespace
