// Where the command line's output goes: standard output, a device or pipe written in place,
// or a temporary file beside the target (unnamed where the file system allows it), put in
// its place only when the output is complete.
#include "cli/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "batch/messages.h"

namespace {

// The temporary file a signal removes. A signal handler can reach nothing else, so this is
// the one piece of state the output keeps outside its object; one output is open at a time.
char signal_removes[PATH_MAX + 1];
volatile sig_atomic_t signal_armed = 0;
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_and_die(int signal_number) {
    if (signal_armed) ::unlink(signal_removes);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void block_signals(sigset_t& previous) {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : cleanup_signals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &previous);
}

// Arms the handlers for `path`, or disarms them for an empty path.
void arm_signals(const std::string& path) {
    if (path.empty() || path.size() > PATH_MAX) {
        signal_armed = 0;
        return;
    }
    std::memcpy(signal_removes, path.c_str(), path.size() + 1);
    signal_armed = 1;
    struct sigaction action {};
    action.sa_handler = remove_and_die;
    sigemptyset(&action.sa_mask);
    for (const int sig : cleanup_signals) {
        struct sigaction old {};
        // A signal the caller ignores (nohup) stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

// The file `path` finally names, following symbolic links (a dangling link names the file
// it would point to); `path` itself after too many links.
std::string follow_links(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0) return current;
        link.resize(static_cast<std::size_t>(length));
        if (link.empty() || link[0] == '/') {
            current = link;
        } else {
            const auto slash = current.rfind('/');
            current = slash == std::string::npos ? link : current.substr(0, slash + 1) + link;
        }
    }
    return path;
}

std::string reason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// A file name as a message shows it: control bytes and invalid UTF-8 escaped, never cut.
std::string shown_name(const std::string& path) { return shown(path, std::string::npos); }

// The folder that holds `path`.
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Gives the unnamed file `fd` the name `name`; errno when it fails.
bool link_unnamed(int fd, const std::string& name) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != ENOENT) return false;
    // Without /proc: by the descriptor itself, where the process may.
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// A name beside `target` that no file has yet, for a moment: "T.tmp.XXXXXX".
std::string temporary_name(const std::string& target, unsigned attempt) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const unsigned long value = (static_cast<unsigned long>(now.tv_nsec) ^
                                 static_cast<unsigned long>(::getpid()) << 20) + attempt * 7919ul;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp.%06lx", value & 0xFFFFFF);
    return target + suffix;
}

}  // namespace

standard_streams standard_streams::guard() {
    standard_streams streams;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
        if (fd == 0) streams.input_closed = true;
        if (fd == 1) streams.output_closed = true;
    }
    return streams;
}

namespace {

// What a write past the page cache is aligned to, in memory, in the file and in size: a
// page, which covers the logical blocks of the devices in use.
constexpr std::size_t direct_block = 4096;

}  // namespace

