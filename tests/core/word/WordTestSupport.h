// Helpers the dictionary tests share: a manager that records what its callbacks report, listing a
// manager's words, and an in-memory resource source.
#pragma once
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/rez/QorRez.h"
#include "core/word/QorWordMgr.h"

namespace wordtest {

class RecordingWordMgr : public CQorWordMgr {
public:
    std::vector<std::string> found;
    std::vector<std::string> listed;
    void FindAllPossibleWordsFromChars_Return(const char* word) override { found.push_back(word); }
    void GetAllWords_Return(const char* word) override { listed.push_back(word); }
};

// Every word in iterator order.
inline std::vector<std::string> Words(CQorWordMgr& mgr)
{
    std::vector<std::string> out;
    CQorWordMgrIterator it(&mgr);
    for (const char* w = it.GetFirst(); w; w = it.GetNext())
        out.push_back(w);
    return out;
}

// The tree as the writer puts it in memory.
inline std::string TreeBytes(CQorWordMgr& mgr)
{
    std::vector<char> buf(1 << 22);
    int n = mgr.WriteWordTreeToMem(buf.data(), (int)buf.size());
    return std::string(buf.data(), (size_t)n);
}

// Items held in memory; Get hands out exact-size new[] copies with no terminator, as the archive does.
class MemRez : public CQorRez {
public:
    std::map<std::string, std::string> items;
    bool Get(const char* path, void** data, long* size, char**, int*) override
    {
        auto it = items.find(path ? path : "");
        if (it == items.end())
            return false;
        long n = (long)it->second.size();
        if (!data || n == 0) {
            if (size)
                *size = n;
            return true;
        }
        char* buf = new char[n];
        memcpy(buf, it->second.data(), (size_t)n);
        *data = buf;
        *size = n;
        return true;
    }
};

} // namespace wordtest
