// Every kept fuzz input replayed through the fuzz targets' own entry functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/batch_entry.h"
#include "../../fuzz/form_entry.h"

namespace {

namespace fs = std::filesystem;

const fs::path fuzz_dir = fs::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz";

// The files of fuzz/corpus-regressions/<target> and fuzz/corpus-seed/<target>.
std::vector<fs::path> kept_inputs(const char* target) {
    std::vector<fs::path> files;
    for (const char* kind : {"corpus-regressions", "corpus-seed"}) {
        const fs::path dir = fuzz_dir / kind / target;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

std::vector<std::uint8_t> bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, FormInputsRunToTheEnd) {
    const auto files = kept_inputs("form");
    EXPECT_FALSE(files.empty()) << fuzz_dir;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const auto data = bytes_of(file);
        fuzz::run_form_input(data.data(), data.size());
    }
}

TEST(FuzzRegressions, BatchInputsGiveTheSameOutputUnderEverySetUp) {
    const auto files = kept_inputs("batch");
    EXPECT_FALSE(files.empty()) << fuzz_dir;
    for (const fs::path& file : files) {
        const auto data = bytes_of(file);
        EXPECT_TRUE(fuzz::run_batch_input(data.data(), data.size())) << file;
    }
}

}  // namespace
