// The price conventions of a request by their names, as the convention choice lists them.
#include <string_view>

#include "batch/inputs.h"
#include "batch/request.h"
#include "input/choice_groups.h"

int find_convention(std::string_view text) {
    const input_column& option = *input_by_option("convention");
    for (const choice_value& v : option.values)
        if (same_ignoring_case(text, v.text)) return v.value;
    return -1;
}

const char* convention_name(int convention) {
    for (const choice_value& v : input_by_option("convention")->values)
        if (v.value == convention) return v.text;
    return "";
}
