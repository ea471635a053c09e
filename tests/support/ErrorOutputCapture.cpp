/*
 * Points descriptor 2 at a temporary file until text() or the destructor puts the old target back
 * and reads the file into a string, whose diagnostics lines can then be counted.
 */
#include "ErrorOutputCapture.hpp"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace hollowave::testing {

ErrorOutputCapture::ErrorOutputCapture()
{
    std::fflush(stderr);
    char path[] = "/tmp/hollowave-stderr-XXXXXX";
    fFile = mkstemp(path);
    if (fFile < 0)
        return;
    // The open descriptor keeps the nameless file alive until it is closed.
    unlink(path);
    fSaved = dup(2);
    dup2(fFile, 2);
}

ErrorOutputCapture::~ErrorOutputCapture()
{
    text();
}

std::string ErrorOutputCapture::text()
{
    if (fFile < 0)
        return fText;
    std::fflush(stderr);
    dup2(fSaved, 2);
    close(fSaved);
    char buffer[4096];
    lseek(fFile, 0, SEEK_SET);
    for (ssize_t n; (n = read(fFile, buffer, sizeof(buffer))) > 0;)
        fText.append(buffer, size_t(n));
    close(fFile);
    // Marks the capture as ended, so a second text(), including the destructor's, restores nothing
    // twice.
    fFile = -1;
    return fText;
}

int diagnosticsLineCount(const std::string& text)
{
    int count = 0;
    for (size_t at = 0; at < text.size();) {
        // Tested at line starts only: "x[dpf] " does not count.
        if (text.compare(at, 6, "[dpf] ") == 0)
            ++count;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return count;
}

} // namespace hollowave::testing
