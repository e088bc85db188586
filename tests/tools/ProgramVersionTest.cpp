// One version everywhere: what both programs print, what the title and the posts carry, and what the
// packages, the AppStream metadata and the manual pages say; and the server's command line answering
// as the game's does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/kit/ShellGlobals.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(ProgramVersion, IsTheProjectsEverywhere)
{
    const std::string v = LEX_VERSION;
    std::string out;
    EXPECT_EQ(lextest::RunTool({ LEX_GAME_EXE, "--version" }, &out), 0);
    EXPECT_EQ(out, "lexitrope2 " + v + "\n");
    EXPECT_EQ(lextest::RunTool({ LEX_SERVER_EXE, "--version" }, &out), 0);
    EXPECT_EQ(out, "lexitrope2-server " + v + "\n");
    // The title's corner and the posts: "v", the version, then the build's suffix.
    EXPECT_EQ(std::string(g_sVersionString).rfind("v" + v, 0), 0u) << g_sVersionString;

    EXPECT_NE(FirstLine(lextest::ReadText(LEX_SOURCE_DIR "/debian/changelog")).find("(" + v + ")"), std::string::npos)
        << "debian/changelog's newest entry is not " << v;
    std::string meta = lextest::ReadText(LEX_SOURCE_DIR "/data/desktop/org.lexitrope2.lexitrope2.metainfo.xml");
    size_t release = meta.find("<release ");
    ASSERT_NE(release, std::string::npos);
    EXPECT_NE(FirstLine(meta.substr(release)).find("version=\"" + v + "\""), std::string::npos)
        << "the metainfo's newest release: " << FirstLine(meta.substr(release));
    for (const char* page : { LEX_SOURCE_DIR "/docs/man/lexitrope2.6", LEX_SOURCE_DIR "/docs/man/lexitrope2-server.8" })
        EXPECT_NE(FirstLine(lextest::ReadText(page)).find("\"Lexitrope 2 " + v + "\""), std::string::npos)
            << page << ": " << FirstLine(lextest::ReadText(page));
}

// --help and --version on the standard output with status 0; a mistake named in one line of the
// error output with status 2, and nothing started.
TEST(ServerOptions, HelpVersionAndMistakesAnswerAsTheGamesDo)
{
    struct {
        std::vector<std::string> args;
        int rc;
        const char* says; // on the standard output for status 0, the error output else
    } cases[] = {
        { { "--help" }, 0, "--max-connections N" },
        { { "-h" }, 0, "--party-tcp-port" },
        { { "--port", "0", "--version" }, 0, "lexitrope2-server " LEX_VERSION "\n" },
        { { "--verison" }, 2, "lexitrope2-server: unknown option '--verison' (see --help)\n" },
        { { "--frobnicate", "1" }, 2, "unknown option '--frobnicate' (see --help)" },
        { { "port" }, 2, "unknown option 'port'" },
        { { "--port" }, 2, "a value must follow '--port' (see --help)" },
        { { "--port", "http" }, 2, "not a port number for --port: 'http'" },
        { { "--party-tcp-port", "70000" }, 2, "not a port number for --party-tcp-port: '70000'" },
        { { "--backlog", "0" }, 2, "not a count for --backlog: '0'" },
        { { "--party-max-games" }, 2, "a value must follow '--party-max-games'" },
        { { "--party-max-games", "many" }, 2, "not a value for --party-max-games: 'many'" },
    };
    for (auto& c : cases) {
        std::vector<std::string> argv = { LEX_SERVER_EXE };
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string out, all;
        int rc = lextest::RunTool(argv, &out, lextest::ErrorOutput::kDiscard);
        EXPECT_EQ(rc, c.rc) << c.args[0];
        EXPECT_EQ(lextest::RunTool(argv, &all, lextest::ErrorOutput::kWithOutput), c.rc) << c.args[0];
        if (c.rc == 0) {
            EXPECT_NE(out.find(c.says), std::string::npos) << c.args[0] << " wrote: " << out;
            EXPECT_EQ(all, out) << c.args[0] << " wrote on its error output";
        } else {
            EXPECT_EQ(out, "") << c.args[0] << " wrote on its standard output";
            EXPECT_NE(all.find(c.says), std::string::npos) << c.args[0] << " said: " << all;
            EXPECT_EQ(all.find('\n'), all.size() - 1) << c.args[0] << ": not one line: " << all;
        }
    }
}

} // namespace
