// Packs a folder tree into a REZ archive. The output is deterministic: entries are sorted by their
// stored names, times and ids are 0, and each directory's item data is written in one stretch so
// the archive can claim to be contiguous. Every name is checked against what the reader can find:
// path lookups split names at separator characters and type codes have at most four letters.
#include "rezpack/RezPack.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezFormat.h"
#include "engine/rez/RezMgr.h"
#include "core/host/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// Builds the archive in memory in two passes. Scanner first turns the folder tree into sorted
// PackDir and PackFile records, refusing names that cannot be stored or would collide, and reads
// no file contents. Writer then walks that tree, appending contents and directory blocks to the
// output while it notes the longest names. The header is reserved before the second pass and
// filled in after it, because the root block's position and the total size are known only then.
// The first failure stops the work and leaves its message in the caller's error string.
struct PackFile {
    std::string sName; // stored name: upper case, without extension
    std::string sType; // upper-case extension
    DWORD dwType;
    std::string sPath;
};

struct PackDir {
    std::string sName;
    std::vector<PackDir> dirs;
    std::vector<PackFile> files;
};

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF.
std::string Upper(const std::string& s)
{
    std::string u = s;
    for (char& c : u)
        c = (char)toupper((unsigned char)c);
    return u;
}

// A name the reader's path lookup can reach: only name characters, and not empty.
bool IsFindableName(const std::string& s)
{
    if (s.empty() || s.size() > (size_t)REZ_MAX_PART)
        return false;
    for (char c : s)
        if (!CRezDir::IsDefaultGoodChar(c))
            return false;
    return true;
}

// Empty text passes, so a file without an extension is accepted and gets the type code made from
// an empty string.
bool IsTypeText(const std::string& s)
{
    if (s.size() > REZ_TYPE_MAX_CHARS)
        return false;
    for (char c : s)
        if (!isalnum((unsigned char)c))
            return false;
    return true;
}

// One Scanner serves the whole recursion. ancestors holds the device and inode of each folder
// between the root and the one being listed, which identifies a folder whatever path led to it.
struct Scanner {
    std::string* pError;
    std::vector<std::pair<dev_t, ino_t>> ancestors;

    bool Fail(const std::string& what, const std::string& path)
    {
        *pError = what + ": " + path;
        return false;
    }

