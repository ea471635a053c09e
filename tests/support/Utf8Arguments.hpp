// A test program's command-line arguments and file names as UTF-8 on every platform. Windows
// hands main() its arguments in the ANSI code page, which cannot hold every file name; the
// wide command line can, so on Windows the arguments are read from it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hollowave::testsupport {

std::vector<std::string> utf8Arguments(int argc, char** argv);

// A path from UTF-8 text (std::filesystem reads a narrow string in the ANSI code page on Windows).
inline std::filesystem::path pathFromUtf8(const std::string& text)
{
    return std::filesystem::u8path(text);
}

} // namespace hollowave::testsupport
