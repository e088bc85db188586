// The file and folder chooser: a small modal dialog of the dialog host in which the player types
// or pastes a path (a leading "~" is the home folder, a relative path starts in the chooser's
// folder), with one choice per file type when the caller gives types. It checks the path before it
// closes: an open chooser wants an existing file the type filter shows, a save chooser a name in an
// existing folder, an object chooser anything that exists.
#pragma once
#include <string>
#include <vector>

namespace host {

enum FileChooserKind { kChooseOpenFile, kChooseSaveFile, kChooseObject };

struct FileChooserRequest {
    int nKind;
    std::string sTitle;
    // The labels of the type choices; the player picks one of them or "All files".
    std::vector<std::string> typeLabels;
    // Where a relative path starts and what the field first shows; empty: the home folder.
    std::string sStartFolder;
    // The caller's filter: whether a file shows under the chosen type (index into typeLabels, -1
    // for all files). Folders always show. Null shows every file.
    bool (*pfnShows)(void* ctx, const char* path, bool isFolder);
    // Told when the player picks a type (-1 for all files).
    void (*pfnTypeChosen)(void* ctx, int index);
    void* pCtx;
};

// Control ids of the chooser dialog, for tests that script it.
enum {
    kChooserPrompt = 1001,
    kChooserPath = 1002,
    kChooserMessage = 1003,
    kChooserAllTypes = 1010, // the type choices follow: 1011, 1012 ...
};

class FileChooser {
public:
    enum { kMaxTypes = 8 };
    // Runs the chooser modally. True with the chosen item's absolute path in *pOut; false when the
    // player cancelled or the chooser could not be shown.
    static bool Run(const FileChooserRequest& req, std::string* pOut);
    // The path the player typed, made absolute: "~" and "~/..." from $HOME, a relative path from
    // folder; trailing separators dropped (the root stays "/"). Empty for an empty text.
    static std::string Resolve(const std::string& sTyped, const std::string& sFolder);
};

} // namespace host
