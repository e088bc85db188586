// For the tests of the checks that read the source tree: its texts line by line, and a scratch tree
// to plant files in, each breach alone, to see that a check finds it.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lextest {

// Each line of text (without its newline) and its number, from 1.
void ForEachLine(const std::string& text, const std::function<void(const std::string& line, int number)>& visit);

// The lines, each ended with a newline: a check's faults as a failure prints them.
std::string Joined(const std::vector<std::string>& lines);

// A tree of files under the test's temporary folder, removed with the object.
class ScratchTree {
public:
    explicit ScratchTree(const char* prefix);
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;
    ~ScratchTree();
    const std::filesystem::path& Root() const { return m_root; }
    // Writes text at rel, a path from the root, making its folders.
    void Write(const std::string& rel, const std::string& text) const;

private:
    std::filesystem::path m_root;
};

// A file planted in a scratch tree (text at file, a path from its root) that a check must find as
// one fault, beginning with file and saying fault.
struct PlantedFault {
    const char* file;
    const char* text;
    const char* fault;
};
// Plants each in turn, alone: the check finds that fault and no other; then what stood at its file
// before is put back (or the file removed).
void ExpectEachFoundAlone(const ScratchTree& tree, const std::vector<PlantedFault>& planted,
    const std::function<std::vector<std::string>()>& check);

} // namespace lextest
