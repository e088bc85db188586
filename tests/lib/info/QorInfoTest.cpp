// The information-file reader: the format's edge cases on one fixture, merging files, the typed
// getters, the long-line rule and the sources a file is loaded from.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/info/QorInfo.h"
#include "core/rez/QorRez.h"
#include "platform/host/HostPaths.h"
#include "platform/win/Path.h"
#include "support/TestEnv.h"

namespace {

bool LoadFixture(CQorInfo& info, const char* name)
{
    std::vector<uint8_t> bytes;
    if (!lextest::ReadFile(lextest::Fixture(std::string("info/") + name), &bytes))
        return false;
    return info.LoadFromBuf((const char*)bytes.data(), (long)bytes.size());
}

bool LoadText(CQorInfo& info, const std::string& text)
{
    return info.LoadFromBuf(text.data(), (long)text.size());
}

const char* Build(const CQorInfo& info, const char* param)
{
    return info.GetVal("BUILD", nullptr, nullptr, param, nullptr, true);
}

} // namespace

TEST(QorInfo, FixtureEdgeCases)
{
    CQorInfo info;
    ASSERT_TRUE(LoadFixture(info, "edge.qnf"));

    // Types in order of first appearance; "[ String ]" joins "[string]"; "[broken" opens nothing.
    std::vector<std::string> types;
    for (CQorInfoType* t = info.GetFirstType(); t; t = t->Next())
        types.push_back(t->GetTypeName());
    EXPECT_EQ(types, (std::vector<std::string> { "BUILD", "string" }));

    // Nothing before the first "[" and nothing after a "[" without "]" is kept.
    EXPECT_EQ(info.GetType("orphan"), nullptr);
    EXPECT_EQ(info.GetElem("string", "lost", "1", true), nullptr);

    struct Case {
        const char* param;
        const char* expected;
    } cases[] = {
        { "VERSION_SUFFIX", "first" }, // indentation vanishes
        { "skip_logo_1", " TRUE " }, // "name = value": the value keeps its blanks
        { "title", "  Hello World  " },
        { "formula", "a=b=c" }, // split at the first "="
        { "hash", "Track #1" }, // an escaped "#" starts no comment
        { "slash", "C:\\games\\lex" }, // two backslashes give one
        { "lines", "one\ntwo\tthree" },
        { "note", "kept blank " }, // the blank before the comment stays
        { "key", "first" }, // the first of two names differing in case wins
        { "dangling", "abc" }, // a backslash at the end of a line is dropped and joins nothing
        { "after", "dangling" },
        { "no name", nullptr },
    };
    for (const Case& c : cases) {
        const char* got = Build(info, c.param);
        if (!c.expected)
            EXPECT_EQ(got, nullptr) << c.param;
        else
            EXPECT_STREQ(got, c.expected) << c.param;
    }

    // The stored name keeps its trailing blank; lookups of the bare name find it.
    CQorInfoElem* build = info.GetElem("build", nullptr, nullptr, true);
    ASSERT_NE(build, nullptr);
    CQorInfoElemParam* skip = build->GetParam("  SKIP_LOGO_1\t");
    ASSERT_NE(skip, nullptr);
    EXPECT_STREQ(skip->GetName(), "SKIP_LOGO_1 ");
    EXPECT_TRUE(info.GetValBool("BUILD", nullptr, nullptr, "SKIP_LOGO_1", false, true));
    EXPECT_EQ(info.GetValInt("BUILD", nullptr, nullptr, "count", -1, true), 42);

    // Two blocks of one type: a keyed lookup finds either, with the key's case as asked.
    EXPECT_STREQ(info.GetVal("STRING", "id", "greeting", "val", "none", true), "Hi there");
    EXPECT_STREQ(info.GetVal("STRING", "id", " farewell ", "val", "none", false), "Bye");
    EXPECT_STREQ(info.GetVal("STRING", "id", "FAREWELL", "val", "none", false), "none");
    EXPECT_STREQ(info.GetVal("STRING", nullptr, nullptr, "val", "none", true), "Hi there");
    EXPECT_EQ(info.GetElem("STRING", "id", nullptr, true), nullptr);
}

TEST(QorInfo, TwoFilesMergeInLoadOrder)
{
    CQorInfo info;
    ASSERT_TRUE(LoadFixture(info, "edge.qnf"));
    ASSERT_TRUE(LoadFixture(info, "edge2.qnf"));

    CQorInfoType* build = info.GetType("build");
    ASSERT_NE(build, nullptr);
    int elements = 0;
    for (CQorInfoElem* e = build->GetFirstElem(); e; e = e->Next())
        ++elements;
    EXPECT_EQ(elements, 2);
    // A keyless lookup reads the first file's block only, even for a key only the second one has.
    EXPECT_STREQ(Build(info, "VERSION_SUFFIX"), "first");
    EXPECT_EQ(Build(info, "EXTRA"), nullptr);
    EXPECT_STREQ(info.GetVal("BUILD", "VERSION_SUFFIX", "second", "EXTRA", nullptr, true), "only here");
    // A type new in the second file is appended.
    EXPECT_EQ(build->Next(), info.GetType("string"));
    EXPECT_STREQ(info.GetVal("LOCALE", nullptr, nullptr, "region", nullptr, true), "europe");
}

