// Runs calvorin-cli as a user does, capturing its exit status, output and errors.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct cli_result {
    int status = -1;   // exit status; -1 when the program did not exit normally
    std::string out, err;
};

std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

cli_result run_cli(const std::vector<std::string>& args) {
    char err_path[] = "/tmp/calvorin-cli-test-XXXXXX";
    const int fd = mkstemp(err_path);
    if (fd >= 0) close(fd);
    std::string command = quoted(CALVORIN_CLI_PATH);
    for (const std::string& a : args) (command += ' ') += quoted(a);
    (command += " 2>") += quoted(err_path);
    command += " </dev/null";

    cli_result result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
        const int raw = pclose(pipe);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::ifstream err(err_path);
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    std::remove(err_path);
    return result;
}

}  // namespace
