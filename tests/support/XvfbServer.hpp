// A private Xvfb server for window tests and benchmarks: started on a display number it picks
// itself (so parallel runs never collide), stopped when the object goes. Needs the Xvfb binary;
// display() is empty when it could not be started, and callers skip.
#pragma once

#include <string>
#include <sys/types.h>

namespace hollowave::testing {

class XvfbServer {
public:
    // The screen is width x height at 24 bits.
    explicit XvfbServer(unsigned width = 1280, unsigned height = 1024);
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when no server runs.
    const std::string& display() const noexcept { return fDisplay; }

private:
    pid_t fServer = 0;
    std::string fDisplay;
};

} // namespace hollowave::testing
