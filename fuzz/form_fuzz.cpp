// libFuzzer target: arbitrary input form contents.
#include "form_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::run_form_input(data, size);
    return 0;
}
