// The choosers over the host's chooser dialog, with the module state of the one chooser open: the
// active type list and the type the player picked.
#include "lib/clicks/NavServices.h"

#include <cstring>
#include <string>

#include "platform/host/FileChooser.h"

// Runs the host's chooser and converts the path it returns into an FSSpec. The Select functions go
// through RunChooser, which publishes the type list for the length of the run; meanwhile the host
// calls back through the two shims into NavTypeChosen, which records the choice, and
// NavFilterProc, which applies it.
char g_sAddPictureFile[512];

namespace {

bool s_bNavReady = false;
// Valid while a chooser is open (only one at a time).
const FileTypeList* theList = nullptr;
int activeMenuItem = -1;

bool FilterShim(void*, const char* path, bool isFolder)
{
    return NavFilterProc(path, isFolder);
}

void TypeChosenShim(void*, int index)
{
    NavTypeChosen(index);
}

bool RunChooser(int kind, const char* title, const FileTypeList* types, std::string* path)
{
    if (!s_bNavReady)
        InitNavServices();
    host::FileChooserRequest req = {};
    req.nKind = kind;
    req.sTitle = title ? title : "";
    if (types && types->m_nCount > 0 && types->m_pEntries) {
        theList = types;
        for (int i = 0; i < types->m_nCount; i++) {
            // A label may fill its whole 64-byte field without a terminator, so its length is
            // bounded by the field.
            const char* text = types->m_pEntries[i].m_szPopupText;
            req.typeLabels.push_back(
                std::string(text, strnlen(text, sizeof(types->m_pEntries[i].m_szPopupText))));
        }
    }
    // Only the open chooser filters what it lists; the other kinds get no callbacks.
    if (kind == host::kChooseOpenFile) {
        req.pfnShows = FilterShim;
        req.pfnTypeChosen = TypeChosenShim;
    }
    // Every file is listed until the player picks a type.
    activeMenuItem = -1;
    bool ok = host::FileChooser::Run(req, path);
    theList = nullptr;
    activeMenuItem = -1;
    return ok;
}

bool ToSpec(const std::string& path, FSSpec* spec)
{
    FSSpec out;
    int rc = PathToFSSpec(path.c_str(), &out);
    // A path to a file that does not exist is still a valid answer. Other errors return before
    // spec is written.
    if (rc != noErr && rc != fnfErr)
        return false;
    if (spec)
        *spec = out;
    return true;
}

} // namespace

int InitNavServices()
{
    s_bNavReady = true;
    return 1;
}

bool SelectFileName(int save, FSSpec* spec, const char* title, FileTypeList* types)
{
    std::string path;
    if (!RunChooser(save ? host::kChooseSaveFile : host::kChooseOpenFile, title, types, &path))
        return false;
    return ToSpec(path, spec);
}

bool SelectDirectoryName(const char* title, FSSpec* spec)
{
    std::string path;
    if (!RunChooser(host::kChooseObject, title, nullptr, &path))
        return false;
    return ToSpec(path, spec);
}

bool DoAddPictureDialog()
{
    // Emptied first so that a cancel does not leave the path of an earlier call.
    g_sAddPictureFile[0] = 0;
    FSSpec spec;
    if (!SelectFileName(0, &spec, "Select a Picture File to Add", nullptr))
        return false;
    if (!FSSpecToFullPath(&spec, g_sAddPictureFile, sizeof(g_sAddPictureFile))) {
        g_sAddPictureFile[0] = 0;
        return false;
    }
    return true;
}

bool NavFilterProc(const char* path, bool isFolder)
{
    if (!theList || activeMenuItem < 0 || activeMenuItem >= theList->m_nCount || !path || isFolder)
        return true;
    const char* name = strrchr(path, '/');
    name = name ? name + 1 : path;
    size_t len = strlen(name);
    // The length test comes first because a shorter name would put the start before the buffer.
    // For "a.pez" the comparison starts at index 1 and matches ".pez"; "a.PEZ" does not match.
    return len >= 4 && memcmp(name + len - 4, theList->m_pEntries[activeMenuItem].m_szExtension, 4) == 0;
}

void NavTypeChosen(int index)
{
    activeMenuItem = index;
}

void BlockMove(const void* source, void* destination, long length)
{
    if (length > 0 && source && destination)
        memmove(destination, source, (size_t)length);
}
