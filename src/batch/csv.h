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
// its offset into `text`. A record read from a file also has the file lines it spans.
struct csv_block {
    std::string text;
    std::vector<std::uint32_t> field_end;
    std::vector<std::uint32_t> record_first;
    std::vector<std::uint64_t> record_line;    // the file line a record starts on, from 1
    std::vector<std::uint32_t> record_lines;   // how many lines it spans (quoted line ends)

    void clear();
    std::size_t records() const { return record_first.size(); }
    std::size_t field_count(std::size_t record) const;
    std::string_view field(std::size_t record, std::size_t index) const;
    // The first and the last file line of a record; 0 for a record not read from a file.
    std::uint64_t first_line(std::size_t record) const;
    std::uint64_t last_line(std::size_t record) const;
    // Forgets the last record read.
    void drop_last();
};

// What read_record found.
enum class csv_read {
    record,            // a record, appended to the block
    end,               // the end of the input: no record
    failed,            // a read error
    too_many_fields,   // a record with more fields than allowed: see read_record
    open_quote,        // a quoted field with no plausible end: see read_record
};

// Reads records as RFC 4180 writes them: a field may be quoted, a doubled quote inside
// quotes is one quote, quoted fields may hold commas and line ends. Beyond the standard:
//   - a UTF-8 byte-order mark at the start of the input is skipped;
//   - a line ends at CRLF, LF or a lone CR; the last line needs no line end;
//   - an empty line is no record;
//   - a quote inside an unquoted field, and anything after a closing quote up to the next
//     comma or line end, is kept as it stands;
//   - a field keeps its first `field_limit` bytes, the rest is read and dropped.
// A file is broken, and reading stops, where a quoted field runs to the end of the input,
// or runs past a line end to more than `field_limit` bytes (more than any field holds: a
// stray quote that would swallow the rows after it).
class csv_reader {
public:
    csv_reader(byte_source source, std::size_t field_limit);

    // Reads the next record into `block`. A record with more than `max_fields` fields keeps
    // its first max_fields + 1 in the block, and the rest is read (in constant memory) to
    // count them: too_many_fields, field_count() the count. An open quote leaves no record
    // in the block: open_quote_field() is the field (from 0) where it opened.
    csv_read read_record(csv_block& block, std::size_t max_fields);
    bool failed() const { return failed_; }
    std::uint64_t bytes_read() const { return consumed_ + pos_; }
    // The file line the reader is on, from 1: where the record read last ended, or where
    // an open quote stopped it.
    std::uint64_t line() const { return line_; }
    std::size_t field_count() const { return fields_; }
    std::size_t open_quote_field() const { return open_field_; }

private:
    int peek();
    int get();
    bool refill();
    void skip_byte_order_mark();
    // Appends what of `length` bytes still fits the field's `field_limit`.
    void keep(csv_block& block, std::size_t& kept, const char* data, std::size_t length);
    // Reads a quoted field after its opening quote; false when it has no plausible end.
    bool read_quoted(csv_block& block, std::size_t& kept, bool store);
    // Counts the line ends among `length` bytes inside a quoted field (CRLF, LF or CR).
    void count_lines(const char* data, std::size_t length);

    byte_source source_;
    std::size_t field_limit_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t consumed_ = 0;
    std::size_t fields_ = 0, open_field_ = 0;
    std::uint64_t line_ = 1;
    bool after_cr_ = false;   // the last byte counted was a CR (a LF after it ends no line)
    bool at_end_ = false, failed_ = false, started_ = false;
};

// Appends a field, quoted when it holds a comma, a quote or a line end.
void append_csv_field(std::string& out, std::string_view field);
// Appends the shortest text that reads back to the same double; nothing for an infinity
// or a NaN.
void append_csv_number(std::string& out, double value);
