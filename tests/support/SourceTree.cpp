/*
 * Walks text by numbered lines and tries a check of source files against faults planted in a
 * temporary tree. ScratchTree owns its folder from construction to destruction, and
 * ExpectEachFoundAlone writes through it, runs the check and restores the tree before it judges
 * the result.
 */
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TestEnv.h"

namespace lextest {

void ForEachLine(const std::string& text, const std::function<void(const std::string& line, int number)>& visit)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // A closing newline makes no extra line: "a\n\nb\n" visits "a" as 1, "" as 2 and "b" as 3.
    while (std::getline(in, line))
        visit(line, ++number);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

ScratchTree::ScratchTree(const char* prefix) : m_root(MakeTempDir(prefix)) {}

ScratchTree::~ScratchTree()
{
    RemoveTree(m_root.string());
}

void ScratchTree::Write(const std::string& rel, const std::string& text) const
{
    std::filesystem::create_directories((m_root / rel).parent_path());
    std::ofstream(m_root / rel) << text;
}

void ExpectEachFoundAlone(const ScratchTree& tree, const std::vector<PlantedFault>& planted,
    const std::function<std::vector<std::string>()>& check)
{
    for (const PlantedFault& p : planted) {
        std::filesystem::path path = tree.Root() / p.file;
        // Kept apart from the content, since a file that stood empty must come back empty, not be
        // removed.
        bool stood = std::filesystem::exists(path);
        std::string before = stood ? ReadText(path.string()) : std::string();
        tree.Write(p.file, p.text);
        std::vector<std::string> faults = check();
        if (stood)
            tree.Write(p.file, before);
        else
            std::filesystem::remove(path);
        if (faults.size() != 1) {
            ADD_FAILURE() << p.file << ": " << faults.size() << " faults, not one\n" << Joined(faults);
            continue;
        }
        // Searching backwards from position 0 can match only at the start, so 0 means the fault
        // begins with the file.
        EXPECT_EQ(0u, faults[0].rfind(p.file, 0)) << faults[0];
        EXPECT_NE(std::string::npos, faults[0].find(p.fault)) << faults[0];
    }
}

} // namespace lextest
