#include "environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using testenv::ScopedEnvironment;

std::optional<std::string> Get(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The locale tests rely on this: whatever they set or remove comes back as it was, both for a
// variable that was set and for one that was not.
TEST(ScopedEnvironment, PutsBackSetAndUnsetVariables)
{
    ScopedEnvironment outer{ "FORMULA_TEST_A", "FORMULA_TEST_B", "FORMULA_TEST_C" };
    ScopedEnvironment::Put("FORMULA_TEST_A", "before");
    ScopedEnvironment::Put("FORMULA_TEST_B", nullptr);
    ScopedEnvironment::Put("FORMULA_TEST_C", "kept");
    {
        ScopedEnvironment inner{ "FORMULA_TEST_A" };
        inner.Set("FORMULA_TEST_A", "changed");
        inner.Set("FORMULA_TEST_B", "new");
        inner.Unset("FORMULA_TEST_C");
        inner.Set("FORMULA_TEST_C", "twice"); // saved once: the first value counts
        EXPECT_EQ(Get("FORMULA_TEST_A"), "changed");
        EXPECT_EQ(Get("FORMULA_TEST_B"), "new");
        EXPECT_EQ(Get("FORMULA_TEST_C"), "twice");
    }
    EXPECT_EQ(Get("FORMULA_TEST_A"), "before");
    EXPECT_EQ(Get("FORMULA_TEST_B"), std::nullopt);
    EXPECT_EQ(Get("FORMULA_TEST_C"), "kept");
}

} // namespace
