// The buffered writer of the command line's output: large writes, a result file of
// gigabytes past the page cache, its writes on a thread of their own.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

// Writes through a buffer of its own to a descriptor, keeping the error of a failed write.
// Past `direct_after` bytes of a regular file, the rest goes past the page cache (O_DIRECT)
// in whole buffers, where the file system allows it: a result file of gigabytes then costs
// the system little more than a device's transfer, and does not push other files out of
// the cache, while a small one is written and kept in the cache as any file. The last part
// of a buffer, and everything where the file system refuses, goes through the cache. Those
// whole buffers are written by a thread of the writer's own, one while the next fills, so
// that the caller does not wait on the device.
class fd_writer {
public:
    static constexpr std::uint64_t never = UINT64_MAX;
    explicit fd_writer(int fd, std::size_t buffer_size = 1 << 20,
                       std::uint64_t direct_after = never);
    ~fd_writer();   // waits for a buffer being written
    fd_writer(const fd_writer&) = delete;
    fd_writer& operator=(const fd_writer&) = delete;
    bool write(const char* data, std::size_t size);
    // Writes out what the buffer holds; the writer goes through the cache after it.
    bool flush();
    int error() const { return error_; }   // errno of the first failed write, or 0
    // Whether some of the bytes went past the page cache.
    bool wrote_direct() const { return wrote_direct_; }

private:
    struct release {
        void operator()(char* p) const { std::free(p); }
    };
    using block_buffer = std::unique_ptr<char, release>;
    block_buffer new_buffer() const;
    // Whether the caller now writes whole buffers only. Once it does, the thread may own
    // the offset, so it is not read.
    bool whole_buffers() const {
        return whole_ || (direct_after_ != never && offset_ >= direct_after_);
    }
    bool write_out(const char* data, std::size_t size);
    bool spill();                          // the buffer, through the cache
    bool write_whole();                    // the full buffer
    bool start_direct();                   // the first full buffer: false where refused
    bool hand_over();                      // the full buffer to the thread
    bool write_direct(const char* data, std::size_t size);   // whole blocks
    void write_behind();                   // the thread's loop
    void stop_behind();
    void stay_cached();

    int fd_;
    block_buffer buffer_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    // Until the thread starts, the caller's; then the thread's, read by the caller only
    // once it has waited for the thread.
    std::uint64_t offset_ = 0;   // where the next write goes in the file
    std::uint64_t direct_after_;
    bool direct_ = false;
    std::atomic<bool> wrote_direct_{false};
    std::atomic<int> error_{0};
    bool whole_ = false;   // the caller writes whole buffers (past the cache, or behind)
    // The thread that writes whole buffers, and the buffer it has or had last.
    std::thread behind_;
    block_buffer spare_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false, stopping_ = false;
};
