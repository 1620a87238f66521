// A small input file read whole.
#include "input/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string read_text_file(const std::string& path, const char* what, std::string& text) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        return std::string(what) + " " + path + " cannot be read: " + std::strerror(EISDIR);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream read;
    if (file) read << file.rdbuf();
    if (!file || file.bad())
        return std::string(what) + " " + path + " cannot be read: " + std::strerror(errno ? errno : EIO);
    text = read.str();
    return {};
}
