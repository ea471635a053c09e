// Saved states kept as test files (tests/hosting/saved-states): every file of a folder with its
// bytes, in name order, and the strings of a state split at its NULs. The files are what hosts
// hold in users' projects; each format must load them and save them back unchanged.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hollowave::testsupport {

struct SavedStateFile {
    std::string name;
    std::vector<unsigned char> bytes;
};

inline std::vector<SavedStateFile> savedStateFiles(const std::string& folder)
{
    std::vector<SavedStateFile> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".state")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({entry.path().filename().string(),
                         {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

// The strings before the 0xFE terminator.
inline std::vector<std::string> savedStateStrings(const std::vector<unsigned char>& bytes)
{
    std::vector<std::string> strings;
    std::string current;
    for (const unsigned char byte : bytes) {
        if (byte == 0xFE)
            break;
        if (byte == 0) {
            strings.push_back(current);
            current.clear();
        } else {
            current.push_back(char(byte));
        }
    }
    return strings;
}

} // namespace hollowave::testsupport
