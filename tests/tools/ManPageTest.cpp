// The manual pages say what the programs' --help says: every option the help names is in the page.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

// The options a help text names: "--word", "--word-word" and the single-dash "-word" ones.
std::set<std::string> HelpOptions(const std::string& help)
{
    std::set<std::string> options;
    std::regex option("(^|[\\s\\[|])(--?[a-z][a-z0-9-]*:?)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[2].str());
    return options;
}

// A manual page's text with roff's escaped dashes made plain.
std::string PageText(const std::string& path)
{
    std::string page = lextest::ReadText(path), plain;
    for (size_t i = 0; i < page.size(); ++i) {
        if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') {
            plain += '-';
            ++i;
        } else if (page[i] == '\\' && i + 2 < page.size() && page[i + 1] == 'f') {
            i += 2; // a font change inside a word
        } else
            plain += page[i];
    }
    return plain;
}

struct ProgramPage {
    const char* exe;
    const char* page;
};

TEST(ManPage, NamesEveryOptionOfTheHelp)
{
    const ProgramPage programs[] = {
        { LEX_GAME_EXE, LEX_SOURCE_DIR "/docs/man/lexitrope2.6" },
        { LEX_SERVER_EXE, LEX_SOURCE_DIR "/docs/man/lexitrope2-server.8" },
    };
    for (const ProgramPage& p : programs) {
        std::string help;
        lextest::RunTool({ p.exe, "--help" }, &help, lextest::ErrorOutput::kWithOutput);
        std::set<std::string> options = HelpOptions(help);
        ASSERT_GE(options.size(), 3u) << p.exe << " --help said:\n" << help;
        std::string page = PageText(p.page);
        ASSERT_FALSE(page.empty()) << p.page;
        for (const std::string& option : options)
            EXPECT_NE(page.find(option), std::string::npos) << p.page << " does not name " << option;
    }
}

} // namespace
