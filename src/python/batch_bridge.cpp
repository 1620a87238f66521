// Rows of field texts through the batch engine, and its result columns read back.
#include "python/batch_bridge.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "batch/batch.h"
#include "batch/csv.h"

namespace {

// The longest cell read back: far beyond any message the batch writes.
constexpr std::size_t result_field_limit = 1 << 20;

// A piece's batch reads and writes in short windows, so that its calculating thread waits
// little for the first window to be read and the last to be read back.
const batch_window piece_window{1024, 1 << 18};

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
        // The batch's own output: no cell runs past its line, no row is wider than the header.
        while (reader.read_record(block_, std::numeric_limits<std::uint32_t>::max()) ==
               csv_read::record) {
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
            last_text_.push_back(0);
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
                    // A column repeats a few texts (the security's name): the last one
                    // first, then those seen, then a new one.
                    std::uint32_t& last = last_text_[i];
                    if (last != 0 && column.texts[last - 1] == cell) {
                        index = last;
                    } else {
                        auto it = seen_[i].find(std::string(cell));
                        if (it == seen_[i].end()) {
                            column.texts.emplace_back(cell);
                            it = seen_[i].emplace(column.texts.back(),
                                                  static_cast<std::uint32_t>(column.texts.size()))
                                     .first;
                        }
                        index = last = it->second;
                    }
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
    std::vector<std::uint32_t> last_text_;
    csv_block block_;
    std::string pending_;
    std::size_t scanned_ = 0;
    bool in_quotes_ = false;
    bool header_read_ = false;
};

// Appends `from` to `to`: the rows after those already there, texts re-indexed, row
// numbers (the batch's `row`, from 1 in each piece) continued.
void append_rows(result_table& to, const result_table& from) {
    if (to.columns.empty()) {
        for (const result_column& c : from.columns) {
            result_column column;
            column.name = c.name;
            column.text = c.text;
            to.columns.push_back(std::move(column));
        }
    }
    const auto offset = static_cast<std::uint32_t>(to.rows);
    for (std::size_t i = 0; i < from.columns.size() && i < to.columns.size(); ++i) {
        const result_column& f = from.columns[i];
        result_column& t = to.columns[i];
        if (t.text) {
            std::vector<std::uint32_t> index(f.texts.size() + 1, 0);
            for (std::size_t k = 0; k < f.texts.size(); ++k) {
                auto it = std::find(t.texts.begin(), t.texts.end(), f.texts[k]);
                if (it == t.texts.end()) it = t.texts.insert(t.texts.end(), f.texts[k]);
                index[k + 1] = static_cast<std::uint32_t>(it - t.texts.begin()) + 1;
            }
            for (const std::uint32_t k : f.text_index) t.text_index.push_back(index[k]);
        } else {
            const double shift = t.name == "row" ? static_cast<double>(offset) : 0.0;
            for (const double value : f.numbers) t.numbers.push_back(value + shift);
            for (const auto& [row, text] : f.others) t.others.emplace_back(row + offset, text);
        }
    }
    to.rows += from.rows;
}

// A piece as a batch file: the header, then its rows' lines, written a few rows at a time
// as the batch's reading thread asks for them.
class piece_source {
public:
    piece_source(const std::string& header, const row_writer& write_row, std::size_t first,
                 std::size_t rows)
        : pending_(header), write_row_(write_row), next_row_(first), end_row_(first + rows) {}

    std::ptrdiff_t read(char* buffer, std::size_t size) {
        std::size_t n = 0;
        while (n < size) {
            if (sent_ == pending_.size()) {
                if (next_row_ == end_row_) break;
                pending_.clear();
                sent_ = 0;
                for (const std::size_t last = std::min(end_row_, next_row_ + 64); next_row_ < last;
                     ++next_row_)
                    write_row_(pending_, next_row_);
            }
            const std::size_t take = std::min(size - n, pending_.size() - sent_);
            std::memcpy(buffer + n, pending_.data() + sent_, take);
            n += take;
            sent_ += take;
        }
        return static_cast<std::ptrdiff_t>(n);
    }

private:
    std::string pending_;
    const row_writer& write_row_;
    std::size_t sent_ = 0, next_row_, end_row_;
};

}  // namespace

struct batch_runner::piece {
    std::size_t first = 0, rows = 0;
    bool done = false;
    int status = batch_all_calculated;
    std::string message;
    result_table table;
    batch_warnings warnings;   // its first warned row counted within the piece
};

struct batch_runner::shared {
    std::string header;
    row_writer write_row;
    std::vector<std::string> text_columns;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<piece> pieces;   // a deque: adding keeps the others where they are
    std::size_t next = 0;
    std::vector<piece*> again;  // pieces whose batch could not start its thread
    unsigned working = 0;       // threads still taking pieces
    bool closed = false;
    std::vector<std::thread> threads;
    std::shared_ptr<const curve_source> curve;
};

