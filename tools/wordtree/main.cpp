// wordtree WORD_LIST OUT_FILE: makes the game's dictionary from a plain word list, one word a line
// (as Debian's word lists are). Only words of 3 to 24 letters a to z are kept, so proper nouns,
// possessives and accented words drop out; the tree is written sorted, so one list always gives the
// same bytes whatever the order of its lines.
#include <cstdio>
#include <fstream>
#include <string>

#include "core/word/QorWordMgr.h"

namespace {

bool Keep(const std::string& word)
{
    if (word.size() < 3 || word.size() > 24)
        return false;
    for (char ch : word)
        if (ch < 'a' || ch > 'z')
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: wordtree WORD_LIST OUT_FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "wordtree: cannot read the word list %s\n", argv[1]);
        return 1;
    }
    CQorWordMgr dict;
    if (!dict.Init(nullptr, nullptr, true, false, true)) {
        fprintf(stderr, "wordtree: cannot set up the dictionary\n");
        return 1;
    }
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Keep(line) && !dict.AddWord(line.c_str())) {
            fprintf(stderr, "wordtree: out of memory at line %d (%s)\n", lines, line.c_str());
            return 1;
        }
    }
    if (in.bad()) {
        fprintf(stderr, "wordtree: read error in %s after line %d\n", argv[1], lines);
        return 1;
    }
    int words = dict.GetTotalWords(nullptr);
    if (words == 0) {
        fprintf(stderr, "wordtree: no word of %s is 3 to 24 letters a to z\n", argv[1]);
        return 1;
    }
    if (!dict.SaveWordTreeToFile(argv[2])) {
        fprintf(stderr, "wordtree: cannot write %s\n", argv[2]);
        return 1;
    }
    printf("wordtree: %d words of %d lines into %s\n", words, lines, argv[2]);
    return 0;
}
