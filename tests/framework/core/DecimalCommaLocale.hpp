// Runs a test with the whole process in a German locale, whose decimal separator is a comma, so
// a test can show that a text does not depend on the host's locale.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

class DecimalCommaLocale : public testing::Test {
protected:
    void SetUp() override
    {
        fPrevious = std::setlocale(LC_ALL, nullptr);
#if defined(_WIN32)
        // The Windows C runtime names its locales by language and country.
        ASSERT_NE(std::setlocale(LC_ALL, "German_Germany.1252"), nullptr) << "no German locale";
#else
        // scripts/install-deps generates this locale.
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
#endif
    }
    void TearDown() override { std::setlocale(LC_ALL, fPrevious.c_str()); }

private:
    std::string fPrevious;
};
