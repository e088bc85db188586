// artgen: draws every picture of the game from the manifest data/art/images.txt, in the house style of
// data/art/style.txt and with the wording of data/art/text-english.txt, into the folder packed into
// the main archive. A manifest line is "NAME recipe key=value ..."; {A..Z}, {0..9} and {a,b,c} in the
// name write a family at once, $1 and $2 in the values standing for the expanded parts. NAME_X_Y is
// the image set whose frames are the files NAME/IMAGES/X/Y/<frame>.PNG (SKINS_T_X: SKINS/T/X); a name with "/" is one
// picture at that path (screens). "todo" in place of a recipe lists a set not drawn yet.
//   artgen [--jobs N] [--list FILE] [--overlay LAYOUTS DIR] STYLE TEXTS MANIFEST OUTDIR
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "artgen/ArtRecipes.h"
#include "artgen/ArtShapes.h"
#include "synth/RecipeFile.h"
#include "core/host/AtomicFile.h"

namespace {

// One expanded name of a manifest line: a line whose name has {...} groups gives several of these,
// each with its own params after $ substitution. Once ReadManifest has accepted an entry, w and h
// lie in 1 to 2048 and frames is not empty.
struct ArtLine {
    std::string sName; // set name or explicit path
    std::string sRecipe;
    CSynthParams params;
    // Frame numbers as they appear in the file names, in the order the manifest gives them, which
    // need not be ascending or start at 1. A picture named by path holds the single number 1, so
    // the drawing loop treats both kinds alike.
    std::vector<int> frames;
    int w = 0, h = 0;
    // Kept only for messages: entries expanded from one manifest line share its number.
    int nLine = 0;
    bool bPath = false;
};

// Reads a list of numbers and ranges: "1,3-5" appends 1, 3, 4, 5. A minus sign counts as the range
// dash, so "-5" is refused for its empty first half and no negative frame gets through. On
// failure, numbers already appended stay in out, so the caller must drop the entry.
bool ParseFrames(const std::string& s, std::vector<int>* out)
{
    for (const std::string& part : ArtSplit(s, ',')) {
        size_t dash = part.find('-');
        char* end = nullptr;
        if (dash == std::string::npos) {
            long v = strtol(part.c_str(), &end, 10);
            // strtol stops at the first character it can't use, so a non-zero *end means stray
            // text. An empty part leaves end on the terminator and would pass as 0, hence the
            // second test.
            if (*end || part.empty())
                return false;
            out->push_back((int)v);
        } else {
            std::string first = part.substr(0, dash), last = part.substr(dash + 1);
            long a = strtol(first.c_str(), &end, 10);
            // The verdict on the first number has to be taken now, because the next strtol
            // overwrites end.
            bool bad = *end || first.empty();
            long b = strtol(last.c_str(), &end, 10);
            // A range may run forwards over at most 201 frames: "1-201" passes, "1-202" and "5-3"
            // do not. The bound keeps a mistyped number from filling the list.
            if (bad || *end || last.empty() || b < a || b - a > 200)
                return false;
            for (long v = a; v <= b; ++v)
                out->push_back((int)v);
        }
    }
    return !out->empty();
}

// Expands the first {...} group of text; each result carries the values chosen so far.
void Expand(const std::string& text, std::vector<std::string> vars, std::vector<std::pair<std::string, std::vector<std::string>>>* out,
    std::string* error)
{
    // Recursion ends when no group is left; the finished name is then stored with its values, $1
    // being the leftmost group. "A_{0..1}_{x,y}" gives A_0_x, A_0_y, A_1_x, A_1_y, so the last
    // group changes fastest.
    size_t open = text.find('{');
    if (open == std::string::npos) {
        out->push_back({ text, vars });
        return;
    }
    size_t close = text.find('}', open);
    if (close == std::string::npos) {
        *error = "an unclosed { in " + text;
        return;
    }
    std::string inner = text.substr(open + 1, close - open - 1);
    std::vector<std::string> values;
    size_t dots = inner.find("..");
    if (dots != std::string::npos) {
        std::string a = inner.substr(0, dots), b = inner.substr(dots + 2);
        // Letter ranges need exactly one character on each side. Others go through atoi, so
        // leading zeros are lost: {08..10} gives 8, 9, 10.
        if (a.size() == 1 && b.size() == 1 && isalpha((unsigned char)a[0])) {
            for (char c = a[0]; c <= b[0]; ++c)
                values.push_back(std::string(1, c));
        } else {
            for (int v = atoi(a.c_str()); v <= atoi(b.c_str()); ++v)
                values.push_back(std::to_string(v));
        }
    } else {
        values = ArtSplit(inner, ',');
    }
    for (const std::string& v : values) {
        std::vector<std::string> next = vars;
        next.push_back(v);
        // The chosen value replaces the group and the new text is searched from its start again,
        // which makes the next group the first one. next is a copy, so sibling values don't see
        // each other's choices.
        Expand(text.substr(0, open) + v + text.substr(close + 1), next, out, error);
    }
}

// Replaces $1 to $9 with the values Expand chose. A $ before anything else, including 0, is copied
// as it is; "$12" is the first value followed by a 2; a number beyond the groups in the name gives
// nothing. Inserted text is not searched for further $ signs.
std::string Substitute(const std::string& s, const std::vector<std::string>& vars)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '$' && i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '9') {
            size_t k = (size_t)(s[i + 1] - '1');
            out += k < vars.size() ? vars[k] : "";
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool ReadManifest(const std::string& path, std::vector<ArtLine>* lines, std::vector<ArtLine>* todo)
{
    std::vector<std::pair<int, std::string>> raw;
    std::string error;
    if (!ReadRecipeLines(path, &raw, &error)) {
        fprintf(stderr, "artgen: %s\n", error.c_str());
        return false;
    }
    for (auto& l : raw) {
        size_t sp = l.second.find(' ');
        // Without a space the whole line is the name and rest stays empty; such a line is refused
        // below because it has no recipe.
        std::string name = l.second.substr(0, sp), rest = sp == std::string::npos ? "" : l.second.substr(sp);
        std::vector<std::pair<std::string, std::vector<std::string>>> names;
        Expand(name, {}, &names, &error);
        if (!error.empty()) {
            fprintf(stderr, "artgen: %s:%d: %s\n", path.c_str(), l.first, error.c_str());
            return false;
        }
        for (auto& n : names) {
            ArtLine a;
            a.sName = n.first;
            a.nLine = l.first;
            a.bPath = n.first.find('/') != std::string::npos;
            // Parsing is done for each expanded name, not once per line, since $1 and $2 give
            // every name its own values.
            if (!a.params.Parse(Substitute(rest, n.second), &error) || a.params.Wave().empty()) {
                fprintf(stderr, "artgen: %s:%d: %s\n", path.c_str(), l.first,
                    error.empty() ? "a line needs a recipe after the name" : error.c_str());
                return false;
            }
            a.sRecipe = a.params.Wave();
            std::string size = a.params.Text("size", "");
            // The empty default makes sscanf find no numbers, so a missing size= ends in the same
            // message as an unreadable one.
            if (sscanf(size.c_str(), "%dx%d", &a.w, &a.h) != 2 || a.w <= 0 || a.h <= 0 || a.w > 2048 || a.h > 2048) {
                fprintf(stderr, "artgen: %s:%d: %s needs size=WxH, not '%s'\n", path.c_str(), l.first, a.sName.c_str(),
                    size.c_str());
                return false;
            }
            if (!a.bPath && !ParseFrames(a.params.Text("frames", "1"), &a.frames)) {
                fprintf(stderr, "artgen: %s:%d: %s: cannot read frames=%s\n", path.c_str(), l.first, a.sName.c_str(),
                    a.params.Text("frames", "").c_str());
                return false;
            }
            if (a.bPath)
                a.frames = { 1 };
            if (a.sRecipe == "todo") {
                todo->push_back(a);
                continue;
            }
            // The workers call the function that ArtFindRecipe returns without testing it; this
            // check is what lets them.
            if (!ArtFindRecipe(a.sRecipe)) {
                fprintf(stderr, "artgen: %s:%d: unknown recipe %s\n", path.c_str(), l.first, a.sRecipe.c_str());
                return false;
            }
            lines->push_back(a);
        }
    }
    return true;
}

// GAME_BUTTONS_OK -> GAME/IMAGES/BUTTONS/OK.
std::string SetFolder(const std::string& name)
{
    // Only the first '_' divides the name; later ones become folder levels. Without any '_', u + 1
    // wraps to 0 and the whole name serves as both parts.
    size_t u = name.find('_');
    std::string rest = name.substr(u + 1);
    std::replace(rest.begin(), rest.end(), '_', '/');
    // A theme's pictures lie in its own folder SKINS\<theme>, not under an IMAGES folder.
    if (name.substr(0, u) == "SKINS")
        return "SKINS/" + rest;
    return name.substr(0, u) + "/IMAGES/" + rest;
}

// Path below the output folder. The duplicate check and the drawing both use it, so they agree on
// what counts as the same file. For a picture named by path the frame number plays no part.
std::string FramePath(const ArtLine& a, int frame)
{
    if (a.bPath)
        return a.sName + ".PNG";
    return SetFolder(a.sName) + "/" + std::to_string(frame) + ".PNG";
}

// Draws the layout rectangles and points of data/art/layouts.txt over the screens they belong to.
bool WriteOverlays(const std::string& layouts, const std::string& outDir, const std::string& dir)
{
    std::vector<std::pair<int, std::string>> raw;
    std::string error;
    if (!ReadRecipeLines(layouts, &raw, &error)) {
        fprintf(stderr, "artgen: %s\n", error.c_str());
        return false;
    }
    for (auto& l : raw) {
        size_t sp = l.second.find(' ');
        std::string picture = l.second.substr(0, sp);
        CSynthParams p;
        // A layout line has only a picture name before its values, so the word "overlay" is put
        // where the parser expects a recipe.
        if (!p.Parse("overlay " + (sp == std::string::npos ? "" : l.second.substr(sp)), &error)) {
            fprintf(stderr, "artgen: %s:%d: %s\n", layouts.c_str(), l.first, error.c_str());
            return false;
        }
        // The picture is read back from the output folder, so it has to be drawn before this runs.
        std::string in = outDir + "/" + picture + ".PNG";
        cairo_surface_t* s = cairo_image_surface_create_from_png(in.c_str());
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            fprintf(stderr, "artgen: %s:%d: cannot read %s\n", layouts.c_str(), l.first, in.c_str());
            // On failure cairo returns an error surface instead of null, so its status can be read
            // and it is still released.
            cairo_surface_destroy(s);
            return false;
        }
        cairo_t* cr = cairo_create(s);
        cairo_set_line_width(cr, 1);
        // Rectangles are separated by '/', each with two corners x0:y0:x1:y1, not a corner and a
        // size. "10:20:110:60" gives a box 100 wide and 40 high. An entry without exactly four
        // fields is passed over silently.
        for (const std::string& r : ArtSplit(p.Text("rect", ""), '/')) {
            std::vector<std::string> f = ArtSplit(r, ':');
            if (f.size() != 4)
                continue;
            double x0 = atof(f[0].c_str()), y0 = atof(f[1].c_str()), x1 = atof(f[2].c_str()), y1 = atof(f[3].c_str());
            // The half pixel puts the one-pixel line on pixel centres; on whole coordinates it
            // would blur over two rows or columns.
            cairo_rectangle(cr, x0 + 0.5, y0 + 0.5, x1 - x0, y1 - y0);
            cairo_set_source_rgba(cr, 1, 0, 0, 0.9);
            cairo_stroke(cr);
        }
        // Points are x:y pairs, also separated by '/', and each becomes a cross reaching 8 pixels
        // to every side.
        for (const std::string& r : ArtSplit(p.Text("point", ""), '/')) {
            std::vector<std::string> f = ArtSplit(r, ':');
            if (f.size() != 2)
                continue;
            double x = atof(f[0].c_str()), y = atof(f[1].c_str());
            cairo_move_to(cr, x - 8, y);
            cairo_line_to(cr, x + 8, y);
            cairo_move_to(cr, x, y - 8);
            cairo_line_to(cr, x, y + 8);
            cairo_set_source_rgba(cr, 0, 1, 1, 1);
            cairo_stroke(cr);
        }
        // The surface keeps its own reference, so it can still be written after the context is
        // gone.
        cairo_destroy(cr);
        std::string name = picture;
        // Flattens the path into one file name: A/B becomes A_B-layout.png in dir.
        std::replace(name.begin(), name.end(), '/', '_');
        std::string out = dir + "/" + name + "-layout.png";
        MakeParentDirs(out);
        if (cairo_surface_write_to_png(s, out.c_str()) != CAIRO_STATUS_SUCCESS) {
            fprintf(stderr, "artgen: cannot write %s\n", out.c_str());
            cairo_surface_destroy(s);
            return false;
        }
        cairo_surface_destroy(s);
    }
    return true;
}

} // namespace

