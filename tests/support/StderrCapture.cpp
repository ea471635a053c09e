#include "StderrCapture.hpp"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#include <io.h>
#define hw_dup _dup
#define hw_dup2 _dup2
#define hw_close _close
#define hw_fileno _fileno
#else
#include <unistd.h>
#define hw_dup dup
#define hw_dup2 dup2
#define hw_close close
#define hw_fileno fileno
#endif

namespace hollowave::testsupport {

namespace {

// A file that goes away when it is closed. The C runtime's own tmpfile() writes to the drive's
// root folder on Windows, which a normal user may not write; the user's temporary folder works.
FILE* temporaryFile()
{
#if defined(_WIN32)
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t path[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"hwe", 0, path) == 0)
        return nullptr;
    return _wfopen(path, L"w+bD");
#else
    return std::tmpfile();
#endif
}

} // namespace

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    fFile = temporaryFile();
    if (fFile == nullptr)
        return;
    fSaved = hw_dup(2);
    hw_dup2(hw_fileno(fFile), 2);
}

StderrCapture::~StderrCapture()
{
    if (fFile == nullptr)
        return;
    std::fflush(stderr);
    hw_dup2(fSaved, 2);
    hw_close(fSaved);
    std::fclose(fFile);
}

std::string StderrCapture::text()
{
    if (fFile == nullptr)
        return "<no capture file>";
    std::fflush(stderr);
    std::string all;
    std::fflush(fFile);
    std::rewind(fFile);
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), fFile)) > 0;)
        all.append(buffer, got);
    std::fseek(fFile, 0, SEEK_END);
    return all;
}

int StderrCapture::lines()
{
    const std::string all = text();
    int count = 0;
    for (size_t at = all.find("[dpf] "); at != std::string::npos; at = all.find("[dpf] ", at + 1))
        ++count;
    return count;
}

void setEnvironment(const char* name, const char* value)
{
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

void clearEnvironment(const char* name)
{
#if defined(_WIN32)
    _putenv_s(name, "");  // an empty value removes the variable
#else
    unsetenv(name);
#endif
}

} // namespace hollowave::testsupport
