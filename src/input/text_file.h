// A small input file read whole: a holiday file, a curve file.
#pragma once
#include <string>

// The whole text of the file at `path` in `text`; "" or why it cannot be read, the file
// named as `what` ("holiday file ...: No such file or directory"). A folder is not read.
std::string read_text_file(const std::string& path, const char* what, std::string& text);