// Returns 2 for a wrong command line, 1 for a failure in the data, drawing or writing, and 0
// otherwise. Everything that can be checked without drawing is checked before the threads start.
int main(int argc, char** argv)
{
    std::string listFile, overlayLayouts, overlayDir;
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1. The
    // ceiling of 6 holds for the default only: --jobs 16 starts 16 threads.
    int jobs = (int)std::min(6u, std::max(1u, std::thread::hardware_concurrency()));
    int i = 1;
    // Options come before the four plain arguments. Each branch tests that its values are there,
    // so an option lacking one ends as an unknown option.
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        if (!strcmp(argv[i], "--list") && i + 1 < argc) {
            listFile = argv[++i];
        } else if (!strcmp(argv[i], "--jobs") && i + 1 < argc) {
            jobs = std::max(1, atoi(argv[++i]));
        } else if (!strcmp(argv[i], "--overlay") && i + 2 < argc) {
            overlayLayouts = argv[++i];
            overlayDir = argv[++i];
        } else {
            fprintf(stderr, "artgen: unknown option %s (see the usage in tools/artgen/main.cpp)\n", argv[i]);
            return 2;
        }
    }
    if (argc - i != 4) {
        fprintf(stderr, "usage: artgen [--jobs N] [--list FILE] [--overlay LAYOUTS DIR] STYLE TEXTS MANIFEST OUTDIR\n");
        return 2;
    }
    CArtStyle style;
    CArtTexts texts;
    std::string error;
    if (!style.Load(argv[i], &error) || !texts.Load(argv[i + 1], &error)) {
        fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    std::vector<ArtLine> lines, todo;
    if (!ReadManifest(argv[i + 2], &lines, &todo))
        return 1;
    std::string outDir = argv[i + 3];
    // Every (picture, frame) is drawn once: a second line for it is a manifest mistake.
    std::set<std::string> seen;
    // Has to finish before the threads start, or two workers could write one file at the same
    // time. Comparing paths also catches a set and a picture named by path that meet in one file.
    for (const ArtLine& a : lines)
        for (int f : a.frames)
            if (!seen.insert(FramePath(a, f)).second) {
                fprintf(stderr, "artgen: %s:%d: %s frame %d is drawn twice\n", argv[i + 2], a.nLine, a.sName.c_str(), f);
                return 1;
            }
    std::atomic<size_t> next(0);
    std::atomic<int> frames(0);
    std::mutex lock;
    std::vector<std::string> failures;
    // next++ hands each worker a different line, and all frames of that line are drawn by that
    // worker in order. lines does not change while the threads run, so it is read without the
    // lock. A failed frame doesn't end the loop, so one run reports the failures of all lines.
    auto worker = [&]() {
        for (;;) {
            size_t k = next++;
            if (k >= lines.size())
                return;
            const ArtLine& a = lines[k];
            for (size_t fi = 0; fi < a.frames.size(); ++fi) {
                cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.w, a.h);
                cairo_t* cr = cairo_create(s);
                // Carries the frame number and its position separately: with frames=3,5 the second
                // job has frame 5, position 1 and count 2.
                ArtJob job { &a.params, &style, &texts, a.sName, a.w, a.h, a.frames[fi], (int)fi, (int)a.frames.size() };
                bool ok = ArtFindRecipe(a.sRecipe)(cr, job);
                // Taken before cairo_destroy, after which the context may not be used. Cairo keeps
                // the first error of a context, so one look at the end covers the whole drawing.
                cairo_status_t status = cairo_status(cr);
                cairo_destroy(cr);
                std::string path = outDir + "/" + FramePath(a, a.frames[fi]);
                std::string e;
                bool opaque = ArtRecipeIsOpaque(a.sRecipe, a.params);
                // The order matters: folder and file are touched only after the recipe and cairo
                // have both succeeded.
                if (ok && status == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) == a.w
                    && cairo_image_surface_get_height(s) == a.h && MakeParentDirs(path)
                    && ArtWritePng(s, path, opaque, &e)) {
                    ++frames;
                } else {
                    // Guards failures alone; the frame counter is atomic and needs no lock.
                    std::lock_guard<std::mutex> g(lock);
                    failures.push_back(a.sName + " frame " + std::to_string(a.frames[fi]) + ": "
                        + (e.empty() ? cairo_status_to_string(status) : e));
                }
                cairo_surface_destroy(s);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t)
        threads.emplace_back(worker);
    // After the joins no worker is left, so failures and the problem lists of style and texts can
    // be read without the lock.
    for (std::thread& t : threads)
        t.join();
    std::vector<std::string> problems = failures;
    // Many frames can run into the same missing style or text entry, so each such message is added
    // once, after the drawing failures.
    for (auto* list : { &style.m_aryProblems, &texts.m_aryProblems })
        for (const std::string& p : *list)
            if (std::find(problems.begin(), problems.end(), p) == problems.end())
                problems.push_back(p);
    for (const std::string& p : problems)
        fprintf(stderr, "artgen: %s\n", p.c_str());
    // Pictures already written stay on disk, but no listing or overlay is made from a run with
    // problems.
    if (!problems.empty())
        return 1;
    if (!listFile.empty()) {
        // The listing the data linter checks the archive against: one line per drawn set line
        // ("set NAME WxH frames") or picture ("picture PATH WxH"), and the sets still to draw.
        std::ostringstream out;
        for (const ArtLine& a : lines) {
            if (a.bPath) {
                out << "picture " << a.sName << " " << a.w << "x" << a.h << "\n";
                continue;
            }
            out << "set " << a.sName << " " << a.w << "x" << a.h << " ";
            // Frames are written out one by one, so frames=1-3 in the manifest becomes 1,2,3 here.
            for (size_t k = 0; k < a.frames.size(); ++k)
                out << (k ? "," : "") << a.frames[k];
            out << "\n";
        }
        for (const ArtLine& a : todo)
            out << "todo " << a.sName << " " << a.params.Text("pri", "P2") << "\n";
        if (!host::WriteFileAtomic(listFile, out.str(), "artgen", &host::kBuildOutput)) {
            fprintf(stderr, "artgen: cannot write %s\n", listFile.c_str());
            return 1;
        }
    }
    // Comes last because it loads the finished pictures from the output folder.
    if (!overlayLayouts.empty() && !WriteOverlays(overlayLayouts, outDir, overlayDir))
        return 1;
    printf("artgen: %d frames in %zu lines, %zu sets still to draw\n", frames.load(), lines.size(), todo.size());
    return 0;
}
