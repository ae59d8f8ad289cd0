#pragma once

// Shared by the fuzz targets: a broken invariant is reported and aborts, which libFuzzer
// records as a crash with the input that caused it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "support/temp_folder.h"

#define FUZZ_CHECK(condition, what)                                                             \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n  (%s)\n", __FILE__, __LINE__, \
                         std::string(what).c_str(), #condition);                                \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

namespace speedvane::fuzz {

// One scratch folder for the life of the fuzzing process, removed at exit.
using ScratchFolder = testing::TempFolder;

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr, "cannot create " + path.string());
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(),
               "cannot write " + path.string());
    FUZZ_CHECK(std::fclose(file) == 0, "cannot close " + path.string());
}

inline std::string read_file(const std::filesystem::path& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return text;
    }
    char block[65536];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        text.append(block, got);
    }
    std::fclose(file);
    return text;
}

}  // namespace speedvane::fuzz
