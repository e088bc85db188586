// The chooser dialog: its layout made for the request, the type choices, and the checks that keep
// it open with a message until the typed path is one the caller can use.
#include "platform/host/FileChooser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <list>

#include "platform/host/DialogHost.h"

namespace host {
namespace {

    const int kWidth = 520;
    const int kMargin = 20;
    const int kRow = 22;

    // An unset or empty HOME falls back to the current directory, and to "/" if that cannot be
    // read, so the result is never empty.
    std::string HomeFolder()
    {
        const char* home = getenv("HOME");
        if (home && *home)
            return home;
        char cwd[4096];
        return getcwd(cwd, sizeof(cwd)) ? cwd : "/";
    }

    const char* PromptFor(int kind)
    {
        switch (kind) {
        case kChooseSaveFile:
            return "Type the path of the file to save:";
        case kChooseObject:
            return "Type the path of the folder or file to choose:";
        default:
            return "Type the path of the file to open:";
        }
    }

    // One chooser layout: a dialog definition and the texts its controls point at. A definition
    // outlives the dialog (the scripted player keeps the controls it was shown), so each layout is
    // made once and kept.
    struct Layout {
        int nKind;
        // Owns the type texts. The radios' pszText point into these strings, so they must not
        // change once the controls are built.
        std::vector<std::string> labels;
        std::vector<DialogControlDef> controls;
        DialogDef def;
    };

    // Kind and labels together are the key: a repeated request gets the layout made earlier, and a
    // new combination adds one that stays until the program ends.
    const DialogDef* LayoutFor(int kind, const std::vector<std::string>& typeLabels)
    {
        // A list never moves its elements, so the &l.def returned earlier stays valid as layouts
        // are added.
        static std::list<Layout> s_layouts;
        // Cut to kMaxTypes before the comparison, so requests that differ only beyond that limit
        // share a layout.
        std::vector<std::string> labels(typeLabels.begin(),
            typeLabels.begin() + std::min(typeLabels.size(), (size_t)FileChooser::kMaxTypes));
        for (const Layout& l : s_layouts) {
            if (l.nKind == kind && l.labels == labels)
                return &l.def;
        }
        s_layouts.push_back(Layout());
        Layout& l = s_layouts.back();
        l.nKind = kind;
        // Copied before the controls are made, because their texts must point at the layout's
        // strings and not at the local ones.
        l.labels = labels;
        int w = kWidth - 2 * kMargin;
        int y = 14;
        l.controls.push_back({ kCtlText, 0, kChooserPrompt, kMargin, y, w, 18, PromptFor(kind), 0, false });
        y += 24;
        l.controls.push_back({ kCtlEdit, 0, kChooserPath, kMargin, y, w, 24, "", 0, false });
        y += 34;
        if (!l.labels.empty()) {
            l.controls.push_back(
                { kCtlRadio, 0, kChooserAllTypes, kMargin, y, w, 20, "All files", 1, false });
            y += kRow;
            for (size_t i = 0; i < l.labels.size(); i++, y += kRow)
                l.controls.push_back({ kCtlRadio, 0, kChooserAllTypes + 1 + (int)i, kMargin, y, w, 20,
                    l.labels[i].c_str(), 1, false });
            y += 6;
        }
        l.controls.push_back({ kCtlText, 0, kChooserMessage, kMargin, y, w, 18, "", 0, false });
        y += 30;
        const char* ok = kind == kChooseSaveFile ? "Save" : kind == kChooseObject ? "Choose" : "Open";
        l.controls.push_back({ kCtlButton, 0, 2, kWidth - kMargin - 180, y, 85, 28, "Cancel", 0, false });
        l.controls.push_back({ kCtlButton, 0, 1, kWidth - kMargin - 85, y, 85, 28, ok, 0, true });
        y += 28 + 14;
        // Filled last, since push_back may move the control array and data() is fixed only now.
        // The height grows with the types: 144 with none, 216 with two (72 for the rows above, 22
        // for "All files", 44 for the types, 6 for the gap, 30 and 42 below). The title is empty
        // because Run sets it on the window.
        l.def = { "FILE_CHOOSER", "", kWidth, y, l.controls.data(), (int)l.controls.size() };
        return &l.def;
    }

    class CChooser : public CDialogHandler {
    public:
        CChooser(const FileChooserRequest& req, const std::string& folder)
            : m_req(req)
            , m_sFolder(folder)
            , m_bConfirmed(false)
            , m_nType(-1)
        {
        }

