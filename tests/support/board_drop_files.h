#pragma once
// The drop files that the boards wrote (tests/drop_files, byte for byte),
// for the parser's tests and the door's alike.

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

// The file at the path under tests/drop_files; a test that names one that
// is not there fails.
inline std::string board_drop_file(std::string_view path) {
    std::ifstream file(std::string(APPGEN_DROP_FILES) + "/" + std::string(path), std::ios::binary);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), {}};
}
