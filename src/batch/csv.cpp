// Comma-separated records: the streaming reader, and the writer's quoting and number texts.
#include "batch/csv.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t read_size = 1 << 16;
constexpr int end_of_input = -1;

}  // namespace

void csv_block::clear() {
    text.clear();
    field_end.clear();
    record_first.clear();
    record_line.clear();
    record_lines.clear();
}

std::uint64_t csv_block::first_line(std::size_t record) const {
    return record < record_line.size() ? record_line[record] : 0;
}

std::uint64_t csv_block::last_line(std::size_t record) const {
    return record < record_line.size() ? record_line[record] + record_lines[record] - 1 : 0;
}

std::size_t csv_block::field_count(std::size_t record) const {
    const std::size_t last = record + 1 < record_first.size() ? record_first[record + 1]
                                                              : field_end.size();
    return last - record_first[record];
}

std::string_view csv_block::field(std::size_t record, std::size_t index) const {
    const std::size_t k = record_first[record] + index;
    const std::size_t begin = k == 0 ? 0 : field_end[k - 1];
    return std::string_view(text).substr(begin, field_end[k] - begin);
}

void csv_block::drop_last() {
    if (record_first.empty()) return;
    const std::size_t first = record_first.back();
    record_first.pop_back();
    if (record_line.size() > record_first.size()) {
        record_line.pop_back();
        record_lines.pop_back();
    }
    field_end.resize(first);
    text.resize(first == 0 ? 0 : field_end[first - 1]);
}

csv_reader::csv_reader(byte_source source, std::size_t field_limit)
    : source_(std::move(source)), field_limit_(field_limit), buffer_(read_size) {}

bool csv_reader::refill() {
    if (at_end_) return false;
    consumed_ += end_;
    pos_ = end_ = 0;
    const std::ptrdiff_t got = source_(buffer_.data(), buffer_.size());
    if (got <= 0) {
        at_end_ = true;
        failed_ = got < 0;
        return false;
    }
    end_ = static_cast<std::size_t>(got);
    return true;
}

int csv_reader::peek() {
    if (pos_ == end_ && !refill()) return end_of_input;
    return static_cast<unsigned char>(buffer_[pos_]);
}

int csv_reader::get() {
    const int c = peek();
    if (c != end_of_input) ++pos_;
    return c;
}

void csv_reader::skip_byte_order_mark() {
    started_ = true;
    if (pos_ == end_ && !refill()) return;
    // The mark may come in pieces: read on until three bytes are buffered.
    while (end_ - pos_ < 3 && end_ < buffer_.size()) {
        const std::ptrdiff_t got = source_(buffer_.data() + end_, buffer_.size() - end_);
        if (got <= 0) {
            at_end_ = true;
            failed_ = got < 0;
            break;
        }
        end_ += static_cast<std::size_t>(got);
    }
    if (end_ - pos_ >= 3 && std::memcmp(buffer_.data() + pos_, "\xEF\xBB\xBF", 3) == 0) pos_ += 3;
}

void csv_reader::keep(csv_block& block, std::size_t& kept, const char* data, std::size_t length) {
    const std::size_t room = field_limit_ - kept;
    const std::size_t n = length < room ? length : room;
    block.text.append(data, n);
    kept += n;
}

void csv_reader::count_lines(const char* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        const char c = data[i];
        if (c == '\r' || (c == '\n' && !after_cr_)) ++line_;
        after_cr_ = c == '\r';
    }
}

bool csv_reader::read_quoted(csv_block& block, std::size_t& kept, bool store) {
    std::size_t length = 0;   // of the field's text so far, dropped bytes included
    bool past_line_end = false;
    for (;;) {
        if (pos_ == end_ && !refill()) return false;
        const char* from = buffer_.data() + pos_;
        const void* quote = std::memchr(from, '"', end_ - pos_);
        const std::size_t run = quote ? static_cast<const char*>(quote) - from : end_ - pos_;
        const bool line_end = std::memchr(from, '\n', run) || std::memchr(from, '\r', run);
        if (line_end) count_lines(from, run);
        else if (run != 0) after_cr_ = false;
        past_line_end = past_line_end || line_end;
        length += run;
        if (past_line_end && length > field_limit_) return false;
        if (store) keep(block, kept, from, run);
        pos_ += run;
        if (!quote) continue;
        after_cr_ = false;
        ++pos_;
        if (peek() != '"') return true;   // the closing quote
        ++pos_;
        ++length;
        if (store) keep(block, kept, "\"", 1);
    }
}

csv_read csv_reader::read_record(csv_block& block, std::size_t max_fields) {
    if (!started_) skip_byte_order_mark();
    // Empty lines are no record.
    for (;;) {
        const int c = peek();
        if (c == end_of_input) return failed_ ? csv_read::failed : csv_read::end;
        if (c != '\n' && c != '\r') break;
        ++pos_;
        if (c == '\r' && peek() == '\n') ++pos_;
        ++line_;
    }
    const std::uint64_t first_line = line_;
    const std::size_t first_field = block.field_end.size();
    const std::size_t first_byte = block.text.size();
    block.record_first.push_back(static_cast<std::uint32_t>(first_field));
    fields_ = 0;
    for (;;) {
        // Past the allowed fields and one more, fields are only counted.
        const bool store = fields_ <= max_fields;
        std::size_t kept = 0;
        if (peek() == '"') {
            ++pos_;
            if (!read_quoted(block, kept, store)) {
                block.record_first.pop_back();
                block.field_end.resize(first_field);
                block.text.resize(first_byte);
                open_field_ = fields_;
                return failed_ ? csv_read::failed : csv_read::open_quote;
            }
        }
        // The unquoted field, or what follows a closing quote.
        for (;;) {
            if (pos_ == end_ && !refill()) break;
            const std::size_t start = pos_;
            while (pos_ < end_) {
                const char c = buffer_[pos_];
                if (c == ',' || c == '\n' || c == '\r') break;
                ++pos_;
            }
            if (store) keep(block, kept, buffer_.data() + start, pos_ - start);
            if (pos_ < end_) break;
        }
        if (store) block.field_end.push_back(static_cast<std::uint32_t>(block.text.size()));
        ++fields_;
        const std::uint64_t last_line = line_;
        const int c = get();
        if (c == ',') continue;
        if (c == '\r' && peek() == '\n') ++pos_;
        if (c != end_of_input) ++line_;
        block.record_line.resize(block.record_first.size() - 1);
        block.record_lines.resize(block.record_first.size() - 1);
        block.record_line.push_back(first_line);
        block.record_lines.push_back(static_cast<std::uint32_t>(last_line - first_line + 1));
        return fields_ > max_fields ? csv_read::too_many_fields : csv_read::record;
    }
}

void append_csv_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (const char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void append_csv_number(std::string& out, double value) {
    if (!std::isfinite(value)) return;
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}
