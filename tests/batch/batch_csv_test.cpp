// The CSV reader on well-formed and hostile bytes, and the writer's quoting and numbers.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "batch/csv.h"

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

// Every record up to the end of the input or where the reader stops (`stop` says which).
records read_all(const std::string& text, std::size_t piece, std::size_t limit = 1 << 20,
                 csv_read* stop = nullptr) {
    csv_reader reader(pieces(text, piece), limit);
    csv_block block;
    csv_read read;
    while ((read = reader.read_record(block, 1000)) == csv_read::record) {
    }
    if (stop) *stop = read;
    else EXPECT_EQ(read, csv_read::end) << text.substr(0, 100);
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
        {"byte-order mark before a quoted field", "\xEF\xBB\xBF\"a\",b\n", {{"a", "b"}}},
        {"byte-order mark before an empty line", "\xEF\xBB\xBF\na\n", {{"a"}}},
        {"the start of a mark is text", "\xEF\xBBx\n", {{"\xEF\xBBx"}}},
        {"a mark after the start is text", "a\n\xEF\xBB\xBF\n", {{"a"}, {"\xEF\xBB\xBF"}}},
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

TEST(CsvReader, EachRecordKnowsTheFileLinesItSpans) {
    using spans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;   // first, last
    const std::vector<std::pair<std::string, spans>> cases = {
        {"a\nb\nc", {{1, 1}, {2, 2}, {3, 3}}},
        {"a\r\n\r\nb\r\rc\r\n", {{1, 1}, {3, 3}, {5, 5}}},
        {"a\n\"x\ny\r\nz\rw\",q\nb\n", {{1, 1}, {2, 5}, {6, 6}}},
        {"\"\r\n\",\"\n\n\"\n\"a\"b\n", {{1, 4}, {5, 5}}},
        {"\"x\"\"\n\"\n", {{1, 2}}},
    };
    for (const auto& [text, expected] : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
            csv_reader reader(pieces(text, piece), 100);
            csv_block block;
            while (reader.read_record(block, 10) == csv_read::record) {
            }
            spans got;
            for (std::size_t r = 0; r < block.records(); ++r)
                got.emplace_back(block.first_line(r), block.last_line(r));
            EXPECT_EQ(got, expected) << text << ", read " << piece << " bytes at a time";
        }
    }
}

TEST(CsvReader, AQuoteWithNoPlausibleEndStopsTheReading) {
    struct stop_case {
        const char* label;
        std::string text;
        records before;    // the records read before it
        std::size_t field; // where the quote opened
    };
    const std::string row = "a,b,c\n";
    std::string many_rows;
    for (int i = 0; i < 40; ++i) many_rows += row;
    const std::vector<stop_case> cases = {
        {"to the end of the input", "x,y\n1,\"2,3", {{"x", "y"}}, 1},
        {"to the end, across lines", "x\n\"1\n2\n3\n", {{"x"}}, 0},
        {"across more lines than a field holds", row + "a,\"b,c\n" + many_rows + "\"\n",
         {{"a", "b", "c"}}, 1},
        {"at the end of the input, with no line end", "a,\"", {}, 1},
    };
    for (const stop_case& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 16}) {
            csv_reader reader(pieces(c.text, piece), 100);
            csv_block block;
            csv_read read;
            while ((read = reader.read_record(block, 100)) == csv_read::record) {
            }
            EXPECT_EQ(read, csv_read::open_quote) << c.label;
            EXPECT_EQ(reader.open_quote_field(), c.field) << c.label;
            records got;
            for (std::size_t r = 0; r < block.records(); ++r) {
                got.emplace_back();
                for (std::size_t i = 0; i < block.field_count(r); ++i)
                    got.back().emplace_back(block.field(r, i));
            }
            EXPECT_EQ(got, c.before) << c.label;
        }
    }
    // Line ends inside quotes that stay within a field's length are text, as RFC 4180 has it.
    EXPECT_EQ(read_all(std::string("\"") + std::string(90, 'x') + "\n\ny\",z\n", 3, 100),
              (records{{std::string(90, 'x') + "\n\ny", "z"}}));
}

TEST(CsvReader, CountsTheFieldsOfAnOverlongRecordInBoundedMemory) {
    // Ten million fields: the block keeps the first three, the rest are counted.
    std::string text = "h\n" + std::string(10'000'000, ',') + "\nnext\n";
    csv_reader reader(pieces(text, 1 << 16), 100);
    csv_block block;
    ASSERT_EQ(reader.read_record(block, 2), csv_read::record);
    ASSERT_EQ(reader.read_record(block, 2), csv_read::too_many_fields);
    EXPECT_EQ(reader.field_count(), 10'000'001u);
    EXPECT_EQ(block.field_count(1), 3u);
    EXPECT_LT(block.field_end.capacity(), 100u);
    block.drop_last();
    ASSERT_EQ(reader.read_record(block, 2), csv_read::record);
    EXPECT_EQ(block.field(1, 0), "next");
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
    EXPECT_EQ(reader.read_record(block, 10), csv_read::record);   // "a", cut short by the error
    EXPECT_EQ(reader.read_record(block, 10), csv_read::failed);
    EXPECT_TRUE(reader.failed());
}

TEST(CsvBlock, DropLastForgetsOnlyTheLastRecord) {
    csv_reader reader(pieces("a,b\nc,d,e\n", 100), 100);
    csv_block block;
    ASSERT_EQ(reader.read_record(block, 10), csv_read::record);
    ASSERT_EQ(reader.read_record(block, 10), csv_read::record);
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
