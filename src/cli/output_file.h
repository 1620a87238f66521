// Where the command line's output goes: standard output, a device or pipe written in place,
// or a temporary file beside the target (unnamed where the file system allows it), put in
// its place only when the output is complete.
#pragma once
#include <string>

// Which of the standard descriptors were closed when the program started (they are then
// opened on /dev/null, so that no file the program opens takes their place).
struct standard_streams {
    bool input_closed = false, output_closed = false;
    static standard_streams guard();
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
