// libFuzzer target: arbitrary bytes as a batch file.
#include "batch_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fuzz::run_batch_input(data, size)) __builtin_trap();
    return 0;
}
