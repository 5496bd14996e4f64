#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every processor scans (and migrates) the user's preset folders when it is built, so the whole test program
// runs with HOME at an empty folder of its own; tests that look at the folders make their own on top.
class TemporaryHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { home = std::make_unique<morvane_test::TemporaryHome>(); }
    void TearDown() override { home.reset(); }

private:
    std::unique_ptr<morvane_test::TemporaryHome> home;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new TemporaryHomeEnvironment);
} // namespace
