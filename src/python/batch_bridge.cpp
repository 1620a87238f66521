// Rows of field texts through the batch engine, and its result columns read back.
#include "python/batch_bridge.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "cli/batch.h"
#include "cli/csv.h"

namespace {

// The longest cell read back: far beyond any message the batch writes.
constexpr std::size_t result_field_limit = 1 << 20;

// Reads the batch's output as it is written: whole records are parsed as soon as they are
// complete (a line end outside quotes ends one), the rest waits for the next bytes.
class result_reader {
public:
    result_reader(const std::vector<std::string>& text_columns, result_table& table)
        : text_columns_(text_columns), table_(table) {}

    void feed(const char* data, std::size_t size) {
        pending_.append(data, size);
        std::size_t complete = 0;
        for (std::size_t i = scanned_; i < pending_.size(); ++i) {
            const char c = pending_[i];
            if (c == '"') in_quotes_ = !in_quotes_;
            else if (c == '\n' && !in_quotes_) complete = i + 1;
        }
        scanned_ = pending_.size();
        if (complete == 0) return;
        parse(std::string_view(pending_).substr(0, complete));
        pending_.erase(0, complete);
        scanned_ -= complete;
    }
    // Bytes left over that no line end closed.
    bool clean() const { return pending_.empty(); }

private:
    void parse(std::string_view bytes) {
        std::size_t offset = 0;
        csv_reader reader(
            [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
                const std::size_t n = std::min(size, bytes.size() - offset);
                std::memcpy(buffer, bytes.data() + offset, n);
                offset += n;
                return static_cast<std::ptrdiff_t>(n);
            },
            result_field_limit);
        block_.clear();
        while (reader.read_record(block_)) {
        }
        for (std::size_t r = 0; r < block_.records(); ++r) {
            if (!header_read_) {
                header(r);
            } else {
                row(r);
            }
        }
    }

    void header(std::size_t r) {
        header_read_ = true;
        for (std::size_t i = 0; i < block_.field_count(r); ++i) {
            result_column column;
            column.name = block_.field(r, i);
            column.text = std::find(text_columns_.begin(), text_columns_.end(), column.name) !=
                          text_columns_.end();
            table_.columns.push_back(std::move(column));
            seen_.emplace_back();
        }
    }

    void row(std::size_t r) {
        const auto row_number = static_cast<std::uint32_t>(table_.rows++);
        const std::size_t count = block_.field_count(r);
        for (std::size_t i = 0; i < table_.columns.size(); ++i) {
            result_column& column = table_.columns[i];
            const std::string_view cell = i < count ? block_.field(r, i) : std::string_view();
            if (column.text) {
                std::uint32_t index = 0;
                if (!cell.empty()) {
                    auto [it, added] = seen_[i].try_emplace(std::string(cell), 0);
                    if (added) {
                        column.texts.emplace_back(cell);
                        it->second = static_cast<std::uint32_t>(column.texts.size());
                    }
                    index = it->second;
                }
                column.text_index.push_back(index);
                continue;
            }
            double value = std::numeric_limits<double>::quiet_NaN();
            if (!cell.empty()) {
                const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
                if (error != std::errc() || end != cell.data() + cell.size()) {
                    value = std::numeric_limits<double>::quiet_NaN();
                    column.others.emplace_back(row_number, std::string(cell));
                }
            }
            column.numbers.push_back(value);
        }
    }

    const std::vector<std::string>& text_columns_;
    result_table& table_;
    std::vector<std::unordered_map<std::string, std::uint32_t>> seen_;
    csv_block block_;
    std::string pending_;
    std::size_t scanned_ = 0;
    bool in_quotes_ = false;
    bool header_read_ = false;
};

}  // namespace

int run_batch_rows(const std::string& csv, unsigned jobs,
                   const std::vector<std::string>& text_columns, result_table& table,
                   std::string& message) {
    table = {};
    std::size_t offset = 0;
    const byte_source source = [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
        const std::size_t n = std::min(size, csv.size() - offset);
        std::memcpy(buffer, csv.data() + offset, n);
        offset += n;
        return static_cast<std::ptrdiff_t>(n);
    };
    result_reader reader(text_columns, table);
    const byte_sink sink = [&](const char* data, std::size_t size) {
        reader.feed(data, size);
        return true;
    };
    const int status = run_batch_stream(source, sink, std::max(jobs, 1u), message);
    if (status != batch_unreadable && !reader.clean()) {
        message = "the batch's output ended inside a line";
        return batch_unreadable;
    }
    return status;
}
