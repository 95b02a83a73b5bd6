/*
 * Checks a sequence of modules, each with an optional start and an optional end step. Starting
 * runs them in order, and ending runs the end steps backwards, on request or when the sequence is
 * destroyed.
 */
#include "engine/foundation/modules.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace glint {
namespace {

// Shared by both tests, so each clears it first.
std::vector<std::string> g_steps;

TEST(ModuleSequenceTest, EndStepsRunInReverseOrderOfStartUp)
{
    g_steps.clear();
    {
        TModuleSequence modules({
            {"a", [] { g_steps.push_back("start a"); }, [] { g_steps.push_back("end a"); }},
            {"b", nullptr, [] { g_steps.push_back("end b"); }},
            {"c", [] { g_steps.push_back("start c"); }, nullptr},
        });
        modules.Start();
    }
    // Module b has no start step but still counts as started, so its end step runs.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"start a", "start c", "end b", "end a"}));
}

TEST(ModuleSequenceTest, AFailedStartEndsOnlyTheModulesThatStarted)
{
    g_steps.clear();
    TModuleSequence modules({
        {"a", [] { g_steps.push_back("start a"); }, [] { g_steps.push_back("end a"); }},
        {"b", [] { throw std::runtime_error("no"); }, [] { g_steps.push_back("end b"); }},
        {"c", [] { g_steps.push_back("start c"); }, [] { g_steps.push_back("end c"); }},
    });
    // The exception reaches the caller after a has been ended; b, which threw, gets no end step.
    EXPECT_THROW(modules.Start(), std::runtime_error);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"start a", "end a"}));
    modules.End(); // already ended: nothing more
    EXPECT_EQ(g_steps.size(), 2u);
}

} // namespace
} // namespace glint
