// The link opener: xdg-open gets the address as exactly one argument with no shell between, a
// missing program is reported, and the recording double stands in for tests above.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/LinkOpener.h"
#include "platform/host/fake/ScriptedLinks.h"
#include "support/TestEnv.h"

namespace {

// Puts dir first in PATH while alive.
class CPathFirst {
public:
    // The environment belongs to the whole process, so two of these must end in the reverse order
    // of their creation, or the wrong PATH is restored.
    explicit CPathFirst(const std::string& dir)
    {
        const char* old = getenv("PATH");
        // An unset PATH is not the same as an empty one, so the destructor needs to know which it
        // was.
        m_bHad = old != nullptr;
        m_sOld = old ? old : "";
        setenv("PATH", (dir + ":" + m_sOld).c_str(), 1);
    }
    ~CPathFirst()
    {
        if (m_bHad)
            setenv("PATH", m_sOld.c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    bool m_bHad;
    std::string m_sOld;
};

// Polls for up to 500 * 10 ms, about five seconds, since the program may still be running when
// Open returns. On a timeout the result is empty, which fails the caller's comparison.
std::string WaitForFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 500; i++) {
        // The closing newline is required, so a file that is still empty or cut off mid-line is
        // not accepted.
        if (lextest::ReadFile(path, &bytes) && !bytes.empty() && bytes.back() == '\n')
            return std::string(bytes.begin(), bytes.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string();
}

} // namespace

TEST(LinkOpener, PassesTheAddressAsOneArgumentWithoutAShell)
{
    std::string dir = lextest::MakeTempDir("lex-link");
    std::string out = dir + "/args.txt";
    std::string script = dir + "/xdg-open";
    // The stand-in writes its argument count and its arguments, one a line.
    ASSERT_TRUE(lextest::WriteFile(script,
        "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" + out + ".tmp\" && mv \""
            + out + ".tmp\" \"" + out + "\"\n"));
    chmod(script.c_str(), 0755);
    CPathFirst path(dir);

    // A shell would split this at the space, run touch after the semicolon and expand both id
    // commands. The file pwned would then exist, which the stat below rules out.
    std::string address = "http://example.org/a b?x=1;touch " + dir + "/pwned&y=$(id)`id`";
    ASSERT_TRUE(host::LinkOpener::Open(address.c_str()));
    EXPECT_EQ(WaitForFile(out), "1\n" + address + "\n");
    struct stat st;
    EXPECT_NE(stat((dir + "/pwned").c_str(), &st), 0);
    lextest::RemoveTree(dir);
}

TEST(LinkOpener, RefusesEmptyAndOptionLikeAddressesAndReportsAMissingProgram)
{
    // The failure to start must reach the caller as false, not be lost in a child process.
    EXPECT_FALSE(host::LinkOpener::Spawn("lex-no-such-opener-program", "http://example.org/"));
    {
        host::ScriptedLinks links;
        EXPECT_FALSE(host::LinkOpener::Open(""));
        EXPECT_FALSE(host::LinkOpener::Open(nullptr));
        EXPECT_FALSE(host::LinkOpener::Open("--help"));
        // The refused addresses must be stopped before they reach the double, so none is recorded.
        EXPECT_TRUE(links.Opened().empty());
        EXPECT_TRUE(host::LinkOpener::Open("/home/player/.local/share/LEXITROPE2/"));
        // The double now reports failure, which Open must pass on, yet the address is still
        // recorded as an attempt.
        links.m_bResult = false;
        EXPECT_FALSE(host::LinkOpener::Open("mailto:someone@example.org"));
        EXPECT_EQ(links.Opened(),
            (std::vector<std::string> {
                "/home/player/.local/share/LEXITROPE2/", "mailto:someone@example.org" }));
    }
}
