// Where the command line's output goes: standard output, a device or pipe written in place,
// or a temporary file beside the target (unnamed where the file system allows it), put in
// its place only when the output is complete.
#include "cli/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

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
