// A GoogleTest fixture for editors in a host's window: the suite's tests share one private Xvfb
// server (started before the first test, ended after the last), and each test gets a mapped
// top-level window, fParent, standing for the host's parent window. A test is skipped when no
// server could be started. Derived fixtures call this class's SetUp before their own set-up and
// its TearDown after their own clean-up (the parent goes last).
#pragma once

// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "XvfbServer.hpp"

namespace hollowave_test {

class XvfbSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sServer = new XvfbServer(); }
    static void TearDownTestSuite()
    {
        delete sServer;
        sServer = nullptr;
    }

    static Display* display() noexcept { return sServer != nullptr ? sServer->display() : nullptr; }

    void SetUp() override
    {
        if (display() == nullptr)
            GTEST_SKIP() << "no Xvfb server could be started";
        fParent = XCreateSimpleWindow(display(), DefaultRootWindow(display()), 0, 0, 1400, 1000, 0, 0, 0);
        XMapWindow(display(), fParent);
        XSync(display(), False);
    }

    void TearDown() override
    {
        if (fParent != 0 && display() != nullptr) {
            XDestroyWindow(display(), fParent);
            XSync(display(), False);
        }
    }

    static inline XvfbServer* sServer = nullptr;
    Window fParent = 0;
};

} // namespace hollowave_test
