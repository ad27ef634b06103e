// Small file helpers for the file, settings and catalogue tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Creates missing parent folders first and replaces any earlier content; a failed open or write is
// not reported.
inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Returns the raw bytes; a file that cannot be opened gives an empty string.
inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