    bool Scan(const std::string& path, PackDir* dir)
    {
        struct stat st;
        // stat follows symbolic links, so linked folders and files are packed as if they stood
        // here. That is why the loop check below is needed.
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Fail("not a folder", path);
        for (const auto& a : ancestors)
            if (a.first == st.st_dev && a.second == st.st_ino)
                return Fail("a link leads back into a folder being packed", path);
        // The root is scanned with an empty list, so it counts as the first of the REZ_MAX_DEPTH
        // levels.
        if (ancestors.size() >= (size_t)REZ_MAX_DEPTH)
            return Fail("folders nested too deep", path);

        std::error_code ec;
        std::vector<std::string> names;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        if (ec)
            return Fail("cannot list the folder (" + ec.message() + ")", path);
        // A directory listing comes in no fixed order. Sorting it makes the scan, and the first
        // fault reported, the same from run to run.
        std::sort(names.begin(), names.end());

        // Added only after the loop check, or a folder would match itself. The matching pop_back
        // lets two sibling links lead to the same folder, since only a folder inside itself is
        // refused.
        ancestors.emplace_back(st.st_dev, st.st_ino);
        std::set<std::string> dirNames;
        std::set<std::pair<std::string, DWORD>> itemKeys;
        for (const std::string& name : names) {
            std::string full = path + "/" + name;
            struct stat est;
            if (stat(full.c_str(), &est) != 0)
                return Fail("cannot read", full);
            if (S_ISDIR(est.st_mode)) {
                if (!IsFindableName(name))
                    return Fail("folder name holds a separator character or is empty", full);
                PackDir sub;
                sub.sName = Upper(name);
                if (!dirNames.insert(sub.sName).second)
                    return Fail("two folders differ only in case", full);
                if (!Scan(full, &sub))
                    return false;
                dir->dirs.push_back(std::move(sub));
                continue;
            }
            if (!S_ISREG(est.st_mode))
                return Fail("not a regular file", full);
            // The last dot splits the name, so "hit.wav" becomes HIT with type WAV. Without a dot
            // substr(0, npos) keeps the whole name. A name such as ".cfg" leaves nothing before
            // the dot and is refused.
            size_t dot = name.rfind('.');
            PackFile file;
            file.sName = Upper(name.substr(0, dot));
            file.sType = dot == std::string::npos ? "" : Upper(name.substr(dot + 1));
            if (!IsFindableName(file.sName))
                return Fail("file name holds a separator character or is empty", full);
            if (!IsTypeText(file.sType))
                return Fail("extension is longer than 4 characters or not letters and digits", full);
            file.dwType = CRezMgr::StrToType(file.sType.c_str());
            if ((uint64_t)est.st_size > 0xFFFFFFFFu)
                return Fail("file too large for an archive", full);
            // Name and type together make the key, so HIT.WAV and HIT.TXT can share a folder while
            // hit.wav and HIT.WAV cannot.
            if (!itemKeys.insert({ file.sName, file.dwType }).second)
                return Fail("two files differ only in case", full);
            file.sPath = full;
            dir->files.push_back(std::move(file));
        }
        ancestors.pop_back();
        // A second sort is needed because raising letters to upper case can change the order: "a"
        // comes after "B" in the listing, but A comes before B as stored.
        std::sort(dir->dirs.begin(), dir->dirs.end(),
            [](const PackDir& a, const PackDir& b) { return a.sName < b.sName; });
        std::sort(dir->files.begin(), dir->files.end(), [](const PackFile& a, const PackFile& b) {
            return a.sName != b.sName ? a.sName < b.sName : a.sType < b.sType;
        });
        return true;
    }
};

struct Writer {
    std::vector<uint8_t>* pOut;
    std::string* pError;
    DWORD dwLongestDirName = 0;
    DWORD dwLongestItemName = 0;

    void PutU32(std::vector<uint8_t>* v, DWORD x)
    {
        BYTE b[4];
        RezPutU32(b, x);
        v->insert(v->end(), b, b + 4);
    }

    void PutString(std::vector<uint8_t>* v, const std::string& s)
    {
        v->insert(v->end(), s.begin(), s.end());
        v->push_back(0);
    }

    bool Append(const std::string& path, DWORD* pos, DWORD* size)
    {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) {
            *pError = "cannot read: " + path;
            return false;
        }
        // The start was below the 4 GiB limit when the previous step passed Fits, so the cast
        // below keeps its value. The size is taken from the bytes really read, not from the scan,
        // as the file may have changed since.
        size_t start = pOut->size();
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
            pOut->insert(pOut->end(), buf, buf + n);
        bool ok = !ferror(f);
        fclose(f);
        if (!ok) {
            *pError = "cannot read: " + path;
            return false;
        }
        *pos = (DWORD)start;
        *size = (DWORD)(pOut->size() - start);
        return Fits();
    }

    bool Fits()
    {
        if (pOut->size() <= 0xFFFFFFFFu)
            return true;
        *pError = "the archive would pass 4 GiB";
        return false;
    }

    // Writes the directory's item data, then its subdirectories, then its own block; a directory
    // without entries gets no block (position and size 0).
    bool Write(const PackDir& dir, DWORD* blockPos, DWORD* blockSize)
    {
        // Positions are collected first because the block names the place of each child, and those
        // places are fixed only once the children are in the output.
        std::vector<DWORD> filePos(dir.files.size()), fileSize(dir.files.size());
        for (size_t i = 0; i < dir.files.size(); i++)
            if (!Append(dir.files[i].sPath, &filePos[i], &fileSize[i]))
                return false;
        std::vector<DWORD> subPos(dir.dirs.size()), subSize(dir.dirs.size());
        for (size_t i = 0; i < dir.dirs.size(); i++)
            if (!Write(dir.dirs[i], &subPos[i], &subSize[i]))
                return false;

        std::vector<uint8_t> block;
        for (size_t i = 0; i < dir.dirs.size(); i++) {
            PutU32(&block, REZ_ENTRY_DIR);
            PutU32(&block, subPos[i]);
            PutU32(&block, subSize[i]);
            PutU32(&block, 0); // time
            PutString(&block, dir.dirs[i].sName);
            // The extra 1 counts the terminating zero, so SOUNDS counts as 7.
            dwLongestDirName = std::max(dwLongestDirName, (DWORD)dir.dirs[i].sName.size() + 1);
        }
        for (size_t i = 0; i < dir.files.size(); i++) {
            PutU32(&block, REZ_ENTRY_ITEM);
            PutU32(&block, filePos[i]);
            PutU32(&block, fileSize[i]);
            PutU32(&block, 0); // time
            PutU32(&block, 0); // id
            PutU32(&block, dir.files[i].dwType);
            PutU32(&block, 0); // key count
            PutString(&block, dir.files[i].sName);
            PutString(&block, ""); // description
            dwLongestItemName = std::max(dwLongestItemName, (DWORD)dir.files[i].sName.size() + 1);
        }
        *blockPos = block.empty() ? 0 : (DWORD)pOut->size();
        *blockSize = (DWORD)block.size();
        pOut->insert(pOut->end(), block.begin(), block.end());
        return Fits();
    }
};

