// Collects what is written to the standard error stream (file descriptor 2 of the C runtime)
// while it lives, whoever writes it: the test, or a loaded module that shares the C runtime
// (libc on Linux, the system msvcrt on Windows). Captures nest: each restores what it replaced.
// Also the environment switches the modules read, set and cleared the same way everywhere.
#pragma once

#include <cstdio>
#include <string>

namespace hollowave::testsupport {

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far; the capture goes on.
    std::string text();
    // How many diagnostics lines ("[dpf] ...") were written so far.
    int lines();

private:
    int fSaved = -1;
    FILE* fFile = nullptr;
};

// Sets or clears an environment variable for this process (and so for the loaded modules).
void setEnvironment(const char* name, const char* value);
void clearEnvironment(const char* name);

} // namespace hollowave::testsupport
