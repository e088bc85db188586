// The layering of the source tree, checked on every file of src/, tools/ and server/: no include runs from a
// lower layer to a higher one, and only the host layer (and the few files named below) talks to
// SDL, EGL, OpenGL or curl directly; and no more than four modules of src/ and server/ include each
// other round in a knot. The rule lives here and in docs/architecture.md; a new folder has to be
// given a place in it before its first file builds green.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/kit/CommandIds.h"
#include "core/web/WebWire.h"
#include "platform/host/KeyBindings.h"
#include "support/SourceTree.h"
#include "support/TestEnv.h"

namespace {

namespace fs = std::filesystem;
using lextest::Joined;

// Every unit of the tree and the units it may include besides itself. Units are src/ folders, most
// specific first; "main" is src/main.cpp, "server" everything under server/, "tools" everything under
// tools/. Lowest first:
//   std <- core <- platform/host <- platform/win <- platform/ddraw, platform/dsound <- engine <- lib
//       <- game/kit <- game/puzzle <- game/online <- game/shell <- main, tools
// The display-free core (src/core) sits under every layer of the game, and the server sees it alone.
// The host's test doubles (platform/host/fake) sit beside the game: only tests and tools use them.
// Inside the game: kit is the toolbox everything shares; puzzle is the word puzzle and the mode
// managers; online (web clients, party communication) may use the puzzle's model but the puzzle
// never sees online; shell (every screen, the screen table, the logic registry) may use them all.
struct Unit {
    const char* name;
    std::vector<const char*> below;
};
const std::vector<Unit>& Units()
{
    static const std::vector<Unit> units = {
        { "std", {} },
        { "core", { "std" } },
        { "platform/host/fake", { "std", "core", "platform/host" } },
        { "platform/host", { "std", "core" } },
        { "platform/win", { "std", "core", "platform/host" } },
        { "platform/ddraw", { "std", "core", "platform/host", "platform/win" } },
        { "platform/dsound", { "std", "core", "platform/host", "platform/win" } },
        { "engine", { "std", "core", "platform/host", "platform/win", "platform/ddraw", "platform/dsound" } },
        { "lib", { "std", "core", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine" } },
        { "game/kit",
            { "std", "core", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib" } },
        { "game/puzzle",
            { "std", "core", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib",
                "game/kit" } },
        { "game/online",
            { "std", "core", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib",
                "game/kit", "game/puzzle" } },
        { "game/shell",
            { "std", "core", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib",
                "game/kit", "game/puzzle", "game/online" } },
        { "main",
            { "std", "core", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib",
                "game/kit", "game/puzzle", "game/online", "game/shell" } },
        { "server", { "std", "core" } },
        { "tools",
            { "std", "core", "platform/host", "platform/host/fake", "platform/win", "platform/ddraw",
                "platform/dsound", "engine", "lib", "game/kit", "game/puzzle", "game/online", "game/shell" } },
    };
    return units;
}

// Outside platform/host/, only these may include the SDL, EGL, OpenGL (FTGL included) or curl
// headers: the display emulation, which draws surfaces with OpenGL, and the glyph renderer's GL path.
const std::vector<std::string> kGlAllowed = { "src/platform/ddraw/", "src/lib/font/QorFont.cpp" };
const std::regex kSystemInclude(R"re(^\s*#\s*include\s*[<"]((SDL[^/">]*\.h)|SDL2/|GL/|GLES|EGL/|KHR/|curl/|FTGL/))re");
const std::regex kQuotedInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");

// The unit of a path relative to the tree's root ("src/game/kit/X.h", "tools/rezpack/main.cpp"), or
// "" when the rule gives it none.
std::string UnitOf(const std::string& path)
{
    if (path == "src/main.cpp")
        return "main";
    if (path.rfind("tools/", 0) == 0)
        return "tools";
    if (path.rfind("server/", 0) == 0)
        return "server";
    for (const Unit& unit : Units()) {
        std::string prefix = std::string("src/") + unit.name + "/";
        if (path.rfind(prefix, 0) == 0)
            return unit.name;
    }
    return "";
}

bool MayInclude(const std::string& from, const std::string& to)
{
    if (from == to)
        return true;
    for (const Unit& unit : Units())
        if (from == unit.name)
            for (const char* below : unit.below)
                if (to == below)
                    return true;
    return false;
}

// Every .h, .cpp and .c under root/<top> for each top, with its path from root and its text.
struct SourceFile {
    std::string rel;
    std::string text;
};
std::vector<SourceFile> Sources(const fs::path& root, const std::vector<std::string>& tops)
{
    std::vector<SourceFile> files;
    for (const std::string& top : tops) {
        if (!fs::exists(root / top))
            continue;
        std::vector<fs::path> paths;
        if (fs::is_regular_file(root / top))
            paths.push_back(root / top);
        else
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top))
                if (entry.is_regular_file())
                    paths.push_back(entry.path());
        for (const fs::path& path : paths) {
            std::string ext = path.extension().string();
            if (ext != ".h" && ext != ".cpp" && ext != ".c")
                continue;
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            files.push_back({ fs::relative(path, root).generic_string(), text.str() });
        }
    }
    return files;
}

// Every breach of the rule in the tree under root (which holds src/, tools/ and server/), one line each.
std::vector<std::string> CheckTree(const fs::path& root)
{
    std::vector<std::string> faults;
    for (const SourceFile& file : Sources(root, { "src", "tools", "server" })) {
        const std::string& rel = file.rel;
        std::string unit = UnitOf(rel);
        if (unit.empty()) {
            faults.push_back(rel + ": in no layer (give its folder a place in LayeringTest.cpp)");
            continue;
        }
        bool glAllowed = unit == "platform/host" || unit == "platform/host/fake";
        for (const std::string& allowed : kGlAllowed)
            glAllowed = glAllowed || rel.rfind(allowed, 0) == 0;
        lextest::ForEachLine(file.text, [&](const std::string& line, int number) {
            if (line.find("include") == std::string::npos)
                return; // most lines: not worth the expressions
            std::string where = rel + ":" + std::to_string(number) + ": ";
            std::smatch match;
            if (!glAllowed && std::regex_search(line, match, kSystemInclude))
                faults.push_back(where + "includes " + match[1].str() + " outside the host layer");
            if (!std::regex_search(line, match, kQuotedInclude))
                return;
            std::string target = match[1].str();
            std::string targetUnit;
            if (fs::exists(root / "src" / target))
                targetUnit = UnitOf("src/" + target);
            else if ((unit == "tools" || unit == "server")
                && (fs::exists(root / unit / target) || fs::exists((root / rel).parent_path() / target)))
                targetUnit = unit; // a tool's or the server's own files, from its top or beside the includer
            else {
                faults.push_back(where + "\"" + target + "\" is not a path from src/");
                return;
            }
            if (!MayInclude(unit, targetUnit))
                faults.push_back(where + unit + " includes " + targetUnit + " (\"" + target + "\")");
        });
    }
    return faults;
}

// The game's own tree keeps the rule. LEX_LAYERS_ROOT checks another tree (a scratch copy).
TEST(Layering, NoIncludeRunsUpwardAndOnlyTheHostTalksToTheSystemLibraries)
{
    const char* other = std::getenv("LEX_LAYERS_ROOT");
    fs::path root = other && *other ? fs::path(other) : fs::path(LEX_SOURCE_DIR);
    std::vector<std::string> faults = CheckTree(root);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The include knots of the tree under root: a header and its source (one path but for the extension)
// are one module, and a module includes another where any of its files includes one of the other's.
// A knot is a set of modules each of which reaches every other through includes; one of more than
// kMaxKnot modules cannot be read, built or tested a part at a time. One line for each such knot in
// src/ and server/, its modules sorted.
const size_t kMaxKnot = 4;
std::vector<std::string> CheckKnots(const fs::path& root)
{
    std::map<std::string, std::set<std::string>> includes;
    for (const SourceFile& file : Sources(root, { "src", "server" })) {
        const std::string module = fs::path(file.rel).replace_extension().generic_string();
        const bool server = file.rel.rfind("server/", 0) == 0;
        std::set<std::string>& out = includes[module];
        lextest::ForEachLine(file.text, [&](const std::string& line, int) {
            std::smatch match;
            if (line.find("include") == std::string::npos || !std::regex_search(line, match, kQuotedInclude))
                return;
            // A path from src/, or the server's own from server/ or beside the includer.
            std::vector<fs::path> candidates = { fs::path("src") / match[1].str() };
            if (server)
                candidates.insert(candidates.begin(), fs::path("server") / match[1].str());
            candidates.push_back(fs::path(file.rel).parent_path() / match[1].str());
            for (const fs::path& candidate : candidates)
                if (fs::is_regular_file(root / candidate)) {
                    std::string target = candidate.lexically_normal().replace_extension().generic_string();
                    if (target != module)
                        out.insert(target);
                    break;
                }
        });
    }
    // The strongly connected sets (Tarjan's walk).
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::string> faults;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& module) {
        index[module] = low[module] = next++;
        stack.push_back(module);
        onStack.insert(module);
        for (const std::string& target : includes[module]) {
            if (!index.count(target)) {
                visit(target);
                low[module] = std::min(low[module], low[target]);
            } else if (onStack.count(target)) {
                low[module] = std::min(low[module], index[target]);
            }
        }
        if (low[module] != index[module])
            return;
        std::vector<std::string> knot;
        std::string top;
        do {
            top = stack.back();
            stack.pop_back();
            onStack.erase(top);
            knot.push_back(top);
        } while (top != module);
        if (knot.size() <= kMaxKnot)
            return;
        std::sort(knot.begin(), knot.end());
        std::string names;
        for (const std::string& m : knot)
            names += (names.empty() ? "" : ", ") + m;
        faults.push_back("an include knot of " + std::to_string(knot.size()) + " modules: " + names);
    };
    std::vector<std::string> modules;
    for (const auto& entry : includes)
        modules.push_back(entry.first);
    for (const std::string& module : modules)
        if (!index.count(module))
            visit(module);
    return faults;
}

// No knot of more than four modules in the game's tree (LEX_LAYERS_ROOT: another tree).
TEST(Layering, NoIncludeKnotOfMoreThanFourModules)
{
    const char* other = std::getenv("LEX_LAYERS_ROOT");
    fs::path root = other && *other ? fs::path(other) : fs::path(LEX_SOURCE_DIR);
    std::vector<std::string> faults = CheckKnots(root);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The knot check on a small tree: a ring of four modules, which is one only with each header and its
// source counted as one, passes; one more include that closes a ring of five is found, naming the
// five; the server's own includes (of its own files, by their names) count as the game's do.
TEST(Layering, AKnotOfFiveModulesIsFound)
{
    lextest::ScratchTree tree("knots");
    tree.Write("src/engine/A.h", "#pragma once\n#include \"engine/B.h\"\n");
    tree.Write("src/engine/B.h", "#pragma once\n");
    tree.Write("src/engine/B.cpp", "#include \"engine/B.h\"\n#include \"engine/C.h\"\n");
    tree.Write("src/engine/C.h", "#pragma once\n");
    tree.Write("src/engine/C.cpp", "#include \"engine/D.h\"\n");
    tree.Write("src/engine/D.h", "#pragma once\n");
    tree.Write("src/engine/D.cpp", "#include \"engine/A.h\"\n#include \"engine/E.h\"\n");
    tree.Write("src/engine/E.h", "#pragma once\n");
    tree.Write("server/S.h", "#pragma once\n#include \"T.h\"\n");
    tree.Write("server/T.h", "#pragma once\n");
    tree.Write("server/U.h", "#pragma once\n#include \"S.h\"\n");
    EXPECT_TRUE(CheckKnots(tree.Root()).empty()) << Joined(CheckKnots(tree.Root()));

    // E, which D includes, closes a ring of five through its source.
    tree.Write("src/engine/E.cpp", "#include \"engine/E.h\"\n#include \"engine/A.h\"\n");
    std::vector<std::string> faults = CheckKnots(tree.Root());
    ASSERT_EQ(1u, faults.size()) << Joined(faults);
    EXPECT_EQ("an include knot of 5 modules: src/engine/A, src/engine/B, src/engine/C, src/engine/D, src/engine/E",
        faults[0]);

    // The server's: S, T and U in a ring of three, then V and W join it.
    tree.Write("server/T.cpp", "#include \"U.h\"\n");
    EXPECT_EQ(1u, CheckKnots(tree.Root()).size()) << Joined(CheckKnots(tree.Root()));
    tree.Write("server/V.h", "#pragma once\n#include \"S.h\"\n");
    tree.Write("server/W.h", "#pragma once\n#include \"V.h\"\n");
    tree.Write("server/U.cpp", "#include \"U.h\"\n#include \"W.h\"\n");
    faults = CheckKnots(tree.Root());
    std::sort(faults.begin(), faults.end());
    ASSERT_EQ(2u, faults.size()) << Joined(faults);
    EXPECT_EQ("an include knot of 5 modules: server/S, server/T, server/U, server/V, server/W", faults[0]);
}

// The checker itself, on a small tree: each planted file breaks the rule once, or not at all.
TEST(Layering, PlantedBreachesAreFound)
{
    lextest::ScratchTree tree("layers");
    const fs::path& root = tree.Root();
    tree.Write("src/std/A.h", "#pragma once\n");
    tree.Write("src/platform/host/H.h", "#include <SDL2/SDL.h>\n#include \"std/A.h\"\n");
    tree.Write("src/platform/host/fake/F.h", "#include \"platform/host/H.h\"\n");
    tree.Write("src/platform/ddraw/D.cpp", "#include <GL/gl.h>\n");
    tree.Write("src/lib/font/QorFont.cpp", "#include <FTGL/ftgl.h>\n");
    tree.Write("src/game/kit/K.h", "#include \"std/A.h\"\n");
    tree.Write("src/game/puzzle/P.h", "#include \"game/kit/K.h\"\n");
    tree.Write("src/game/online/O.cpp", "#include \"game/puzzle/P.h\"\n");
    tree.Write("tools/t/Own.h", "#include \"game/shell/S.cpp\"\n");
    tree.Write("src/game/shell/S.cpp", "#include \"game/online/O.cpp\"\n#include \"game/puzzle/P.h\"\n");
    EXPECT_TRUE(CheckTree(root).empty()) << Joined(CheckTree(root));

    lextest::ExpectEachFoundAlone(tree, {
        { "src/std/Up.h", "#include \"platform/host/H.h\"\n", "std includes platform/host" },
        { "src/engine/Up.cpp", "#include \"game/kit/K.h\"\n", "engine includes game/kit" },
        { "src/game/kit/Up.cpp", "#include \"game/puzzle/P.h\"\n", "game/kit includes game/puzzle" },
        { "src/game/puzzle/Up.cpp", "  #include \"game/online/O.cpp\"\n", "game/puzzle includes game/online" },
        { "src/game/puzzle/Up2.cpp", "#include \"game/shell/S.cpp\"\n", "game/puzzle includes game/shell" },
        { "src/game/online/Up.cpp", "#include \"game/shell/S.cpp\"\n", "game/online includes game/shell" },
        { "src/game/shell/Fake.cpp", "#include \"platform/host/fake/F.h\"\n",
            "game/shell includes platform/host/fake" },
        { "src/lib/gui/Gl.cpp", "#include <GL/gl.h>\n", "includes GL/ outside the host layer" },
        { "src/engine/Sdl.cpp", "#include <SDL.h>\n", "includes SDL.h outside the host layer" },
        { "src/game/online/Curl.cpp", "#include <curl/curl.h>\n", "includes curl/ outside the host layer" },
        { "src/platform/win/Egl.h", "#include <EGL/egl.h>\n", "includes EGL/ outside the host layer" },
        { "src/lib/font/Other.cpp", "#include <FTGL/ftgl.h>\n", "includes FTGL/ outside the host layer" },
        { "src/engine/Near.cpp", "#include \"Near.h\"\n", "\"Near.h\" is not a path from src/" },
        { "tools/t/Up.cpp", "#include \"platform/host/fake/F.h\"\n#include \"Own.h\"\n#include \"None.h\"\n",
            "\"None.h\" is not a path from src/" },
        { "src/newfolder/X.cpp", "\n", "in no layer" },
    }, [&] { return CheckTree(root); });
}

// lexitrope2-server is built from its own library (server/) over the display-free core the game
// shares with it (lexcore, every file under src/core/, which the build lists in lexcore-files.txt)
// and qorstd. None of their files includes a display, sound, font or image header,
// or any file of the game's beyond the core, and the built program needs none of those libraries:
// a service host installs no desktop stack for it.
const std::regex kDesktopInclude(R"re(^\s*#\s*include\s*[<"]((SDL[^/">]*\.h)|SDL2/|GL/|GLES|EGL/|KHR/|FTGL/)re"
                                 R"re(|ft2build\.h|freetype/|png\.h|jpeglib\.h|openjpeg|ogg/|vorbis/|X11/|xcb/)re"
                                 R"re(|wayland|pulse/|alsa/|AL/|cairo|pango))re");
// The shared objects of those libraries, by the start of their names as ldd lists them.
const char* const kDesktopLibraries[] = { "libSDL2", "libGL", "libOpenGL", "libEGL", "libGLX", "libgbm", "libdrm",
    "libX", "libxcb", "libxkbcommon", "libwayland", "libdecor", "libpulse", "libasound", "libsndfile",
    "libsamplerate", "libfreetype", "libftgl", "libpng", "libjpeg", "libopenjp2", "libogg", "libvorbis", "libcairo",
    "libpango" };

std::vector<std::string> CoreFiles()
{
    std::vector<std::string> files;
    std::ifstream in(std::string(LEX_BINARY_DIR) + "/lexcore-files.txt");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            files.push_back(line);
    return files;
}

// Every include of the core's files (paths from src/), of qorstd and of server/ under root that
// reaches into a desktop library's headers, or (but for qorstd's) beyond the core, qorstd and the
// server's own files.
std::vector<std::string> CheckServerSources(const fs::path& root, const std::vector<std::string>& core)
{
    std::vector<std::string> faults;
    std::set<std::string> inCore(core.begin(), core.end());
    std::vector<std::string> tops = { "server", "src/std" };
    for (const std::string& f : core) {
        if (!fs::is_regular_file(root / "src" / f))
            faults.push_back("src/" + f + ": in the core library's list but not in the tree");
        tops.push_back("src/" + f);
    }
    for (const SourceFile& file : Sources(root, tops)) {
        bool server = file.rel.rfind("server/", 0) == 0;
        bool lowest = file.rel.rfind("src/std/", 0) == 0; // its own folder: CheckTree holds it to that
        lextest::ForEachLine(file.text, [&](const std::string& line, int number) {
            if (line.find("include") == std::string::npos)
                return;
            std::string where = file.rel + ":" + std::to_string(number) + ": ";
            std::smatch match;
            if (std::regex_search(line, match, kDesktopInclude))
                faults.push_back(where + "includes " + match[1].str() + ", a display, sound, font or image header");
            if (lowest || !std::regex_search(line, match, kQuotedInclude))
                return;
            std::string target = match[1].str();
            bool qorstd = target.rfind("std/", 0) == 0 && fs::is_regular_file(root / "src" / target);
            bool own = server && fs::is_regular_file(root / "server" / target);
            if (!inCore.count(target) && !qorstd && !own)
                faults.push_back(where + "\"" + target + "\" is not in the core library or qorstd"
                    + (server ? " (nor the server's own)" : ""));
        });
    }
    return faults;
}

// The desktop libraries in ldd's list of a program's shared objects.
std::vector<std::string> CheckServerLinks(const std::string& ldd)
{
    std::vector<std::string> faults;
    std::istringstream in(ldd);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        for (const char* lib : kDesktopLibraries)
            if (name.rfind(lib, 0) == 0)
                faults.push_back("needs " + name + ", a display, sound, font or image library");
    }
    return faults;
}

// The game's libraries and the desktop's among the libraries the server is linked with (one a line:
// targets and library files, as the build writes lexitrope2-server-links.txt). The linker leaves out
// a library the program calls nothing of, so ldd alone would miss a link to the game's library that
// no code uses yet.
std::vector<std::string> CheckServerLinkLine(const std::string& links)
{
    const std::set<std::string> game = { "game", "gamekit", "gamepuzzle", "gameonline", "gameshell", "qorlib", "engine",
        "platform", "hostfake" };
    const char* const desktopTargets[] = { "SDL2", "OpenGL::", "Freetype::", "PNG::", "JPEG::", "OPENJP2", "FTGL",
        "VORBIS", "X11" };
    std::vector<std::string> faults;
    std::istringstream in(links);
    std::string line;
    while (std::getline(in, line)) {
        std::string file = fs::path(line).filename().string();
        bool desktop = false;
        for (const char* t : desktopTargets)
            desktop = desktop || line.find(t) != std::string::npos;
        for (const char* lib : kDesktopLibraries)
            desktop = desktop || file.rfind(lib, 0) == 0;
        if (game.count(line))
            faults.push_back("links " + line + ", the game's library");
        else if (desktop)
            faults.push_back("links " + line + ", a display, sound, font or image library");
    }
    return faults;
}

TEST(Layering, TheServerAndTheCoreIncludeNoDisplaySoundFontOrImageCode)
{
    std::vector<std::string> core = CoreFiles();
    ASSERT_FALSE(core.empty()) << "no " << LEX_BINARY_DIR << "/lexcore-files.txt";
    std::vector<std::string> faults = CheckServerSources(LEX_SOURCE_DIR, core);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    lextest::ScratchTree tree("serverlayers");
    const fs::path& root = tree.Root();
    tree.Write("src/std/A.h", "#pragma once\n");
    tree.Write("src/game/kit/Core.h", "#include <cstdint>\n#include \"std/A.h\"\n");
    tree.Write("src/game/kit/Core.cpp", "#include \"game/kit/Core.h\"\n");
    tree.Write("src/game/kit/Screen.h", "#include <SDL.h>\n");
    tree.Write("server/Own.h", "#include \"game/kit/Core.h\"\n");
    tree.Write("server/Own.cpp", "#include \"Own.h\"\n#include <sqlite3.h>\n");
    const std::vector<std::string> planted = { "game/kit/Core.h", "game/kit/Core.cpp" };
    EXPECT_TRUE(CheckServerSources(root, planted).empty()) << Joined(CheckServerSources(root, planted));

    lextest::ExpectEachFoundAlone(tree, {
        { "server/Up.cpp", "#include \"game/kit/Screen.h\"\n",
            "server/Up.cpp:1: \"game/kit/Screen.h\" is not in the core library or qorstd (nor the server's own)" },
        { "server/Gl.cpp", "#include <GL/gl.h>\n", "server/Gl.cpp:1: includes GL/, a display" },
        { "server/Font.cpp", "\n#include <ft2build.h>\n", "server/Font.cpp:2: includes ft2build.h" },
        { "server/Png.cpp", "#include <png.h>\n", "includes png.h" },
        { "server/Ogg.cpp", "#include <vorbis/vorbisfile.h>\n", "includes vorbis/" },
        { "src/game/kit/Core.cpp", "#include \"game/kit/Core.h\"\n#include \"game/kit/Screen.h\"\n",
            "src/game/kit/Core.cpp:2: \"game/kit/Screen.h\" is not in the core library or qorstd" },
        { "src/game/kit/Core.h", "#include <jpeglib.h>\n", "src/game/kit/Core.h:1: includes jpeglib.h" },
        { "src/std/A.h", "#pragma once\n#include <pulse/simple.h>\n", "src/std/A.h:2: includes pulse/" },
    }, [&] { return CheckServerSources(root, planted); });
    faults = CheckServerSources(root, { "game/kit/Core.h", "game/kit/Gone.cpp" });
    ASSERT_EQ(1u, faults.size()) << Joined(faults);
    EXPECT_NE(std::string::npos, faults[0].find("src/game/kit/Gone.cpp: in the core library's list but not"));
}

TEST(Layering, TheServerNeedsNoDisplaySoundFontOrImageLibrary)
{
    std::string ldd;
    FILE* p = popen((std::string("ldd '") + LEX_SERVER_EXE + "' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
        ldd.append(buf, n);
    EXPECT_EQ(0, pclose(p)) << ldd;
    // The list is the program's: its own web and store libraries are in it.
    ASSERT_NE(std::string::npos, ldd.find("libmicrohttpd")) << ldd;
    ASSERT_NE(std::string::npos, ldd.find("libsqlite3")) << ldd;
    std::vector<std::string> faults = CheckServerLinks(ldd);
    EXPECT_TRUE(faults.empty()) << LEX_SERVER_EXE << "\n" << Joined(faults);

    // The list of a server built from the game's library, as it once was.
    const std::string once = "\tlinux-vdso.so.1 (0x00007ffd)\n"
                             "\tlibSDL2-2.0.so.0 => /lib/x86_64-linux-gnu/libSDL2-2.0.so.0 (0x00007f01)\n"
                             "\tlibpng16.so.16 => /lib/x86_64-linux-gnu/libpng16.so.16 (0x00007f02)\n"
                             "\tlibmicrohttpd.so.12 => /lib/x86_64-linux-gnu/libmicrohttpd.so.12 (0x00007f03)\n"
                             "\tlibXcursor.so.1 => /lib/x86_64-linux-gnu/libXcursor.so.1 (0x00007f04)\n"
                             "\tlibpq.so.5 => /lib/x86_64-linux-gnu/libpq.so.5 (0x00007f05)\n"
                             "\tlibxml2.so.2 => /lib/x86_64-linux-gnu/libxml2.so.2 (0x00007f06)\n";
    faults = CheckServerLinks(once);
    ASSERT_EQ(3u, faults.size()) << Joined(faults);
    EXPECT_NE(std::string::npos, faults[0].find("needs libSDL2-2.0.so.0")) << faults[0];
    EXPECT_NE(std::string::npos, faults[1].find("needs libpng16.so.16")) << faults[1];
    EXPECT_NE(std::string::npos, faults[2].find("needs libXcursor.so.1")) << faults[2];

    // What the build links it with, whether or not the program calls into it.
    std::string links = lextest::ReadText(std::string(LEX_BINARY_DIR) + "/lexitrope2-server-links.txt");
    ASSERT_NE(std::string::npos, links.find("lexcore\n")) << links;
    faults = CheckServerLinkLine(links);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
    faults = CheckServerLinkLine("lexserver\nlexcore\ngame\nPkgConfig::MHD\nqorlib\nPkgConfig::FTGL\nqorstd\n"
                                 "/usr/lib/x86_64-linux-gnu/libvorbisfile.so\nSDL2::SDL2\nThreads::Threads\n");
    ASSERT_EQ(5u, faults.size()) << Joined(faults);
    EXPECT_EQ("links game, the game's library", faults[0]);
    EXPECT_EQ("links qorlib, the game's library", faults[1]);
    EXPECT_NE(std::string::npos, faults[2].find("links PkgConfig::FTGL, a display")) << faults[2];
    EXPECT_NE(std::string::npos, faults[3].find("links /usr/lib/x86_64-linux-gnu/libvorbisfile.so")) << faults[3];
    EXPECT_NE(std::string::npos, faults[4].find("links SDL2::SDL2")) << faults[4];
}

// A hook (g_pfn...) is a call one layer makes into a higher one, which the higher one fills: one that
// the game never fills names an owner that does not exist, and its caller quietly does nothing. A
// place where only tests listen in or stand in is a tap (g_tap...), which the game never fills.
std::vector<std::string> CheckHooks(const fs::path& root)
{
    std::map<std::string, int> filled; // by the game, outside the hook's own definition
    std::map<std::string, std::string> declared;
    const std::regex use(R"(\b(g_(pfn|tap)\w+)\s*=\s*([^=;][^;]*);)");
    const std::regex decl(R"(extern\s[^;]*\(\s*\*\s*(g_(pfn|tap)\w+)\s*\))");
    for (const SourceFile& file : Sources(root, { "src" })) {
        const std::string& body = file.text;
        const std::string& rel = file.rel;
        for (std::sregex_iterator it(body.begin(), body.end(), decl), end; it != end; ++it)
            declared[(*it)[1]] = rel;
        for (std::sregex_iterator it(body.begin(), body.end(), use), end; it != end; ++it) {
            std::string value = (*it)[3];
            if (value.find("nullptr") == std::string::npos)
                filled[(*it)[1]]++;
        }
    }
    std::vector<std::string> faults;
    for (const auto& row : declared) {
        bool tap = row.first.rfind("g_tap", 0) == 0;
        if (!tap && !filled.count(row.first))
            faults.push_back(row.second + ": " + row.first + " is a hook the game never fills");
        if (tap && filled.count(row.first))
            faults.push_back(row.second + ": " + row.first + " is a tap the game fills; make it a hook");
    }
    return faults;
}

TEST(Layering, EveryHookIsFilledByTheGameAndNoTapIs)
{
    std::vector<std::string> faults = CheckHooks(LEX_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    fs::path root = lextest::MakeTempDir("hooks");
    fs::create_directories(root / "src/a");
    std::ofstream(root / "src/a/A.h") << "extern void (*g_pfnOrphan)(int);\nextern int (*g_pfnFilled)();\n"
                                         "extern void (*g_tapListen)(const char* what);\n";
    std::ofstream(root / "src/a/A.cpp") << "void (*g_pfnOrphan)(int) = nullptr;\nint (*g_pfnFilled)() = nullptr;\n"
                                           "void Start() { g_pfnFilled = [] { return 1; }; g_tapListen = Hear; }\n";
    faults = CheckHooks(root);
    ASSERT_EQ(2u, faults.size()) << Joined(faults);
    EXPECT_NE(std::string::npos, Joined(faults).find("g_pfnOrphan is a hook the game never fills"));
    EXPECT_NE(std::string::npos, Joined(faults).find("g_tapListen is a tap the game fills"));
    lextest::RemoveTree(root.string());
}

// The string literals of a C++ text, comments left out: each literal's line and its contents as
// written (escapes unread).
std::vector<std::pair<int, std::string>> StringLiterals(const std::string& text)
{
    std::vector<std::pair<int, std::string>> out;
    size_t n = text.size();
    int line = 1;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        char next = i + 1 < n ? text[i + 1] : 0;
        if (c == '\n') {
            ++line;
        } else if (c == '/' && next == '/') {
            while (i + 1 < n && text[i + 1] != '\n')
                ++i;
        } else if (c == '/' && next == '*') {
            size_t end = text.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 1;
            for (; i < end && i < n; ++i)
                line += text[i] == '\n';
        } else if (c == '\'' || c == '"') {
            std::string literal;
            for (++i; i < n && text[i] != c && text[i] != '\n'; ++i) {
                if (text[i] == '\\' && i + 1 < n)
                    literal += text[i++];
                literal += text[i];
            }
            if (c == '"')
                out.push_back({ line, literal });
        }
    }
    return out;
}

// The wire is spelled in one header: a service's path, a request's "action=" and a reply's
// "retval=" appear in no string of src/ or server/ but src/core/web/WebWire.h's, so a client
// and the server that answers it cannot come to spell them differently. words: what is looked for,
// whatever its case.
std::vector<std::string> CheckWireSpelling(const fs::path& root, const std::vector<std::string>& words)
{
    std::vector<std::string> faults;
    for (const SourceFile& file : Sources(root, { "src", "server" })) {
        const std::string& rel = file.rel;
        if (rel == "src/core/web/WebWire.h")
            continue;
        for (const auto& literal : StringLiterals(file.text)) {
            std::string lower = literal.second;
            for (char& ch : lower)
                ch = (char)std::tolower((unsigned char)ch);
            for (const std::string& word : words)
                if (lower.find(word) != std::string::npos)
                    faults.push_back(rel + ":" + std::to_string(literal.first) + ": \"" + word
                        + "\" is the wire's, spelled outside src/core/web/WebWire.h");
        }
    }
    return faults;
}

// What the wire check looks for: "action=", "retval=" and each part of every service path.
std::vector<std::string> WireWords()
{
    std::set<std::string> words = { "action=", "retval=" };
    for (const WireEndpoint& e : kWireEndpoints) {
        std::stringstream path(e.sPath);
        std::string part;
        while (std::getline(path, part, '/'))
            if (!part.empty()) {
                for (char& ch : part)
                    ch = (char)std::tolower((unsigned char)ch);
                words.insert(part);
            }
    }
    return std::vector<std::string>(words.begin(), words.end());
}

TEST(Layering, TheWiresPathsActionAndVerdictAreSpelledOnlyInWebWire)
{
    std::vector<std::string> words = WireWords();
    ASSERT_GE(words.size(), 7u); // the two heads and the services' path parts
    std::vector<std::string> faults = CheckWireSpelling(LEX_SOURCE_DIR, words);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    // The checker on a small tree: the header, comments, characters and other tools may spell them.
    lextest::ScratchTree tree("wirewords");
    const fs::path& root = tree.Root();
    tree.Write("src/core/web/WebWire.h", "#define WIRE_REPLY_OK \"retval=ok\"\n#define P \"/QorLX2PhraseServlet\"\n");
    tree.Write("src/game/online/Ok.cpp", "// \"retval=ok\" in a comment\n/* \"action=get\"\n */ char q = '\"';\n"
                                          "const char* a = \"act\" \"ion\\\"=\";\n#include \"core/web/WebWire.h\"\n");
    tree.Write("tools/rezpack/Own.cpp", "const char* t = \"retval=ok\";\n");
    EXPECT_TRUE(CheckWireSpelling(root, words).empty()) << Joined(CheckWireSpelling(root, words));
    lextest::ExpectEachFoundAlone(tree, {
        { "src/game/online/Head.cpp", "const char kHead[] = \"RetVal=OK&data=\";\n", "\"retval=\"" },
        { "src/game/online/Poll.cpp", "\n\nsnprintf(b, n, \"action=message&game=%i\", g);\n", "\"action=\"" },
        { "server/Path.cpp", "r.Register(\"/QorLX2PhraseServlet/QorLX2PhraseServlet\", \"get\");\n",
            "\"qorlx2phraseservlet\"" },
        { "src/game/shell/Rel.h", "#define P \"QorLeaderBoard1Servlet/QorLeaderBoard1Servlet\" // x\n",
            "\"qorleaderboard1servlet\"" },
    }, [&] { return CheckWireSpelling(root, words); });
    tree.Write("src/game/online/Line.cpp", "\n/* two\nlines */\nconst char* r = \"retval=error\";\n");
    faults = CheckWireSpelling(root, words);
    ASSERT_EQ(1u, faults.size()) << Joined(faults);
    EXPECT_EQ(0u, faults[0].rfind("src/game/online/Line.cpp:4:", 0)) << faults[0];
}


int LineOf(const std::string& text, size_t pos)
{
    return 1 + (int)std::count(text.begin(), text.begin() + (long)pos, '\n');
}

// A setter that takes a function pointer (Set..., X_Set..., Register...) is a seam like a hook: the
// game calls it with a function, or, when only tests and the host's doubles fill it, it is a tap and
// its name says so (SetWriteTap). A setter nobody calls is a seam whose owner does not exist.
bool IsWordChar(char c)
{
    return std::isalnum((unsigned char)c) || c == '_';
}

// Each identifier of a text, in order.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < text.size();) {
        if (!IsWordChar(text[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && IsWordChar(text[j]))
            ++j;
        words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// A setter's name: Set..., X_Set... or Register..., followed by a capital.
bool IsSetterName(const std::string& word)
{
    size_t at = word.rfind('_');
    std::string tail = at == std::string::npos ? word : word.substr(at + 1);
    for (const char* head : { "Set", "Register" }) {
        size_t n = strlen(head);
        if (tail.size() > n && tail.compare(0, n, head) == 0 && std::isupper((unsigned char)tail[n]))
            return true;
    }
    return false;
}

// Where each `word(` of the text starts (a whole word, blanks allowed before the parenthesis).
std::vector<size_t> CallsOf(const std::string& text, const std::string& word)
{
    std::vector<size_t> at;
    for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) {
        size_t after = pos + word.size();
        if ((pos > 0 && IsWordChar(text[pos - 1])) || (after < text.size() && IsWordChar(text[after])))
            continue;
        while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
            ++after;
        if (after < text.size() && text[after] == '(')
            at.push_back(pos);
    }
    return at;
}

std::vector<std::string> CheckSetters(const fs::path& root)
{
    std::vector<SourceFile> files = Sources(root, { "src" });
    std::set<std::string> pointerTypes;
    const std::regex typedefs(R"(typedef[^;]*\(\s*\*\s*(\w+)\s*\)|using\s+(\w+)\s*=[^;]*\(\s*\*\s*\))");
    for (const SourceFile& f : files) {
        if (f.text.find("typedef") == std::string::npos && f.text.find("using") == std::string::npos)
            continue;
        lextest::ForEachLine(f.text, [&](const std::string& line, int) {
            std::smatch m;
            if (line.find("(*") != std::string::npos && std::regex_search(line, m, typedefs))
                pointerTypes.insert(m[1].matched ? m[1].str() : m[2].str());
        });
    }
    // Declarations in headers: the name, then its parameters up to the matching parenthesis.
    std::map<std::string, std::string> setters; // name -> where declared
    for (const SourceFile& f : files) {
        if (f.rel.size() < 2 || f.rel.compare(f.rel.size() - 2, 2, ".h") != 0)
            continue;
        for (const std::string& word : Words(f.text)) {
            if (!IsSetterName(word) || setters.count(word))
                continue;
            for (size_t pos : CallsOf(f.text, word)) {
                size_t open = f.text.find('(', pos) + 1;
                int depth = 1;
                size_t close = open;
                for (; close < f.text.size() && depth > 0; ++close)
                    depth += f.text[close] == '(' ? 1 : f.text[close] == ')' ? -1 : 0;
                std::string params = f.text.substr(open, close - open);
                bool pointer = params.find("(*") != std::string::npos;
                for (const std::string& w : Words(params))
                    pointer = pointer || pointerTypes.count(w) > 0;
                if (pointer) {
                    setters[word] = f.rel + ":" + std::to_string(LineOf(f.text, pos));
                    break;
                }
            }
        }
    }
    // Calls by the game (not the host's doubles): what stands before the name is the start of a
    // statement or an expression, perhaps with an object or a class in front; a type there makes it
    // a declaration. A call that only clears the seam (nullptr) fills nothing.
    std::set<std::string> called;
    for (const SourceFile& f : files) {
        if (f.rel.rfind("src/platform/host/fake/", 0) == 0)
            continue;
        for (const auto& setter : setters) {
            for (size_t pos : CallsOf(f.text, setter.first)) {
                size_t b = pos;
                // Step back over the object or class the call is made on (obj., p->, X::, a[i].).
                for (;;) {
                    size_t k = b;
                    if (k >= 2 && f.text.compare(k - 2, 2, "::") == 0)
                        k -= 2;
                    else if (k >= 2 && f.text.compare(k - 2, 2, "->") == 0)
                        k -= 2;
                    else if (k >= 1 && f.text[k - 1] == '.')
                        k -= 1;
                    else
                        break;
                    while (k > 0 && (IsWordChar(f.text[k - 1]) || f.text[k - 1] == ']' || f.text[k - 1] == '['))
                        --k;
                    b = k;
                }
                while (b > 0 && (f.text[b - 1] == ' ' || f.text[b - 1] == '\t'))
                    --b;
                char prev = b > 0 ? f.text[b - 1] : '\n';
                bool call = std::string("\n;{}(),=!&|?:").find(prev) != std::string::npos
                    || (b >= 6 && f.text.compare(b - 6, 6, "return") == 0);
                size_t open = f.text.find('(', pos) + 1;
                size_t stop = f.text.find_first_of(",)", open);
                std::string first = f.text.substr(open, stop == std::string::npos ? 0 : stop - open);
                first = std::regex_replace(first, std::regex(R"(^\s+|\s+$)"), "");
                if (call && first != "nullptr" && first != "NULL" && first != "0")
                    called.insert(setter.first);
            }
        }
    }
    std::vector<std::string> faults;
    for (const auto& setter : setters) {
        bool tap = setter.first.find("Tap") != std::string::npos;
        if (!tap && !called.count(setter.first))
            faults.push_back(setter.second + ": " + setter.first
                + " is a setter the game never calls; remove it, or name it a tap if tests fill it");
        if (tap && called.count(setter.first))
            faults.push_back(setter.second + ": " + setter.first + " is a tap the game calls; name it a setter");
    }
    return faults;
}

TEST(Layering, EveryFunctionPointerSetterIsCalledByTheGameOrNamedATap)
{
    std::vector<std::string> faults = CheckSetters(LEX_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    fs::path root = lextest::MakeTempDir("setters");
    fs::create_directories(root / "src/a");
    fs::create_directories(root / "src/platform/host/fake");
    std::ofstream(root / "src/a/A.h") << "typedef int (*CountFn)(int);\n"
                                         "class C { public:\n"
                                         "    void SetOrphan(int (*fn)()) { m_p = fn; }\n"
                                         "    static void SetUsed(CountFn fn);\n"
                                         "    void SetCleared(CountFn fn);\n"
                                         "    void SetWatchTap(void (*fn)(int));\n"
                                         "    void SetCalledTap(CountFn fn);\n"
                                         "    void SetName(const char* name);\n"
                                         "};\n"
                                         "void A_RegisterDone(void (*fn)());\n";
    std::ofstream(root / "src/a/A.cpp") << "void C::SetUsed(CountFn fn) { s_p = fn; }\n"
                                           "void Start(C* c) {\n"
                                           "    C::SetUsed(&Count);\n"
                                           "    c->SetCleared(nullptr);\n"
                                           "    if (ok) c->SetCalledTap([](int n) { return n; });\n"
                                           "    A_RegisterDone(Done);\n"
                                           "}\n";
    std::ofstream(root / "src/platform/host/fake/F.cpp") << "void F(C& c) { c.SetWatchTap(Watch); c.SetCleared(Count); }\n";
    faults = CheckSetters(root);
    ASSERT_EQ(3u, faults.size()) << Joined(faults);
    EXPECT_NE(std::string::npos, Joined(faults).find("SetOrphan is a setter the game never calls"));
    EXPECT_NE(std::string::npos, Joined(faults).find("SetCleared is a setter the game never calls"));
    EXPECT_NE(std::string::npos, Joined(faults).find("SetCalledTap is a tap the game calls"));
    lextest::RemoveTree(root.string());
}

// Preferences keys spelled with their section ("Audio", "DisableAllAudio") live in the options'
// table and the profiles' files; anywhere else the same key could be spelled twice, and a file would
// read what no table lists.
const std::vector<std::string> kProfileKeyFiles = { "src/game/kit/GameMgrOptions.cpp", "src/game/kit/User.cpp",
    "src/game/kit/UserMgr.cpp", "src/platform/win/Profile.cpp" };

std::vector<std::string> CheckProfileKeys(const fs::path& root)
{
    const std::regex literal(
        R"re(\b((Get|Write)PrivateProfile(String|Int)\s*\(\s*"|ProfileStore\(\)\s*\.\s*(Get|Set)\s*\(\s*"|Utils_(Get|Set)Reg(String|Int)\s*\(\s*"[^"]*"\s*,\s*"))re");
    std::vector<std::string> faults;
    for (const SourceFile& f : Sources(root, { "src", "tools", "server" })) {
        if (std::find(kProfileKeyFiles.begin(), kProfileKeyFiles.end(), f.rel) != kProfileKeyFiles.end())
            continue;
        lextest::ForEachLine(f.text, [&](const std::string& line, int number) {
            if (line.find("Profile") == std::string::npos && line.find("Utils_") == std::string::npos)
                return; // most lines: not worth the expression
            if (std::regex_search(line, literal))
                faults.push_back(f.rel + ":" + std::to_string(number)
                    + ": a preferences key with its section spelled outside the options and profile files");
        });
    }
    return faults;
}

TEST(Layering, PreferencesKeysWithTheirSectionOnlyInTheOptionsAndProfiles)
{
    std::vector<std::string> faults = CheckProfileKeys(LEX_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    fs::path root = lextest::MakeTempDir("profilekeys");
    fs::create_directories(root / "src/game/kit");
    fs::create_directories(root / "src/game/shell");
    std::ofstream(root / "src/game/kit/GameMgrOptions.cpp") << "int a = GetPrivateProfileInt(\"Audio\", \"X\", 0, f);\n";
    std::ofstream(root / "src/game/shell/S.cpp")
        << "int a = GetPrivateProfileInt(\"Internal\", \"EnableLogging\", 0, f);\n"
           "WritePrivateProfileString( \"Audio\", key, v, f);\n"
           "ProfileStore().Get(\"Misc:NumRuns\", &v);\n"
           "Utils_GetRegString(\"ChannelID\", \"Software\", buf, n);\n"
           "Utils_GetRegString(\"ChannelID\", g_sRegistryFolder, buf, n);\n"
           "GetPrivateProfileString(row.sSection, row.sKey, \"\", buf, n, f);\n";
    faults = CheckProfileKeys(root);
    ASSERT_EQ(4u, faults.size()) << Joined(faults);
    for (int line = 1; line <= 4; line++)
        EXPECT_NE(std::string::npos, Joined(faults).find("src/game/shell/S.cpp:" + std::to_string(line) + ":"));
    lextest::RemoveTree(root.string());
}

// A file is made or replaced in one place, core/host/AtomicFile.cpp: written whole beside the old one,
// then renamed over it, so a crash or a full disk never leaves half a file. That holds for the game's
// saved files and for what the build tools make. The engine and the Windows-shaped layer (engine/,
// platform/win, ddraw, dsound) keep their own archive, sprite and picture writers, which no file the
// game keeps goes through; everything else is held to it, and a log opened to append is no save.
const std::vector<std::string> kWriteScope = { "src/game", "src/lib", "src/std", "src/core", "src/platform/host",
    "src/main.cpp", "tools", "server" };
const char kAtomicWriter[] = "src/core/host/AtomicFile.cpp";

std::vector<std::string> CheckFileWrites(const fs::path& root)
{
    const std::vector<std::pair<std::regex, const char*>> ways = {
        { std::regex(R"((^|[^\w.>])(std::|::)?rename\s*\()"), "renames a file" },
        { std::regex(R"re(\bfopen\s*\([^;]*"[^"]*[wa+][^"]*"\s*\))re"), "opens a file to write" },
        { std::regex(R"(\b(std::)?(ofstream|fstream)\b)"), "opens a file stream to write" },
        { std::regex(R"(\b(O_TRUNC|creat\s*\())"), "creates a file" },
        { std::regex(R"(\bO_CREAT\b)"), "creates a file" },
        { std::regex(R"(\bCFile::modeCreate\b)"), "creates a file" },
        { std::regex(R"(\b(copy_file|copy_symlink)\s*\(|\bfilesystem::(copy|rename)\s*\()"), "copies a file in place" },
    };
    std::vector<std::string> faults;
    for (const SourceFile& f : Sources(root, kWriteScope)) {
        if (f.rel == kAtomicWriter)
            continue;
        lextest::ForEachLine(f.text, [&](const std::string& line, int number) {
            size_t code = line.find_first_not_of(" \t");
            if (code == std::string::npos || line.compare(code, 2, "//") == 0 || line[code] == '#')
                return;
            if (line.find("rename") == std::string::npos && line.find("open") == std::string::npos
                && line.find("stream") == std::string::npos && line.find("O_") == std::string::npos
                && line.find("creat") == std::string::npos && line.find("modeCreate") == std::string::npos
                && line.find("copy") == std::string::npos)
                return; // most lines: not worth the expressions
            for (const auto& way : ways) {
                if (!std::regex_search(line, way.first))
                    continue;
                if (way.second == std::string("creates a file") && line.find("O_APPEND") != std::string::npos)
                    continue; // a log, added to line by line
                faults.push_back(f.rel + ":" + std::to_string(number) + ": " + way.second
                    + " outside core/host/AtomicFile.cpp (save it with host::WriteFileAtomic)");
                break;
            }
        });
    }
    return faults;
}

TEST(Layering, FilesAreMadeAndReplacedOnlyByTheAtomicWriter)
{
    std::vector<std::string> faults = CheckFileWrites(LEX_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    fs::path root = lextest::MakeTempDir("filewrites");
    fs::create_directories(root / "src/platform/host");
    fs::create_directories(root / "src/game/kit");
    fs::create_directories(root / "src/engine");
    fs::create_directories(root / "tools/t");
    std::ofstream(root / kAtomicWriter) << "int r = rename(a, b);\nint fd = open(p, O_CREAT | O_WRONLY);\n";
    std::ofstream(root / "src/engine/E.cpp") << "FILE* f = fopen(p, \"wb\");\n";
    std::ofstream(root / "src/game/kit/Log.cpp") << "int fd = open(p, O_RDWR | O_APPEND | O_CREAT, 0644);\n"
                                                    "FILE* f = fopen(p, \"rb\");\nstd::ifstream in(p);\n"
                                                    "// rename(a, b) in a comment\nm_pfnRename(a, b);\n";
    std::ofstream(root / "src/game/kit/Save.cpp") << "FILE* f = fopen(p, \"wb\");\n"
                                                     "if (std::rename(a, b) != 0) {}\n"
                                                     "std::ofstream out(p);\n"
                                                     "int fd = open(p, O_WRONLY | O_CREAT | O_TRUNC, 0600);\n"
                                                     "file.Open(p, CFile::modeCreate | CFile::modeWrite);\n"
                                                     "std::filesystem::copy_file(a, b, ec);\n";
    std::ofstream(root / "tools/t/main.cpp") << "if (!out || rename(tmp.c_str(), path.c_str()) != 0) {}\n";
    faults = CheckFileWrites(root);
    ASSERT_EQ(7u, faults.size()) << Joined(faults);
    for (int line = 1; line <= 6; line++)
        EXPECT_NE(std::string::npos, Joined(faults).find("src/game/kit/Save.cpp:" + std::to_string(line) + ":"));
    EXPECT_NE(std::string::npos, Joined(faults).find("tools/t/main.cpp:1: renames a file"));
    lextest::RemoveTree(root.string());
}

// A source text with its comments and the insides of its string and character literals blanked, so
// that what the checks below look for is code.
std::string CodeOnly(const std::string& text)
{
    std::string out = text;
    size_t i = 0;
    while (i < out.size()) {
        if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n')
                out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            size_t end = out.find("*/", i + 2);
            end = end == std::string::npos ? out.size() : end + 2;
            for (; i < end; i++)
                if (out[i] != '\n')
                    out[i] = ' ';
        } else if (out[i] == '"' || out[i] == '\'') {
            char quote = out[i++];
            while (i < out.size() && out[i] != quote && out[i] != '\n') {
                if (out[i] == '\\' && i + 1 < out.size())
                    out[i++] = ' ';
                out[i++] = ' ';
            }
            i++;
        } else
            i++;
    }
    return out;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An assignment to the name (=, a compound assignment, ++ or --, either side), or with address, its
// address taken as well.
std::regex WriteOf(const std::string& name, bool address)
{
    return std::regex("(\\b" + name + "\\s*(=(?!=)|[-+*/%&|^]=|<<=|>>=|\\+\\+|--))|((\\+\\+|--"
        + (address ? "|(^|[^&\\w])&" : "") + ")\\s*" + name + "\\b)");
}

// The round's figures (the globals PlayRound.h declares) are assigned in PlayRound.cpp and nowhere
// else in src/, tools/, server/, bench/ or tests/: every other file, a test's set-up too, goes through their
// writers, so a figure's rule holds wherever a test puts the game.
const char kRoundHeader[] = "src/game/puzzle/PlayRound.h";
const char kRoundSource[] = "src/game/puzzle/PlayRound.cpp";

std::vector<std::string> CheckRoundWriters(const fs::path& root)
{
    std::vector<std::string> faults;
    std::vector<std::string> figures;
    const std::string header = CodeOnly(ReadText(root / kRoundHeader));
    const std::regex decl(R"(\bextern\s+(int|bool|DWORD)\s+(g_\w+)\s*;)");
    for (std::sregex_iterator it(header.begin(), header.end(), decl), end; it != end; ++it)
        figures.push_back((*it)[2]);
    if (figures.empty())
        return { std::string(kRoundHeader) + ": declares no figures" };
    std::string names = "(";
    for (const std::string& figure : figures)
        names += (names.size() > 1 ? "|" : "") + figure;
    const std::regex write = WriteOf(names + ")", true);
    for (const SourceFile& file : Sources(root, { "src", "tools", "server", "bench", "tests" })) {
        const std::string& rel = file.rel;
        if (rel == kRoundSource)
            continue;
        lextest::ForEachLine(CodeOnly(file.text), [&](const std::string& line, int number) {
            bool named = false; // most lines: not worth the expression
            for (const std::string& figure : figures)
                named = named || line.find(figure) != std::string::npos;
            if (!named)
                return;
            for (std::sregex_iterator it(line.begin(), line.end(), write), end; it != end; ++it) {
                std::string what = it->str();
                what.erase(0, what.find("g_"));
                what = what.substr(0, what.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"));
                faults.push_back(rel + ":" + std::to_string(number) + ": assigns " + what
                    + " outside PlayRound.cpp (use its writer)");
            }
        });
    }
    return faults;
}

TEST(Layering, TheRoundsFiguresAreAssignedOnlyInPlayRound)
{
    std::vector<std::string> faults = CheckRoundWriters(LEX_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    lextest::ScratchTree tree("round");
    const fs::path& root = tree.Root();
    tree.Write(kRoundHeader, "extern int g_nLevel;\nextern bool g_bFlag; // a figure\n");
    tree.Write(kRoundSource, "int g_nLevel = 1;\nvoid Play_SetLevel(int l) { g_nLevel = l; }\n");
    tree.Write("src/game/shell/Reads.cpp", "int F() { return g_nLevel == 2 && g_bFlag ? g_nLevel + 1 : g_nLevel <= 3; }\n"
                                           "// g_nLevel = 4; in a comment\nconst char* s = \"g_nLevel = 5\";\n");
    EXPECT_TRUE(CheckRoundWriters(root).empty()) << Joined(CheckRoundWriters(root));
    const char* outside = "outside PlayRound.cpp";
    lextest::ExpectEachFoundAlone(tree, {
        { "src/game/shell/A.cpp", "void A() { g_nLevel = 2; }\n", outside },
        { "src/game/shell/B.cpp", "void B() {\n    ++g_nLevel;\n}\n", outside },
        { "src/game/shell/C.cpp", "void C() { g_nLevel += 3; }\n", outside },
        { "src/game/shell/D.cpp", "void D() { Read(&g_nLevel); }\n", outside },
        { "src/game/shell/E.h", "inline void E() { g_bFlag = !g_bFlag; }\n", outside },
        { "tools/t/F.cpp", "void F() { g_nLevel--; }\n", outside },
        { "tests/t/GTest.cpp", "TEST(T, G)\n{\n    g_nLevel = 0;\n}\n", outside },
    }, [&] { return CheckRoundWriters(root); });
}

// A screen's repaint and its drawing (a state's OnRePaint and its Draw... functions, and every
// function of the same file they call, however deep) only draw: none of them assigns a global (a
// g_ name), so a repaint, which the window asks for at any moment, changes nothing a player or a
// saved file sees.
struct FunctionBody {
    std::string sName; // as defined: "CClass::Name" or "Name"
    size_t nAt; // where the body starts in the file's code
    std::string sBody;
};

std::vector<FunctionBody> FunctionsOf(const std::string& code)
{
    std::vector<FunctionBody> functions;
    // A definition starts a line: a return type (or none, for a constructor) and a name, maybe
    // qualified, then its parameters and its body.
    const std::regex head(R"((^|\n)[A-Za-z_][\w:<>,\*& ]*?\b((\w+::)*~?\w+)\s*\()");
    for (std::sregex_iterator it(code.begin(), code.end(), head), end; it != end; ++it) {
        std::string name = (*it)[2];
        if (name == "if" || name == "for" || name == "while" || name == "switch" || name == "return")
            continue;
        size_t open = (size_t)it->position() + (size_t)it->length() - 1;
        int depth = 0;
        size_t close = open;
        for (; close < code.size(); close++) {
            depth += code[close] == '(' ? 1 : (code[close] == ')' ? -1 : 0);
            if (depth == 0)
                break;
        }
        size_t brace = code.find_first_not_of(" \t\nconstoverride", close + 1);
        if (brace == std::string::npos || code[brace] != '{')
            continue; // a declaration
        depth = 0;
        size_t last = brace;
        for (; last < code.size(); last++) {
            depth += code[last] == '{' ? 1 : (code[last] == '}' ? -1 : 0);
            if (depth == 0)
                break;
        }
        functions.push_back({ name, brace, code.substr(brace, last - brace + 1) });
    }
    return functions;
}

std::string LastPart(const std::string& name)
{
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::vector<std::string> CheckDrawsWriteNoGlobals(const fs::path& root)
{
    std::vector<std::string> faults;
    const std::regex root_name(R"(^\w+::(OnRePaint|Draw\w*)$)");
    // A call of a function of the file: not a member of another object (a.F(), p->F()), nor qualified.
    const std::regex call(R"((^|[^\w.>:])(\w+)\s*\()");
    const std::regex write = WriteOf("(g_\\w+)((\\.|->)\\w+|\\[[^\\]]*\\])*", false);
    for (const SourceFile& file : Sources(root, { "src/game/shell" })) {
        const std::string& rel = file.rel;
        if (fs::path(rel).extension() != ".cpp")
            continue;
        const std::string code = CodeOnly(file.text);
        std::vector<FunctionBody> functions = FunctionsOf(code);
        // From each root, the functions of the file it reaches, each once.
        for (const FunctionBody& start : functions) {
            if (!std::regex_match(start.sName, root_name))
                continue;
            std::set<std::string> seen = { start.sName };
            std::vector<const FunctionBody*> todo = { &start };
            while (!todo.empty()) {
                const FunctionBody* f = todo.back();
                todo.pop_back();
                for (std::sregex_iterator it(f->sBody.begin(), f->sBody.end(), write), end; it != end; ++it) {
                    std::string what = it->str();
                    what.erase(0, what.find("g_"));
                    what = what.substr(0, what.find_first_of(" \t\n=+-*/%&|^<>"));
                    faults.push_back(rel + ":" + std::to_string(LineOf(code, f->nAt + (size_t)it->position()))
                        + ": " + f->sName + (f == &start ? "" : " (reached from " + start.sName + ")") + " assigns "
                        + what);
                }
                for (std::sregex_iterator it(f->sBody.begin(), f->sBody.end(), call), end; it != end; ++it)
                    for (const FunctionBody& g : functions)
                        if (LastPart(g.sName) == (*it)[2].str() && seen.insert(g.sName).second)
                            todo.push_back(&g);
            }
        }
    }
    return faults;
}

TEST(Layering, NoScreensDrawOrRepaintWritesAGlobal)
{
    std::vector<std::string> faults = CheckDrawsWriteNoGlobals(LEX_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    lextest::ScratchTree tree("draws");
    const fs::path& root = tree.Root();
    tree.Write("src/game/shell/Clean.cpp",
        "int g_nRank = 0;\n"
           "void CClean::Init() { g_nRank = 1; }\n"
           "bool CClean::OnRePaint(bool) { Show(); return g_nRank == 1; }\n"
           "void CClean::Show() { m_nShown = g_nRank; DrawRow(g_nRank); }\n"
           "void CClean::DrawRow(int row) { const char* s = \"g_nRank = 2\"; // g_nRank = 3\n    m_row = row; }\n");
    EXPECT_TRUE(CheckDrawsWriteNoGlobals(root).empty()) << Joined(CheckDrawsWriteNoGlobals(root));
    const char* bad = "src/game/shell/Bad.cpp";
    lextest::ExpectEachFoundAlone(tree, {
        // Two calls down from the repaint, as the scores screen's local rank was.
        { bad, "bool CA::OnRePaint(bool) { Show(); return true; }\nvoid CA::Show() { Table(); }\n"
          "void CA::Table()\n{\n    g_nRank = 0;\n}\n",
            "Bad.cpp:5: CA::Table (reached from CA::OnRePaint) assigns g_nRank" },
        { bad, "void CA::DrawVersion() const\n{\n    g_Shown.nTimes++;\n}\n",
            "Bad.cpp:3: CA::DrawVersion assigns g_Shown.nTimes" },
        { bad, "namespace {\nvoid Mark() { g_bMarked = true; }\n}\nvoid CA::DrawAll() { Mark(); }\n",
            "Bad.cpp:2: Mark (reached from CA::DrawAll) assigns g_bMarked" },
    }, [&] { return CheckDrawsWriteNoGlobals(root); });
}

// Every command id is spelled once, in kit/CommandIds.h, and named everywhere else: a number of the
// header's in the code of src/, tools/ or server/ is a fault (comments and strings may say it). The host's key
// bindings sit below the game and cannot include the header: their copies are held to it below.
const char kCommandIdsHeader[] = "src/game/kit/CommandIds.h";
const char kKeyBindingsHeader[] = "src/platform/host/KeyBindings.h";
static_assert((int)host::kKeyCommandQuit == (int)CMD_QUIT
        && (int)host::kKeyCommandFullScreen == (int)CMD_TOGGLE_FULLSCREEN && (int)host::kKeyCommandHelp == (int)CMD_HELP,
    "the key bindings send the game's own command ids");

std::vector<std::string> CheckCommandIds(const fs::path& root)
{
    std::vector<std::string> faults;
    // NAME = 40001 and the like: the ids, by number.
    std::map<std::string, std::string> ids;
    std::string header = CodeOnly(ReadText(root / kCommandIdsHeader));
    const std::regex row("\\b([A-Za-z_]\\w*)\\s*=\\s*(\\d{5})\\b");
    for (std::sregex_iterator it(header.begin(), header.end(), row), end; it != end; ++it)
        ids.emplace((*it)[2].str(), (*it)[1].str());
    if (ids.empty())
        return { std::string(kCommandIdsHeader) + ": no ids found" };
    auto word = [](char c) { return IsWordChar(c) || c == '.'; };
    for (const SourceFile& file : Sources(root, { "src", "tools", "server" })) {
        if (file.rel == kCommandIdsHeader || file.rel == kKeyBindingsHeader)
            continue;
        std::string code = CodeOnly(file.text);
        for (size_t i = 0; i < code.size();) {
            if (!std::isdigit((unsigned char)code[i]) || (i > 0 && word(code[i - 1]))) {
                i++;
                continue;
            }
            size_t end = i;
            while (end < code.size() && word(code[end]))
                end++;
            auto id = ids.find(code.substr(i, end - i));
            if (id != ids.end())
                faults.push_back(file.rel + ":" + std::to_string(LineOf(code, i)) + ": " + id->first
                    + " spelled as a number; name it " + id->second);
            i = end;
        }
    }
    return faults;
}

TEST(Layering, CommandIdsAreSpelledOnlyInCommandIds)
{
    std::vector<std::string> faults = CheckCommandIds(LEX_SOURCE_DIR);
    EXPECT_TRUE(faults.empty()) << Joined(faults);

    lextest::ScratchTree tree("commandids");
    const fs::path& root = tree.Root();
    tree.Write(kCommandIdsHeader, "enum {\n    CMD_QUIT = 40002, // quit\n    GCMD_SUBMIT_WORD = 50001,\n};\n");
    tree.Write(kKeyBindingsHeader, "enum { kKeyCommandQuit = 40002 };\n");
    // Other numbers, the ids in comments and strings, and longer numbers that hold one are not ids.
    tree.Write("src/game/shell/Fine.cpp", "// 40002 quits\nconst char* s = \"50001\";\nint a = 400021, b = 4000.2, c = 0x40002;\n"
                                          "Post(CMD_QUIT, 40003);\n");
    EXPECT_TRUE(CheckCommandIds(root).empty()) << Joined(CheckCommandIds(root));
    lextest::ExpectEachFoundAlone(tree, {
        { "src/game/puzzle/Chain.cpp", "namespace {\nenum { CMD_SUBMIT_WORD = 50001 };\n}\n",
            "src/game/puzzle/Chain.cpp:2: 50001 spelled as a number; name it GCMD_SUBMIT_WORD" },
        { "src/game/shell/Post.cpp", "void F() { PostMessage(w, 273, 40002 + 0, 0); }\n",
            "src/game/shell/Post.cpp:1: 40002 spelled as a number; name it CMD_QUIT" },
        { "server/Own.h", "\nconst int kQuit = 40002;\n", "server/Own.h:2: 40002" },
    }, [&] { return CheckCommandIds(root); });
}

} // namespace
