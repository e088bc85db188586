// The README's list of the other scripts names each with the usage the script itself gives: the first
// line of its --help, and the line it answers a wrong argument with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

TEST(Scripts, TheReadmeGivesEachTheUsageItsHelpGives)
{
    std::string readme = lextest::ReadText(LEX_SOURCE_DIR "/README.md");
    size_t at = readme.find("## The other scripts");
    ASSERT_NE(at, std::string::npos);
    std::string section = readme.substr(at, readme.find("\n## ", at + 1) - at);
    int named = 0;
    for (size_t line = section.find("\n- `scripts/"); line != std::string::npos;
         line = section.find("\n- `scripts/", line + 1)) {
        size_t from = line + 4, to = section.find('`', from);
        std::string usage = section.substr(from, to - from); // "scripts/soak [MINUTES [SEED]]"
        std::string script = usage.substr(0, usage.find(' '));
        std::string path = std::string(LEX_SOURCE_DIR) + "/" + script;
        std::string out;
        EXPECT_EQ(lextest::RunTool({ path, "--help" }, &out), 0) << script;
        EXPECT_EQ(out.substr(0, out.find('\n')).rfind(usage + ":", 0), 0u) << usage << " / " << out;
        // A count that is no number is refused before anything is built.
        if (usage.find(" [") != std::string::npos && script != "scripts/bench") {
            EXPECT_EQ(lextest::RunTool({ path, "x" }, &out, lextest::ErrorOutput::kWithOutput), 2) << script;
            EXPECT_EQ(out.rfind("usage: " + usage + " (", 0), 0u) << usage << " / " << out;
        }
        ++named;
    }
    EXPECT_GE(named, 4);
}

} // namespace