TEST(QorInfo, TypedGetters)
{
    CQorInfo info;
    ASSERT_TRUE(LoadText(info,
        "[n]\nhex=0x1F\noct=017\nneg=-12\nword=abc\npadded=  7x\nhuge=99999999999\n"
        "pi=3.25\nzero=0\nsmall=-2.5\nover=1e300\nyes= True \nno=FALSE\nmaybe=yes\n"));
    struct IntCase {
        const char* param;
        int expected;
    } ints[] = { { "neg", -12 }, { "padded", 7 }, { "word", -1 }, { "hex", 0 }, { "missing", -1 },
        { "huge", 2147483647 } };
    for (const IntCase& c : ints)
        EXPECT_EQ(info.GetValInt("n", nullptr, nullptr, c.param, -1, true), c.expected) << c.param;

    EXPECT_EQ(info.GetValInt64("n", nullptr, nullptr, "hex", -1, true), 31);
    EXPECT_EQ(info.GetValInt64("n", nullptr, nullptr, "oct", -1, true), 15);
    EXPECT_EQ(info.GetValInt64("n", nullptr, nullptr, "word", -1, true), 0); // no number: 0, not the default
    EXPECT_EQ(info.GetValInt64("n", nullptr, nullptr, "missing", -1, true), -1);
    EXPECT_EQ(info.GetValInt64("n", nullptr, nullptr, "huge", -1, true), 99999999999LL);
    EXPECT_EQ(info.GetValUnsignedInt("n", nullptr, nullptr, "padded", 1, true), 7u);
    EXPECT_EQ(info.GetValUnsignedLong("n", nullptr, nullptr, "word", 9, true), 9ul);

    EXPECT_DOUBLE_EQ(info.GetValDouble("n", nullptr, nullptr, "pi", -1, true), 3.25);
    EXPECT_DOUBLE_EQ(info.GetValDouble("n", nullptr, nullptr, "word", -1, true), -1);
    // Zero and negative numbers are floats too; only what a float cannot hold keeps the default.
    EXPECT_FLOAT_EQ(info.GetValFloat("n", nullptr, nullptr, "zero", 5, true), 0.0f);
    EXPECT_FLOAT_EQ(info.GetValFloat("n", nullptr, nullptr, "small", 5, true), -2.5f);
    EXPECT_FLOAT_EQ(info.GetValFloat("n", nullptr, nullptr, "over", 5, true), 5.0f);

    EXPECT_TRUE(info.GetValBool("n", nullptr, nullptr, "yes", false, true));
    EXPECT_FALSE(info.GetValBool("n", nullptr, nullptr, "no", true, true));
    EXPECT_TRUE(info.GetValBool("n", nullptr, nullptr, "maybe", true, true));
    EXPECT_FALSE(info.GetValBool("n", nullptr, nullptr, nullptr, false, true));
}

TEST(QorInfo, LineEndsNulBytesAndBadBuffers)
{
    CQorInfo info;
    EXPECT_FALSE(info.LoadFromBuf(nullptr, 10));
    EXPECT_FALSE(info.LoadFromBuf("[a]", 0));

    // CR alone ends a line; a NUL byte ends one too, and what follows is the next line.
    const char text[] = "[a]\rx=1\0y=2\n\n\r\rz=3";
    ASSERT_TRUE(info.LoadFromBuf(text, sizeof(text) - 1));
    EXPECT_STREQ(info.GetVal("a", nullptr, nullptr, "x", nullptr, true), "1");
    EXPECT_STREQ(info.GetVal("a", nullptr, nullptr, "y", nullptr, true), "2");
    EXPECT_STREQ(info.GetVal("a", nullptr, nullptr, "z", nullptr, true), "3");

    // The reader stops at the length given, even inside an escape or a line.
    CQorInfo cut;
    const char partial[] = "[b]\nv=12\\n=3";
    ASSERT_TRUE(cut.LoadFromBuf(partial, 9));
    EXPECT_STREQ(cut.GetVal("b", nullptr, nullptr, "v", nullptr, true), "12");
}

