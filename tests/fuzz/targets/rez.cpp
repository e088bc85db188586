// An archive image (MAIN.REZ and its companions): opened as the game opens one, then every item
// found in its directories fetched whole through the resource interface, as the readers above it
// fetch theirs, and a part of each fetched into a caller's buffer.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "lib/rez/QorRezWrapRezMgr.h"

namespace {

// Every item below dir, by the path the game would ask for ("FOLDER\NAME.TYP"); at most a few
// hundred, so a directory that claims millions costs no more than that.
void FetchAll(CRezMgr& mgr, CQorRezWrapRezMgr& rez, CRezDir* dir, int depth, int& budget)
{
    if (!dir || depth > 16)
        return;
    char type[8], folder[512];
    for (CRezTyp* typ = dir->GetFirstType(); typ; typ = dir->GetNextType(typ)) {
        CRezMgr::TypeToStr(typ->GetType(), type);
        for (CRezItm* item = dir->GetFirstItem(typ); item && budget > 0; item = dir->GetNextItem(item)) {
            --budget;
            item->GetPath(folder, sizeof(folder));
            std::string path = folder[0] == '\\' ? folder + 1 : folder;
            if (!path.empty())
                path += "\\";
            path += std::string(item->GetName() ? item->GetName() : "") + "." + type;
            void* data = nullptr;
            long size = -1;
            // The path may name another item than this one (a damaged directory can hold two of one
            // name), so only the shape of the answer is checked.
            if (rez.Get(path.c_str(), &data, &size, nullptr, nullptr)) {
                FUZZ_CHECK(size >= 0 && (size == 0 || data));
                delete[] static_cast<char*>(data);
            }
            char part[16];
            void* into = part;
            long want = sizeof(part);
            if (rez.Get(path.c_str(), &into, &want, nullptr, nullptr))
                FUZZ_CHECK(into == part && want >= 0 && want <= (long)sizeof(part));
        }
    }
    for (CRezDir* sub = dir->GetFirstSubDir(); sub; sub = dir->GetNextSubDir(sub))
        FetchAll(mgr, rez, sub, depth + 1, budget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRezMgr mgr;
    if (mgr.OpenFromMemory(data, (DWORD)size) != 1)
        return 0;
    CQorRezWrapRezMgr rez(&mgr);
    int budget = 400;
    FetchAll(mgr, rez, mgr.GetRootDir(), 0, budget);
    // A wildcard lookup walks the directories by pattern.
    void* found = nullptr;
    long n = -1;
    char* name = nullptr;
    if (rez.Get("DATA\\*", &found, &n, &name, nullptr)) {
        delete[] static_cast<char*>(found);
        delete[] name;
    }
    mgr.Close();
    return 0;
}
