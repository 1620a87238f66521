// The batch's workers: threads, their stacks and arenas, and the runs they calculate.
#include "batch/batch_workers.h"

#include <sys/resource.h>
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>

#include "batch/batch_lines.h"

namespace batch_detail {

namespace {

// A worker's stack: a row needs a few kilobytes (its calculation state is two), and many
// workers under a small address-space limit must not exhaust it with the default 8 MB.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t worker_stack = 0;   // the sanitizer's own default
#else
constexpr std::size_t worker_stack = 2 << 20;
#endif

// The address space the allocator reserves for each arena it gives a thread of its own
// (glibc's largest heap: twice the largest mmap threshold, 64 MB on 64-bit systems).
constexpr std::size_t arena_reservation = 2 * 4 * 1024 * 1024 * sizeof(long);

// Under a limit on the address space, the allocator's arenas take at most a quarter of it,
// so that many workers do not reserve more than the limit while needing a few megabytes;
// threads beyond the arenas share them. Without a limit the allocator is left as it is.
void bound_arenas(const struct rlimit& space) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    if (space.rlim_cur == RLIM_INFINITY) return;
    const rlim_t arenas = std::max<rlim_t>(1, space.rlim_cur / 4 / arena_reservation);
    ::mallopt(M_ARENA_MAX, static_cast<int>(std::min<rlim_t>(arenas, 1024)));
#else
    (void)space;
#endif
}

// How often a waiting thread looks at the counter before it sleeps: a few tens of
// microseconds, about as long as the last runs of a window take, so that a thread handed
// the next window at once is not put to sleep and woken for it.
constexpr int spins_before_sleep = 2000;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

void wake_counter::wait_change(unsigned old) {
    for (int spin = 0; spin < spins_before_sleep; ++spin) {
        if (value_.load(std::memory_order_acquire) != old) return;
        relax();
    }
    while (value_.load(std::memory_order_acquire) == old) {
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
#if defined(__linux__)
        // Sleeps only while the counter still holds `old`, so no change is missed.
        if (value_.load(std::memory_order_seq_cst) == old)
            ::syscall(SYS_futex, reinterpret_cast<unsigned*>(&value_), FUTEX_WAIT_PRIVATE, old,
                      nullptr, nullptr, 0);
#else
        value_.wait(old, std::memory_order_seq_cst);
#endif
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }
}

void wake_counter::wake() {
    if (sleepers_.load(std::memory_order_seq_cst) == 0) return;
#if defined(__linux__)
    ::syscall(SYS_futex, reinterpret_cast<unsigned*>(&value_), FUTEX_WAKE_PRIVATE, INT_MAX,
              nullptr, nullptr, 0);
#else
    value_.notify_all();
#endif
}

void wake_counter::store(unsigned value) {
    value_.store(value, std::memory_order_seq_cst);
    wake();
}

unsigned wake_counter::add(unsigned delta) {
    const unsigned was = value_.fetch_add(delta, std::memory_order_seq_cst);
    wake();
    return was;
}

worker_pool::worker_pool(unsigned jobs, const column_layout& layout) : layout_(layout) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    struct rlimit space {};
    const bool limited = ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
    if (limited && jobs > 1) bound_arenas(space);
    if constexpr (worker_stack != 0) {
        // Under a limit on the address space, the stacks take at most a quarter of it.
        if (limited)
            jobs = static_cast<unsigned>(
                std::min<rlim_t>(jobs, space.rlim_cur / 4 / worker_stack));
        pthread_attr_setstacksize(&attributes, worker_stack);
    }
    threads_.reserve(jobs);
    for (unsigned i = 0; i < jobs; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &attributes, &worker_pool::start_work, this) != 0) break;
        threads_.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
}

worker_pool::~worker_pool() {
    stopping_.store(true, std::memory_order_relaxed);
    generation_.add(1);
    for (const pthread_t thread : threads_) pthread_join(thread, nullptr);
}

void worker_pool::start(window& w) {
    w.lines.resize(w.runs());
    w.failed.assign(w.runs(), 0);
    w.warned.assign(w.runs(), 0);
    w.first_warning.assign(w.runs(), {});
    if (layout_.totals) w.totals.assign(w.runs(), {});
    current_ = &w;
    next_run_.store(0, std::memory_order_relaxed);
    if (threads_.empty()) return;   // wait() calculates it
    // Every worker takes part in every generation, so none is still on the last one.
    busy_.store(threads());
    generation_.add(1);
}

void worker_pool::wait() {
    if (threads_.empty()) {
        if (current_) calculate(*current_, *own_);
        current_ = nullptr;
        return;
    }
    for (unsigned busy; (busy = busy_.load()) != 0;) busy_.wait_change(busy);
}

void worker_pool::work() {
    const std::unique_ptr<row_worker> worker = std::make_unique<row_worker>();
    unsigned seen = 0;
    for (;;) {
        generation_.wait_change(seen);
        seen = generation_.load();
        if (stopping_.load(std::memory_order_relaxed)) return;
        calculate(*current_, *worker);
        busy_.add(~0u);   // one fewer
    }
}

void worker_pool::calculate(window& w, row_worker& worker) {
    try {
        for (std::size_t run; (run = next_run_.fetch_add(1)) < w.runs();) {
            // The run's lines and counts are kept in the worker's own memory and stored in
            // the window once: the window's slots of neighbouring runs, which other workers
            // fill, share cache lines.
            std::string& out = worker.lines;
            out.clear();
            const std::size_t last = std::min(w.block.records(), (run + 1) * run_rows);
            portfolio_totals totals;
            std::uint32_t failed = 0, warned = 0;
            std::pair<std::uint64_t, std::string> first_warning;
            for (std::size_t r = run * run_rows; r < last; ++r) {
                row_request& request = worker.request;
                fill_request(w.block, r, layout_, worker.names, request);
                calc_state& s = worker.state;
                s = calc_state{};
                calc_outcome outcome = run_row(s, request, worker.space);
                if (!append_row(out, w.rows[r], outcome, s, request.security, request.face,
                                &w.block, r, layout_, totals))
                    ++failed;
                if (!outcome.warning.empty() && warned++ == 0)
                    first_warning = {w.rows[r], std::move(outcome.warning)};
            }
            // The window's string takes the lines; the worker keeps the room of the one it
            // had, for its next run.
            w.lines[run].swap(out);
            w.failed[run] = failed;
            w.warned[run] = warned;
            if (warned != 0) w.first_warning[run] = std::move(first_warning);
            if (layout_.totals) w.totals[run] = totals;
        }
    } catch (const std::bad_alloc&) {
        out_of_memory_ = true;
    }
}

}  // namespace batch_detail
