/*
 * Splits the process's wide command line on Windows and converts each word to UTF-8. Elsewhere, or
 * when that split fails, it copies argv byte for byte.
 */
#include "Utf8Arguments.hpp"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace hollowave::testsupport {

std::vector<std::string> utf8Arguments(int argc, char** argv)
{
#if defined(_WIN32)
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        std::vector<std::string> arguments;
        for (int i = 0; i < count; ++i) {
            // The length -1 makes the count include the terminating null: "ab" gives 3 bytes and a
            // string of 2. A failed conversion gives 0 and leaves an empty argument, so later
            // arguments keep their positions.
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string text(size_t(bytes > 0 ? bytes - 1 : 0), '\0');
            if (bytes > 1)
                WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &text[0], bytes, nullptr, nullptr);
            arguments.push_back(text);
        }
        LocalFree(wide);
        return arguments;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace hollowave::testsupport