        // True ends the modal loop. Cancel does so with m_bConfirmed still false, which is how Run
        // tells it from a confirmed path.
        bool OnControlHit(CDialogWindow* d, DialogControl* c, int) override
        {
            int id = c->pDef->nID;
            if (id == 2)
                return true;
            if (id >= kChooserAllTypes) {
                // The inverse of the numbering in LayoutFor: kChooserAllTypes gives -1, the id
                // after it 0, the next 1.
                m_nType = id == kChooserAllTypes ? -1 : id - kChooserAllTypes - 1;
                // Reported at once because pfnShows is passed only the path: the caller has to
                // remember the type for the check made when the dialog is confirmed.
                if (m_req.pfnTypeChosen)
                    m_req.pfnTypeChosen(m_req.pCtx, m_nType);
                return false;
            }
            if (id != 1)
                return false;
            std::string message;
            // LayoutFor puts the path field and the message text in every layout, so these lookups
            // find their controls.
            if (Check(d->FindControlById(kChooserPath)->sText, &message)) {
                m_bConfirmed = true;
                return true;
            }
            d->SetText(d->FindControlById(kChooserMessage), message);
            return false;
        }
        bool OnCommand(CDialogWindow*, DWORD) override { return false; }

        // A reference, so the request must outlive the chooser; in Run it does.
        const FileChooserRequest& m_req;
        std::string m_sFolder;
        std::string m_sPath;
        bool m_bConfirmed;
        int m_nType;

    private:
        bool Shows(const std::string& path) const
        {
            return !m_req.pfnShows || m_req.pfnShows(m_req.pCtx, path.c_str(), false);
        }

        // True when the typed text names an item this chooser may return; else a message for the
        // player.
        bool Check(const std::string& typed, std::string* message)
        {
            std::string path = FileChooser::Resolve(typed, m_sFolder);
            if (path.empty()) {
                *message = "Type a path first.";
                return false;
            }
            struct stat st;
            // stat follows symbolic links: a link to a folder counts as a folder, and a link whose
            // target is gone counts as nothing there.
            bool exists = stat(path.c_str(), &st) == 0;
            bool folder = exists && S_ISDIR(st.st_mode);
            switch (m_req.nKind) {
            // Files and folders both pass, so confirming the prefilled path unchanged returns the
            // start folder.
            case kChooseObject:
                if (!exists) {
                    *message = "Nothing is there.";
                    return false;
                }
                break;
            // The file itself need not exist, only its parent folder. An existing file is accepted
            // like a new name.
            case kChooseSaveFile: {
                std::string parent = path.substr(0, path.find_last_of('/'));
                struct stat pst;
                if (folder) {
                    *message = "That is a folder: add a file name after it.";
                    return false;
                }
                // For "/new.txt" the text before the last slash is empty, and the parent is the
                // root.
                if (stat(parent.empty() ? "/" : parent.c_str(), &pst) != 0 || !S_ISDIR(pst.st_mode)) {
                    *message = "There is no such folder.";
                    return false;
                }
                break;
            }
            default:
                if (!exists) {
                    *message = "There is no such file.";
                    return false;
                }
                if (folder) {
                    *message = "That is a folder: add a file name after it.";
                    return false;
                }
                if (!Shows(path)) {
                    *message = "That file is not of the chosen type.";
                    return false;
                }
                break;
            }
            m_sPath = path;
            return true;
        }
    };

} // namespace

// Trims the text and makes it a full path: with sFolder "/tmp", " b.txt " becomes "/tmp/b.txt",
// and with HOME "/home/me", "~/a/" becomes "/home/me/a". Only "~" alone or before a slash means
// home; "~x" is an ordinary name in the folder. Parts such as ".." are left as typed.
std::string FileChooser::Resolve(const std::string& sTyped, const std::string& sFolder)
{
    std::string s = sTyped;
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    s = s.substr(b, e - b + 1);
    if (s == "~" || s.compare(0, 2, "~/") == 0)
        s = HomeFolder() + s.substr(1);
    else if (s[0] != '/')
        s = (sFolder.empty() ? HomeFolder() : sFolder) + "/" + s;
    // Stops at one character so that "/" survives. Without the trailing slash, the search for the
    // last slash in Check finds the parent and not the path itself.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Returns false both when the dialog cannot be opened and when the player cancels; pOut is
// untouched in either case.
bool FileChooser::Run(const FileChooserRequest& req, std::string* pOut)
{
    std::string folder = req.sStartFolder.empty() ? HomeFolder() : req.sStartFolder;
    const DialogDef* def = LayoutFor(req.nKind, req.typeLabels);
    CDialogWindow dialog;
    dialog.Init(def);
    dialog.m_sTitle = req.sTitle;
    // The slash at the end lets the player type a name straight after the folder; the root already
    // ends in one.
    dialog.SetText(dialog.FindControlById(kChooserPath), folder == "/" ? folder : folder + "/");
    // Present only when the request has type labels. Switching it on agrees with the chooser's
    // initial m_nType of -1, and pfnTypeChosen is not called for this starting choice.
    if (DialogControl* all = dialog.FindControlById(kChooserAllTypes))
        all->nValue = 1;
    if (!DialogHost::Open(&dialog))
        return false;
    CChooser chooser(req, folder);
    DialogHost::RunModal(&dialog, &chooser);
    DialogHost::Close(&dialog);
    if (!chooser.m_bConfirmed)
        return false;
    if (pOut)
        *pOut = chooser.m_sPath;
    return true;
}

} // namespace host
