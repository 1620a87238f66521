// The buffered writer of the command line's output.
#include "cli/fd_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// What a write past the page cache is aligned to, in memory, in the file and in size: a
// page, which covers the logical blocks of the devices in use.
constexpr std::size_t direct_block = 4096;

}  // namespace

fd_writer::fd_writer(int fd, std::size_t buffer_size, std::uint64_t direct_after)
    : fd_(fd), size_(buffer_size), direct_after_(direct_after) {
    if (buffer_size != 0) buffer_ = new_buffer();
    // Only whole blocks go past the cache, and only into a regular file (a pipe would take
    // O_DIRECT for its packet mode).
    struct stat info {};
    off_t at = -1;
    if (direct_after_ == never || buffer_size < 2 * direct_block ||
        buffer_size % direct_block != 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        (at = ::lseek(fd, 0, SEEK_CUR)) < 0)
        direct_after_ = never;
    else
        offset_ = static_cast<std::uint64_t>(at);
}

fd_writer::~fd_writer() { stop_behind(); }

fd_writer::block_buffer fd_writer::new_buffer() const {
    const std::size_t room = (size_ + direct_block - 1) / direct_block * direct_block;
    block_buffer buffer(static_cast<char*>(std::aligned_alloc(direct_block, room)));
    if (!buffer) throw std::bad_alloc();
    return buffer;
}

bool fd_writer::write_out(const char* data, std::size_t size) {
    if (error_ != 0) return false;
    while (size > 0) {
        const ssize_t done = ::write(fd_, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        offset_ += static_cast<std::uint64_t>(done);
    }
    return true;
}

void fd_writer::stay_cached() {
    direct_after_ = never;
    if (!direct_) return;
    direct_ = false;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT);
}

bool fd_writer::write_direct(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd_, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0 && errno != EINVAL) {
            error_ = errno;
            return false;
        }
        if (done <= 0 || static_cast<std::size_t>(done) % direct_block != 0) {
            // Refused after all, or cut short inside a block: the rest through the cache.
            const std::size_t written = done > 0 ? static_cast<std::size_t>(done) : 0;
            offset_ += written;
            stay_cached();
            return write_out(data + written, size - written);
        }
        wrote_direct_ = true;
        data += done;
        size -= static_cast<std::size_t>(done);
        offset_ += static_cast<std::uint64_t>(done);
    }
    return true;
}

// The first full buffer past the threshold: through the cache up to a whole block of the
// file, then the file past the cache if its file system takes that; the rest stays in the
// buffer, moved to its start.
bool fd_writer::start_direct() {
    const std::size_t head = (direct_block - offset_ % direct_block) % direct_block;
    if (!write_out(buffer_.get(), head)) return false;
    const int flags = ::fcntl(fd_, F_GETFL);
    direct_ = flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0;
    if (!direct_) stay_cached();
    whole_ = direct_;
    std::memmove(buffer_.get(), buffer_.get() + head, size_ - head);
    used_ = size_ - head;
    return true;
}

bool fd_writer::write_whole() {
    if (!behind_.joinable() && !direct_) return start_direct();
    return hand_over();
}

// The full buffer goes to the thread, once it has written the one before; the caller fills
// the other. Without a thread of its own, the writer writes it at once.
bool fd_writer::hand_over() {
    if (!behind_.joinable()) {
        try {
            spare_ = new_buffer();
            behind_ = std::thread([this] { write_behind(); });
        } catch (const std::exception&) {   // no memory or no thread: written here
            used_ = 0;
            return direct_ ? write_direct(buffer_.get(), size_) : write_out(buffer_.get(), size_);
        }
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    if (error_ != 0) return false;
    std::swap(buffer_, spare_);
    busy_ = true;
    used_ = 0;
    changed_.notify_all();
    return true;
}

void fd_writer::write_behind() {
    for (;;) {
        const char* data = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return busy_ || stopping_; });
            if (!busy_) return;
            data = spare_.get();
        }
        // Past the cache, or through it where the file system refused on the way.
        if (direct_) write_direct(data, size_);
        else write_out(data, size_);
        std::lock_guard lock(mutex_);
        busy_ = false;
        changed_.notify_all();
    }
}

// Waits for the buffer being written, and ends the thread.
void fd_writer::stop_behind() {
    if (!behind_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    behind_.join();
}

bool fd_writer::write(const char* data, std::size_t size) {
    if (error_ != 0) return false;
    if (size == 0) return true;   // an empty piece may come without memory behind it
    if (!whole_buffers()) {
        if (used_ + size > size_) {
            if (!spill()) return false;
            if (size >= size_) return write_out(data, size);
        }
        if (!whole_buffers() || used_ + size < size_) {
            std::memcpy(buffer_.get() + used_, data, size);
            used_ += size;
            return true;
        }
    }
    // Whole buffers only, whatever the pieces.
    while (size > 0) {
        const std::size_t part = std::min(size, size_ - used_);
        std::memcpy(buffer_.get() + used_, data, part);
        used_ += part;
        data += part;
        size -= part;
        if (used_ == size_ && !(whole_buffers() ? write_whole() : spill())) return false;
    }
    return true;
}

bool fd_writer::spill() {
    const std::size_t used = used_;
    used_ = 0;
    return write_out(buffer_.get(), used);
}

bool fd_writer::flush() {
    stop_behind();
    whole_ = false;
    const std::size_t used = used_;
    used_ = 0;
    if (error_ != 0) return false;
    // The whole blocks past the cache, the rest through it.
    const std::size_t blocks = direct_ ? used / direct_block * direct_block : 0;
    if (blocks != 0 && !write_direct(buffer_.get(), blocks)) return false;
    stay_cached();
    return write_out(buffer_.get() + blocks, used - blocks);
}