fd_writer::fd_writer(int fd, std::size_t buffer_size, std::uint64_t direct_after)
    : fd_(fd), size_(buffer_size), direct_after_(direct_after) {
    if (buffer_size != 0) {
        const std::size_t room = (buffer_size + direct_block - 1) / direct_block * direct_block;
        buffer_.reset(static_cast<char*>(std::aligned_alloc(direct_block, room)));
        if (!buffer_) throw std::bad_alloc();
    }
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

bool fd_writer::write_direct(std::size_t size) {
    const char* data = buffer_.get();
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

bool fd_writer::write_whole() {
    if (direct_) {
        used_ = 0;
        return write_direct(size_);
    }
    // The first full buffer: through the cache up to a whole block of the file, then the
    // file past it if its file system takes that; the rest stays in the buffer, moved to
    // its start.
    const std::size_t head = (direct_block - offset_ % direct_block) % direct_block;
    if (!write_out(buffer_.get(), head)) return false;
    const int flags = ::fcntl(fd_, F_GETFL);
    direct_ = flags >= 0 && ::fcntl(fd_, F_SETFL, flags | O_DIRECT) == 0;
    if (!direct_) stay_cached();
    std::memmove(buffer_.get(), buffer_.get() + head, size_ - head);
    used_ = size_ - head;
    return true;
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
    const std::size_t used = used_;
    used_ = 0;
    // The whole blocks past the cache, the rest through it.
    const std::size_t blocks = direct_ ? used / direct_block * direct_block : 0;
    if (blocks != 0 && !write_direct(blocks)) return false;
    stay_cached();
    return write_out(buffer_.get() + blocks, used - blocks);
}

output_file::~output_file() { discard(); }

void output_file::discard() {
    if (!temporary_.empty()) {
        sigset_t previous;
        block_signals(previous);
        ::unlink(temporary_.c_str());
        arm_signals({});
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        temporary_.clear();
    }
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    owned_ = false;
    unnamed_ = false;
}

bool output_file::open(const std::string& path, const standard_streams& streams,
                       std::string& message) {
    discard();
    path_ = path;
    if (path.empty() || path == "-") {
        if (streams.output_closed) {
            message = reason("cannot write standard output", EBADF);
            return false;
        }
        fd_ = STDOUT_FILENO;
        return true;
    }
    target_ = follow_links(path);
    struct stat info {};
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe is written in place.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) {
            message = reason("cannot write " + shown_name(path), errno);
            return false;
        }
        owned_ = true;
        return true;
    }
    if (exists) {
        // Refused as a shell's > refuses it, before anything is written.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0) {
            message = reason("cannot write " + shown_name(path), errno);
            return false;
        }
        ::close(probe);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = exists ? info.st_mode & 07777 : 0666 & ~mask;
    // An unnamed file leaves nothing behind whatever ends the run, SIGKILL included; it
    // gets its name at commit().
    int fd = ::open(folder_of(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        unnamed_ = true;
    } else {
        std::string temporary = target_ + ".tmp.XXXXXX";
        sigset_t previous;
        block_signals(previous);
        fd = ::mkstemp(temporary.data());
        const int error = errno;
        if (fd >= 0) {
            temporary_ = temporary;
            arm_signals(temporary_);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (fd < 0) {
            message = reason("cannot write " + shown_name(path), error);
            if (exists && (error == EACCES || error == EPERM))
                message += " (the file may be written, but its folder must take a temporary "
                           "file beside it)";
            return false;
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::fchmod(fd, mode);
    fd_ = fd;
    owned_ = true;
    return true;
}

bool output_file::commit(std::string& message) {
    if (fd_ < 0) return true;
    if (unnamed_) return commit_unnamed(message);
    if (owned_) {
        const int fd = fd_;
        fd_ = -1;
        owned_ = false;
        if (::close(fd) != 0 && errno != EINTR) {
            message = reason("cannot write " + shown_name(path_), errno);
            discard();
            return false;
        }
    }
    fd_ = -1;
    if (temporary_.empty()) return true;
    return put_in_place(message);
}

bool output_file::put_in_place(std::string& message) {
    sigset_t previous;
    block_signals(previous);
    const bool renamed = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    const int error = errno;
    if (renamed) {
        temporary_.clear();
        arm_signals({});
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!renamed) {
        message = reason("cannot write " + shown_name(path_), error);
        discard();
        return false;
    }
    return true;
}

// The unnamed file is linked in beside the target under a temporary name (a link cannot
// replace a file), then renamed over the target as a named one is; the name exists only
// between the two, and a signal there removes it.
bool output_file::commit_unnamed(std::string& message) {
    sigset_t previous;
    block_signals(previous);
    int error = EEXIST;
    for (unsigned attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        const std::string name = temporary_name(target_, attempt);
        if (link_unnamed(fd_, name)) {
            temporary_ = name;
            arm_signals(temporary_);
            error = 0;
        } else {
            error = errno;
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    const int fd = fd_;
    fd_ = -1;
    owned_ = false;
    unnamed_ = false;
    const bool closed = ::close(fd) == 0 || errno == EINTR;
    if (error == 0 && !closed) error = errno;
    if (error != 0) {
        message = reason("cannot write " + shown_name(path_), error);
        discard();
        return false;
    }
    return put_in_place(message);
}
