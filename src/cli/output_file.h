// Where the command line's output goes: standard output, a device or pipe written in place,
// or a temporary file beside the target (unnamed where the file system allows it), put in
// its place only when the output is complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Which of the standard descriptors were closed when the program started (they are then
// opened on /dev/null, so that no file the program opens takes their place).
struct standard_streams {
    bool input_closed = false, output_closed = false;
    static standard_streams guard();
};

// Writes through a buffer of its own to a descriptor, keeping the error of a failed write.
// Past `direct_after` bytes of a regular file, the rest goes past the page cache (O_DIRECT)
// in whole buffers, where the file system allows it: a result file of gigabytes then costs
// the system little more than a device's transfer, and does not push other files out of
// the cache, while a small one is written and kept in the cache as any file. The last part
// of a buffer, and everything where the file system refuses, goes through the cache.
class fd_writer {
public:
    static constexpr std::uint64_t never = UINT64_MAX;
    explicit fd_writer(int fd, std::size_t buffer_size = 1 << 20,
                       std::uint64_t direct_after = never);
    bool write(const char* data, std::size_t size);
    // Writes out what the buffer holds; the writer goes through the cache after it.
    bool flush();
    int error() const { return error_; }   // errno of the first failed write, or 0
    // Whether some of the bytes went past the page cache.
    bool wrote_direct() const { return wrote_direct_; }

private:
    bool whole_buffers() const { return direct_after_ != never && offset_ >= direct_after_; }
    bool write_out(const char* data, std::size_t size);
    bool spill();                          // the buffer, through the cache
    bool write_whole();                    // the full buffer
    bool write_direct(std::size_t size);   // the buffer's first `size` bytes, whole blocks
    void stay_cached();
    struct release {
        void operator()(char* p) const { std::free(p); }
    };
    int fd_;
    std::unique_ptr<char, release> buffer_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    std::uint64_t offset_ = 0;   // where the next write goes in the file
    std::uint64_t direct_after_;
    bool direct_ = false, wrote_direct_ = false;
    int error_ = 0;
};

// The output of a run. A regular target (or one that does not exist yet) is written to a
// temporary file beside it, the file a symbolic link names when the target is a link.
// Where the file system has unnamed files (O_TMPFILE) it is one, named only at commit(),
// so that nothing is left whatever ends the run; elsewhere a named one, removed when the
// run fails, when the object goes without commit(), and on SIGINT, SIGTERM or SIGHUP.
// Messages show file names escaped as cell text is.
class output_file {
public:
    output_file() = default;
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file();

    // Opens `path`; "" and "-" are standard output. False with the reason in `message`.
    bool open(const std::string& path, const standard_streams& streams, std::string& message);
    int fd() const { return fd_; }
    // Whether the output is a file of the run's own (not standard output, a device or a pipe).
    bool own_file() const { return unnamed_ || !temporary_.empty(); }
    // Closes the output and puts it in place; false with the reason in `message`.
    bool commit(std::string& message);

private:
    void discard();
    bool commit_unnamed(std::string& message);
    bool put_in_place(std::string& message);   // renames the temporary file over the target
    std::string path_;        // as given
    std::string target_;      // the file that gets the output
    std::string temporary_;   // beside the target, or empty
    bool unnamed_ = false;    // fd_ is an unnamed file in the target's folder
    int fd_ = -1;
    bool owned_ = false;      // fd_ is ours to close
};
