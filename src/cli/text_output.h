// The reports as text lines on an output stream.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "calvorin.h"

bool is_report_name(const std::string& name);
void print_reports(const calc_state& s, const std::vector<std::string>& names, std::ostream& out);
