// The help's parts beyond the options: the closing text, and the bash completion script.
#pragma once
#include <string>

#include <CLI/CLI.hpp>

// The help's closing part: dates, units, examples, exit statuses. Laid out as help2man
// reads it: a heading ends in a colon, a term and its text are two spaces apart.
std::string help_footer();

// A bash completion script for the options, their choices and the security names.
std::string bash_completion(const CLI::App& app);
