// Comma-separated records: the streaming reader, and the writer's quoting and number texts.
#include "cli/csv.h"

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

bool csv_reader::read_record(csv_block& block) {
    // Empty lines are no record.
    for (;;) {
        const int c = peek();
        if (c == end_of_input) return false;
        if (c != '\n' && c != '\r') break;
        ++pos_;
    }
    block.record_first.push_back(static_cast<std::uint32_t>(block.field_end.size()));
    for (;;) {
        std::size_t kept = 0;
        auto keep = [&](const char* data, std::size_t length) {
            const std::size_t room = field_limit_ - kept;
            block.text.append(data, length < room ? length : room);
            kept += length < room ? length : room;
        };
        if (peek() == '"') {
            ++pos_;
            for (;;) {
                if (pos_ == end_ && !refill()) break;   // unterminated: runs to the end
                const char* from = buffer_.data() + pos_;
                const void* quote = std::memchr(from, '"', end_ - pos_);
                const std::size_t length =
                    quote ? static_cast<const char*>(quote) - from : end_ - pos_;
                keep(from, length);
                pos_ += length;
                if (!quote) continue;
                ++pos_;
                if (peek() != '"') break;   // the closing quote
                ++pos_;
                keep("\"", 1);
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
            keep(buffer_.data() + start, pos_ - start);
            if (pos_ < end_) break;
        }
        block.field_end.push_back(static_cast<std::uint32_t>(block.text.size()));
        const int c = get();
        if (c == ',') continue;
        if (c == '\r' && peek() == '\n') ++pos_;
        return true;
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
