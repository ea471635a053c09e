// Collects what is written to the standard error stream (file descriptor 2) while it lives, so
// a test can count the diagnostics lines a module wrote, wherever in the process they came from.
#pragma once

#include <string>

namespace hollowave::testing {

class ErrorOutputCapture {
public:
    ErrorOutputCapture();
    ~ErrorOutputCapture();
    ErrorOutputCapture(const ErrorOutputCapture&) = delete;
    ErrorOutputCapture& operator=(const ErrorOutputCapture&) = delete;

    // Ends the capture (once) and returns everything written.
    std::string text();

private:
    int fSaved = -1;
    int fFile = -1;
    std::string fText;
};

// How many lines of `text` start with the diagnostics prefix "[dpf] ".
int diagnosticsLineCount(const std::string& text);

} // namespace hollowave::testing
