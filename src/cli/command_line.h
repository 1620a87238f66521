// The command line of calvorin-cli: options to a request, the request to its output.
#pragma once

int run_command_line(int argc, char** argv);