TEST(QorInfo, OverlongLineKeepsItsStartAndDropsTheRest)
{
    const int limit = CQorInfo::kMaxLineLength;
    // The dropped tail would read as a parameter of its own if the reader went on inside the line.
    std::string text = "[t]\nlong=" + std::string(limit - 5, 'a') + "x=tail\nnext=ok\n";
    CQorInfo info;
    ASSERT_TRUE(LoadText(info, text));
    const char* got = info.GetVal("t", nullptr, nullptr, "long", nullptr, true);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(strlen(got) + strlen("long="), (size_t)limit);
    EXPECT_EQ(info.GetVal("t", nullptr, nullptr, "x", nullptr, true), nullptr);
    EXPECT_STREQ(info.GetVal("t", nullptr, nullptr, "next", nullptr, true), "ok");
}

TEST(QorInfo, ReplaceCharsWithString)
{
    CQorInfo info;
    ASSERT_TRUE(LoadText(info, "[text]\nid=a\nval=Hi you\n[string]\nID=b\nval=Go on\n[font]\nval=keep\n"));
    info.ReplaceCharsWithString("text", "val", 'X', " ");
    info.ReplaceCharsWithString("string", "val", 'X', " ");
    EXPECT_STREQ(info.GetVal("text", nullptr, nullptr, "val", nullptr, true), "XX XXX");
    EXPECT_STREQ(info.GetVal("text", nullptr, nullptr, "id", nullptr, true), "a");
    EXPECT_STREQ(info.GetVal("string", nullptr, nullptr, "val", nullptr, true), "XX XX");
    EXPECT_STREQ(info.GetVal("font", nullptr, nullptr, "val", nullptr, true), "keep");
    info.ReplaceCharsWithString(nullptr, nullptr, '-', nullptr);
    EXPECT_STREQ(info.GetVal("font", nullptr, nullptr, "val", nullptr, true), "----");
}

namespace {

// A resource source over one in-memory item, answering as the archive does.
class CFakeRez : public CQorRez {
public:
    std::string m_sPath, m_sBytes, m_sAsked;
    long m_nAskedSize = 0;
    bool Get(const char* path, void** data, long* size, char** foundName, int*) override
    {
        m_sAsked = path;
        m_nAskedSize = size ? *size : -2;
        if (m_sPath != path || foundName || !data || *data || !size)
            return false;
        char* copy = new char[m_sBytes.size()];
        memcpy(copy, m_sBytes.data(), m_sBytes.size());
        *data = copy;
        *size = (long)m_sBytes.size();
        return true;
    }
};

} // namespace

TEST(QorInfo, LoadsFromTheResourceInterface)
{
    CFakeRez rez;
    rez.m_sPath = "info\\game.qnf";
    rez.m_sBytes = "[game]\nname=from archive\n";
    CQorInfo info;
    EXPECT_FALSE(info.Load(nullptr, &rez));
    EXPECT_FALSE(info.Load("", &rez));
    EXPECT_FALSE(info.Load("info\\missing.qnf", &rez));
    ASSERT_TRUE(info.Load("info\\game.qnf", &rez));
    EXPECT_EQ(rez.m_nAskedSize, -1); // the whole item
    EXPECT_STREQ(info.GetVal("game", nullptr, nullptr, "name", nullptr, true), "from archive");
}

TEST(QorInfo, NoEmbeddedResources)
{
    CQorInfo info;
    char* data = nullptr;
    EXPECT_FALSE(info.LoadFromWinResource("STARTUP", "QNFFILE", &data));
    EXPECT_EQ(data, nullptr);
}

TEST(QorInfo, LoadsFromTheResourcesFolder)
{
    std::string dir = lextest::MakeTempDir("qorinfo");
    ASSERT_TRUE(lextest::WriteFile(dir + "/good.qnf", std::string("[a]\nb=c\n")));
    ASSERT_TRUE(lextest::WriteFile(dir + "/empty.qnf", std::string()));
    host::SetResourcesDir(dir.c_str());

    CQorInfo info;
    EXPECT_FALSE(info.Load("missing.qnf", nullptr));
    EXPECT_FALSE(info.Load("empty.qnf", nullptr));
    EXPECT_FALSE(info.Load(std::string(600, 'n').c_str(), nullptr)); // the path cannot fit
    // A folder opens for reading and seeks to an end near 2^63: refused before it is sized.
    ASSERT_EQ(mkdir((dir + "/folder.qnf").c_str(), 0700), 0);
    EXPECT_FALSE(info.Load("folder.qnf", nullptr));
    EXPECT_EQ(info.GetFirstType(), nullptr); // failures leave the object as it was
    ASSERT_TRUE(info.Load("good.qnf", nullptr));
    EXPECT_STREQ(info.GetVal("A", nullptr, nullptr, "B", nullptr, true), "c");

    host::SetResourcesDir(nullptr);
    lextest::RemoveTree(dir);
}
