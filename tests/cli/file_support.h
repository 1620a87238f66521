// Whole files read and written by the command-line tests.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace file_support {

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace file_support