void PutPadded(uint8_t* at, const std::string& text, size_t width)
{
    // Text shorter than the field is filled out with spaces and longer text is cut. No terminating
    // zero is written.
    memset(at, ' ', width);
    memcpy(at, text.data(), std::min(text.size(), width));
}

} // namespace

bool RezPackFolder(
    const std::string& folder, const std::string& title, std::vector<uint8_t>* out, std::string* error)
{
    PackDir root;
    Scanner scanner { error, {} };
    if (!scanner.Scan(folder, &root))
        return false;

    // Reserving the header first makes the positions taken from the output's size count from the
    // start of the archive. Header bytes not set below stay 0.
    out->assign(REZ_HEADER_SIZE, 0);
    Writer writer { out, error };
    DWORD rootPos = 0, rootSize = 0;
    if (!writer.Write(root, &rootPos, &rootSize))
        return false;

    // Taken only after Write is done, because appending can move the vector's storage.
    uint8_t* h = out->data();
    h[REZ_HDR_CR] = 0x0D;
    PutPadded(h + REZ_HDR_TEXT, "Lexitrope 2 resource archive", REZ_HDR_TEXT_SIZE);
    h[REZ_HDR_LF] = 0x0A;
    PutPadded(h + REZ_HDR_TITLE, title, REZ_HDR_TITLE_SIZE);
    h[REZ_HDR_EOF] = 0x1A;
    RezPutU32(h + REZ_HDR_VERSION, REZ_FORMAT_VERSION);
    RezPutU32(h + REZ_HDR_ROOT_POS, rootPos);
    RezPutU32(h + REZ_HDR_ROOT_SIZE, rootSize);
    RezPutU32(h + REZ_HDR_ROOT_TIME, 0);
    RezPutU32(h + REZ_HDR_NEXT_WRITE, (DWORD)out->size());
    RezPutU32(h + REZ_HDR_LARGEST + 4, writer.dwLongestDirName);
    RezPutU32(h + REZ_HDR_LARGEST + 8, writer.dwLongestItemName);
    h[REZ_HDR_CONTIGUOUS] = 1;
    return true;
}

bool RezPackToFile(const std::string& folder, const std::string& outFile, std::string* error)
{
    std::string title = fs::path(outFile).stem().string();
    std::vector<uint8_t> bytes;
    if (!RezPackFolder(folder, title, &bytes, error))
        return false;
    if (!host::WriteFileAtomic(outFile.c_str(), bytes.data(), bytes.size(), "rezpack", &host::kBuildOutput)) {
        *error = "cannot write: " + outFile;
        return false;
    }
    return true;
}