batch_runner::batch_runner(std::string header, row_writer rows,
                           std::vector<std::string> text_columns, unsigned jobs,
                           std::shared_ptr<const curve_source> curve)
    : shared_(std::make_unique<shared>()) {
    shared_->curve = std::move(curve);
    shared_->header = std::move(header);
    shared_->write_row = std::move(rows);
    shared_->text_columns = std::move(text_columns);
    // As many threads as can be started, at least one.
    for (unsigned i = 0; i < std::max(jobs, 1u); ++i) {
        try {
            {
                std::lock_guard lock(shared_->mutex);
                ++shared_->working;
            }
            shared_->threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            std::lock_guard lock(shared_->mutex);
            --shared_->working;
            if (shared_->threads.empty()) throw;
            break;
        }
    }
}

batch_runner::~batch_runner() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
    }
    shared_->changed.notify_all();
    for (std::thread& t : shared_->threads)
        if (t.joinable()) t.join();
}

void batch_runner::add(std::size_t first, std::size_t count) {
    {
        std::lock_guard lock(shared_->mutex);
        piece& p = shared_->pieces.emplace_back();
        p.first = first;
        p.rows = count;
    }
    shared_->changed.notify_one();
}

batch_runner::piece* batch_runner::take_piece() {
    shared& sh = *shared_;
    std::unique_lock lock(sh.mutex);
    sh.changed.wait(lock, [&] { return sh.closed || !sh.again.empty() || sh.next < sh.pieces.size(); });
    if (!sh.again.empty()) {
        piece* p = sh.again.back();
        sh.again.pop_back();
        return p;
    }
    if (sh.next < sh.pieces.size()) return &sh.pieces[sh.next++];
    --sh.working;   // closed, nothing left
    return nullptr;
}

bool batch_runner::run_piece(piece& p) {
    shared& sh = *shared_;
    piece_source rows(sh.header, sh.write_row, p.first, p.rows);
    const byte_source source = [&](char* buffer, std::size_t size) { return rows.read(buffer, size); };
    result_reader reader(sh.text_columns, p.table);
    const byte_sink sink = [&](const char* data, std::size_t size) {
        reader.feed(data, size);
        return true;
    };
    try {
        batch_options options;
        options.window = piece_window;
        options.curve = shared_->curve;
        const batch_outcome outcome = calculate_batch(source, sink, options);
        p.status = outcome.status;
        switch (outcome.stop) {
        case batch_stop::read_failed: p.message = "cannot read the input"; break;
        case batch_stop::write_failed: p.message = "cannot write the output"; break;
        default: p.message = outcome.message; break;
        }
        p.warnings = {outcome.warned, outcome.first_warned, outcome.first_warning};
    } catch (const std::system_error& e) {
        // No thread for the piece's batch: while other threads take pieces, hand it back
        // to them and end this one, so that fewer batches run at a time.
        std::unique_lock lock(sh.mutex);
        if (sh.working > 1) {
            p.table = {};
            sh.again.push_back(&p);
            --sh.working;
            lock.unlock();
            sh.changed.notify_all();
            return false;
        }
        p.status = batch_unreadable;
        p.message = std::string("cannot start a thread: ") + e.what();
    } catch (const std::exception& e) {   // no memory for the piece
        p.status = batch_unreadable;
        p.message = e.what();
    }
    if (p.status != batch_unreadable && !reader.clean()) {
        p.status = batch_unreadable;
        p.message = "the batch's output ended inside a line";
    }
    return true;
}

void batch_runner::work() {
    while (piece* p = take_piece()) {
        if (!run_piece(*p)) return;   // handed back to the other threads
        {
            std::lock_guard lock(shared_->mutex);
            p->done = true;
        }
        shared_->changed.notify_all();
    }
}

int batch_runner::finish(result_table& table, std::string& message, batch_warnings& warnings) {
    shared& sh = *shared_;
    {
        std::unique_lock lock(sh.mutex);
        sh.closed = true;
        sh.changed.notify_all();
        sh.changed.wait(lock, [&] {
            return std::all_of(sh.pieces.begin(), sh.pieces.end(),
                               [](const piece& p) { return p.done; });
        });
    }
    table = {};
    warnings = {};
    int status = batch_all_calculated;
    for (piece& p : sh.pieces) {
        if (p.warnings.rows != 0 && warnings.rows == 0) {
            warnings.first_row = table.rows + p.warnings.first_row;
            warnings.first = std::move(p.warnings.first);
        }
        warnings.rows += p.warnings.rows;
        if (p.status == batch_unreadable) {
            message = p.message;
            return batch_unreadable;
        }
        if (p.rows != p.table.rows) {
            message = "the batch gave " + std::to_string(p.table.rows) + " result rows for " +
                      std::to_string(p.rows) + " rows";
            return batch_unreadable;
        }
        if (p.status == batch_some_failed) status = batch_some_failed;
        append_rows(table, p.table);
        p.table = {};
    }
    if (table.columns.empty()) {
        // No piece at all: the header alone gives the columns.
        result_reader reader(sh.text_columns, table);
        std::size_t offset = 0;
        const byte_source source = [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
            const std::size_t n = std::min(size, sh.header.size() - offset);
            std::memcpy(buffer, sh.header.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        };
        const byte_sink sink = [&](const char* data, std::size_t size) {
            reader.feed(data, size);
            return true;
        };
        status = run_batch_stream(source, sink, 1, message);
        if (status == batch_unreadable) return status;
    }
    return status;
}
