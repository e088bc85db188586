// The layering of the source tree, checked on every file of src/ and tools/: no include runs from a
// lower layer to a higher one, and only the host layer (and the few files named below) talks to
// SDL, EGL, OpenGL or curl directly. The rule lives here and in docs/architecture.md; a new folder
// has to be given a place in it before its first file builds green.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestEnv.h"

namespace {

namespace fs = std::filesystem;

// Every unit of the tree and the units it may include besides itself. Units are src/ folders, most
// specific first; "main" is src/main.cpp, "tools" everything under tools/. Lowest first:
//   std <- platform/host <- platform/win <- platform/ddraw, platform/dsound <- engine <- lib
//       <- game/kit <- game/puzzle <- game/online <- game/shell <- main, tools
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
        { "platform/host/fake", { "std", "platform/host" } },
        { "platform/host", { "std" } },
        { "platform/win", { "std", "platform/host" } },
        { "platform/ddraw", { "std", "platform/host", "platform/win" } },
        { "platform/dsound", { "std", "platform/host", "platform/win" } },
        { "engine", { "std", "platform/host", "platform/win", "platform/ddraw", "platform/dsound" } },
        { "lib", { "std", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine" } },
        { "game/kit",
            { "std", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib" } },
        { "game/puzzle",
            { "std", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib",
                "game/kit" } },
        { "game/online",
            { "std", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib",
                "game/kit", "game/puzzle" } },
        { "game/shell",
            { "std", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib",
                "game/kit", "game/puzzle", "game/online" } },
        { "main",
            { "std", "platform/host", "platform/win", "platform/ddraw", "platform/dsound", "engine", "lib",
                "game/kit", "game/puzzle", "game/online", "game/shell" } },
        { "tools",
            { "std", "platform/host", "platform/host/fake", "platform/win", "platform/ddraw", "platform/dsound",
                "engine", "lib", "game/kit", "game/puzzle", "game/online", "game/shell" } },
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

// Every breach of the rule in the tree under root (which holds src/ and tools/), one line each.
std::vector<std::string> CheckTree(const fs::path& root)
{
    std::vector<std::string> faults;
    for (const char* top : { "src", "tools" }) {
        if (!fs::exists(root / top))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c"))
                continue;
            std::string rel = fs::relative(entry.path(), root).generic_string();
            std::string unit = UnitOf(rel);
            if (unit.empty()) {
                faults.push_back(rel + ": in no layer (give its folder a place in LayeringTest.cpp)");
                continue;
            }
            bool glAllowed = unit == "platform/host" || unit == "platform/host/fake";
            for (const std::string& allowed : kGlAllowed)
                glAllowed = glAllowed || rel.rfind(allowed, 0) == 0;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                if (line.find("include") == std::string::npos)
                    continue; // most lines: not worth the expressions
                std::string where = rel + ":" + std::to_string(number) + ": ";
                std::smatch match;
                if (!glAllowed && std::regex_search(line, match, kSystemInclude))
                    faults.push_back(where + "includes " + match[1].str() + " outside the host layer");
                if (!std::regex_search(line, match, kQuotedInclude))
                    continue;
                std::string target = match[1].str();
                std::string targetUnit;
                if (fs::exists(root / "src" / target))
                    targetUnit = UnitOf("src/" + target);
                else if (unit == "tools"
                    && (fs::exists(root / "tools" / target) || fs::exists(entry.path().parent_path() / target)))
                    targetUnit = "tools"; // a tool's own files, from tools/ or beside the includer
                else {
                    faults.push_back(where + "\"" + target + "\" is not a path from src/");
                    continue;
                }
                if (!MayInclude(unit, targetUnit))
                    faults.push_back(where + unit + " includes " + targetUnit + " (\"" + target + "\")");
            }
        }
    }
    return faults;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::ostringstream out;
    for (const std::string& line : lines)
        out << line << "\n";
    return out.str();
}

// The game's own tree keeps the rule. LEX_LAYERS_ROOT checks another tree (a scratch copy).
TEST(Layering, NoIncludeRunsUpwardAndOnlyTheHostTalksToTheSystemLibraries)
{
    const char* other = std::getenv("LEX_LAYERS_ROOT");
    fs::path root = other && *other ? fs::path(other) : fs::path(LEX_SOURCE_DIR);
    std::vector<std::string> faults = CheckTree(root);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The checker itself, on a small tree: each planted file breaks the rule once, or not at all.
TEST(Layering, PlantedBreachesAreFound)
{
    fs::path root = lextest::MakeTempDir("layers");
    auto write = [&](const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    };
    write("src/std/A.h", "#pragma once\n");
    write("src/platform/host/H.h", "#include <SDL2/SDL.h>\n#include \"std/A.h\"\n");
    write("src/platform/host/fake/F.h", "#include \"platform/host/H.h\"\n");
    write("src/platform/ddraw/D.cpp", "#include <GL/gl.h>\n");
    write("src/lib/font/QorFont.cpp", "#include <FTGL/ftgl.h>\n");
    write("src/game/kit/K.h", "#include \"std/A.h\"\n");
    write("src/game/puzzle/P.h", "#include \"game/kit/K.h\"\n");
    write("src/game/online/O.cpp", "#include \"game/puzzle/P.h\"\n");
    write("tools/t/Own.h", "#include \"game/shell/S.cpp\"\n");
    write("src/game/shell/S.cpp", "#include \"game/online/O.cpp\"\n#include \"game/puzzle/P.h\"\n");
    EXPECT_TRUE(CheckTree(root).empty()) << Joined(CheckTree(root));

    struct Case {
        const char* file;
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        write(c.file, c.text);
        std::vector<std::string> faults = CheckTree(root);
        ASSERT_EQ(1u, faults.size()) << c.file << "\n" << Joined(faults);
        EXPECT_NE(std::string::npos, faults[0].find(c.fault)) << faults[0];
        EXPECT_EQ(0u, faults[0].rfind(c.file, 0)) << faults[0];
        fs::remove(root / c.file);
    }
    lextest::RemoveTree(root.string());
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
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "src")) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string body = text.str();
        std::string rel = fs::relative(entry.path(), root).generic_string();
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

} // namespace
