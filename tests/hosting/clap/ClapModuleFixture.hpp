// A test suite over the built module file (HOLLOWAVE_CLAP_MODULE): the file opened once for the
// suite, entered (clap_entry.init) before every test and left after it, as a host does, with
// the plug-in factory at hand.
#pragma once

#include "ClapTestHost.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace hollowave::testhost {

class ClapModuleFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sModule = std::make_unique<ClapModule>(HOLLOWAVE_CLAP_MODULE); }
    static void TearDownTestSuite() { sModule.reset(); }

    void SetUp() override
    {
        ASSERT_NE(sModule->entry(), nullptr) << sModule->error();
        ASSERT_TRUE(entry().init(HOLLOWAVE_CLAP_MODULE));
        factory = static_cast<const clap_plugin_factory_t*>(entry().get_factory("clap.plugin-factory"));
        ASSERT_NE(factory, nullptr);
    }

    void TearDown() override
    {
        if (sModule->entry() != nullptr)
            entry().deinit();
    }

    static const clap_plugin_entry_t& entry() { return *sModule->entry(); }

    static inline std::unique_ptr<ClapModule> sModule;
    const clap_plugin_factory_t* factory = nullptr;
};

} // namespace hollowave::testhost
