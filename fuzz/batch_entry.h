// One fuzz input as a batch file, run under two set-ups whose outputs must agree.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "batch/batch.h"

namespace fuzz {

struct batch_run {
    int status;
    std::string output, message;
};

inline batch_run run_batch_bytes(const char* data, std::size_t size, unsigned jobs,
                                 batch_window window, std::size_t piece) {
    batch_run run;
    std::size_t at = 0;
    const byte_source source = [&](char* buffer, std::size_t room) {
        const std::size_t n = std::min({room, piece, size - at});
        std::copy(data + at, data + at + n, buffer);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
    const byte_sink sink = [&](const char* bytes, std::size_t n) {
        run.output.append(bytes, n);
        return true;
    };
    run.status = run_batch_stream(source, sink, jobs, run.message, window);
    return run;
}

// The first byte picks the jobs, the window and the read size, the rest is the file. False
// when the output under that set-up differs from one job reading the file whole.
inline bool run_batch_input(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return true;
    const unsigned jobs = 1 + (data[0] & 3);
    const batch_window window{static_cast<std::size_t>(1 + ((data[0] >> 2) & 7)), 1 << 20};
    const std::size_t piece = 1 + (data[0] >> 5) * 3;
    const char* file = reinterpret_cast<const char*>(data + 1);
    const batch_run plain = run_batch_bytes(file, size - 1, 1, batch_window{}, 1 << 16);
    const batch_run chosen = run_batch_bytes(file, size - 1, jobs, window, piece);
    return plain.status == chosen.status && plain.output == chosen.output &&
           plain.message == chosen.message;
}

}  // namespace fuzz
