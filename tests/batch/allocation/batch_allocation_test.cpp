// Heap allocations of the batch per row: none once its windows, workers and buffers are set up.
// A program of its own, since it replaces the global operator new to count them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

// The allocations of each window of a batch, as counted when the reading thread reports it
// done, with the rows of each.
struct window_counts {
    std::vector<std::uint64_t> allocations, rows;
    batch_outcome outcome;
};

window_counts count_windows(const std::string& text, unsigned jobs, std::size_t window_rows,
                            bool summary) {
    window_counts counts;
    std::size_t at = 0, written = 0;
    batch_options options;
    options.jobs = jobs;
    options.window.rows = window_rows;
    options.summary = summary;
    // Room enough that reporting a window allocates nothing.
    counts.allocations.reserve(1024);
    counts.rows.reserve(1024);
    options.progress = [&](std::uint64_t rows, std::uint64_t) {
        counts.allocations.push_back(allocations.load());
        counts.rows.push_back(rows);
    };
    counts.outcome = calculate_batch(
        [&](char* buffer, std::size_t size) {
            const std::size_t n = std::min(size, text.size() - at);
            text.copy(buffer, n, at);
            at += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        [&](const char*, std::size_t size) {
            written += size;
            return true;
        },
        options);
    return counts;
}

// The example file of regular bonds, and the sample portfolio (passed-through columns, face
// amounts, derived coupon dates, steps, a summary) repeated. Two windows are alive at a time,
// so each buffer reaches its size in one of the first two, and a worker builds a security's
// form the first time it meets it; once every row of the file has been met in a window
// before, a row allocates nothing. Each window is counted by the report after it.
TEST(BatchAllocations, NoneOnceTheWindowsAndSecuritiesAreMet) {
    struct case_ {
        const char* name;
        std::filesystem::path file;
        int copies;
        std::size_t window_rows;
        bool summary;
    };
    const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path();
    const case_ cases[] = {
        {"regular bonds", std::filesystem::path(CALVORIN_EXAMPLES_DIR) / "regular-bonds.csv",
         2, 256, false},
        {"portfolio", source.parent_path().parent_path().parent_path() / "examples" / "portfolio.csv",
         20, 4, true},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = file_text(c.file);
        ASSERT_FALSE(file.empty()) << c.file;
        const std::string body = file.substr(file.find('\n') + 1);
        std::string text = file;
        for (int i = 1; i < c.copies; ++i) text += body;
        const auto file_rows = static_cast<std::uint64_t>(std::count(body.begin(), body.end(), '\n'));
        for (const unsigned jobs : {1u, 3u}) {
            SCOPED_TRACE(jobs);
            const window_counts counts = count_windows(text, jobs, c.window_rows, c.summary);
            ASSERT_EQ(counts.outcome.status, batch_all_calculated) << counts.outcome.message;
            ASSERT_EQ(counts.outcome.rows, file_rows * c.copies);
            // The report of the window after the one that ends the file's first copy.
            std::size_t from = 2;
            while (from < counts.rows.size() && counts.rows[from - 1] < file_rows) ++from;
            ASSERT_LT(from + 3, counts.allocations.size());
            for (std::size_t w = from + 1; w < counts.allocations.size(); ++w)
                EXPECT_EQ(counts.allocations[w] - counts.allocations[from], 0u)
                    << "rows " << counts.rows[from] + 1 << " to " << counts.rows[w];
        }
    }
}

}  // namespace
