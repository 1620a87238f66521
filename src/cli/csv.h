// Comma-separated records: a streaming reader that takes any bytes, and the writer's texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Fills `buffer` with up to `size` bytes; returns how many (0 at the end), or -1 on a read
// error.
using byte_source = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

// Consecutive records in one buffer, so that a few thousand of them cost a handful of
// allocations: record r holds the fields field_end[record_first[r] ..], each ending at
// its offset into `text`.
struct csv_block {
    std::string text;
    std::vector<std::uint32_t> field_end;
    std::vector<std::uint32_t> record_first;

    void clear();
    std::size_t records() const { return record_first.size(); }
    std::size_t field_count(std::size_t record) const;
    std::string_view field(std::size_t record, std::size_t index) const;
    // Forgets the last record read.
    void drop_last();
};

// Reads records as RFC 4180 writes them, and never refuses input: a field may be quoted,
// a doubled quote inside quotes is one quote, quoted fields may hold commas and line ends.
// Beyond the standard, so that any bytes read as some records:
//   - a line ends at CRLF, LF or a lone CR; the last line needs no line end;
//   - an empty line is no record;
//   - a quote inside an unquoted field, and anything after a closing quote up to the next
//     comma or line end, is kept as it stands;
//   - an unterminated quote runs to the end of the input;
//   - a field keeps its first `field_limit` bytes, the rest is read and dropped.
class csv_reader {
public:
    csv_reader(byte_source source, std::size_t field_limit);

    // Appends the next record to `block`; false at the end of the input or on a read error.
    bool read_record(csv_block& block);
    bool failed() const { return failed_; }
    std::uint64_t bytes_read() const { return consumed_ + pos_; }

private:
    int peek();
    int get();
    bool refill();

    byte_source source_;
    std::size_t field_limit_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t consumed_ = 0;
    bool at_end_ = false, failed_ = false;
};

// Appends a field, quoted when it holds a comma, a quote or a line end.
void append_csv_field(std::string& out, std::string_view field);
// Appends the shortest text that reads back to the same double; nothing for an infinity
// or a NaN.
void append_csv_number(std::string& out, double value);
