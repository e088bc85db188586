// CString: the copy-on-write and shared-empty rules the engine's names rely on, and the edge cases
// of searching, editing, trimming, extracting and formatting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win/String.h"

namespace {

// Pins down when two strings hold the same buffer and when a write gives one its own, mostly by
// comparing buffer addresses as well as text. A fresh copy shares its source's buffer, a change
// separates the two, and a locked buffer is kept out of sharing until it is unlocked or replaced.
// Empty strings that are not locked all point at one common buffer, whose address this helper
// supplies. The later tests walk through searching, editing, trimming, extracting, comparing and
// formatting, with out-of-range indexes and sources that lie inside the string being changed.
const char* EmptyBuffer()
{
    return AfxGetEmptyString();
}

} // namespace

TEST(CString, EveryEmptyStringIsTheSharedEmptyBuffer)
{
    CString a;
    CString b((const char*)nullptr);
    CString c("");
    CString d("xyz", 0);
    CString e('x', 0);
    CString f("abc");
    f.Empty();
    CString g = a;
    // Compares addresses, not just text, so a string that allocated its own one-byte buffer for ""
    // would fail here.
    for (const CString* s : { &a, &b, &c, &d, &e, &f, &g }) {
        EXPECT_EQ((const char*)*s, EmptyBuffer());
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_EQ(s->GetAllocLength(), 0);
        EXPECT_TRUE(s->IsEmpty());
    }
    EXPECT_STREQ(EmptyBuffer(), "");
    CString h = CString() + CString();
    EXPECT_EQ((const char*)h, EmptyBuffer());
}

TEST(CString, CopiesShareUntilOneIsWritten)
{
    CString a("hello");
    EXPECT_EQ(a.GetAllocLength(), 5); // sized exactly, no margin
    CString b = a;
    EXPECT_EQ((const char*)a, (const char*)b);

    // Assigning to itself or to a string already sharing the buffer changes nothing.
    const char* shared = a;
    a = a;
    b = a;
    EXPECT_EQ((const char*)a, shared);
    EXPECT_EQ((const char*)b, shared);

    // The write has to give b its own buffer first; a keeps both its text and its old address.
    b.MakeUpper();
    EXPECT_STREQ(a, "hello");
    EXPECT_STREQ(b, "HELLO");
    EXPECT_NE((const char*)b, shared);
    EXPECT_EQ((const char*)a, shared);

    CString c = a;
    c.SetAt(0, 'j');
    EXPECT_STREQ(a, "hello");
    EXPECT_STREQ(c, "jello");

    CString d = a;
    d += " world";
    EXPECT_STREQ(a, "hello");
    EXPECT_STREQ(d, "hello world");
    // Appending also allocates exactly: 5 + 6 = 11 characters.
    EXPECT_EQ(d.GetAllocLength(), 11);
}

TEST(CString, LockedBuffersAreNeverShared)
{
    CString a("abcdef");
    char* locked = a.LockBuffer();

    // A copy of a locked string is an independent, unlocked copy.
    CString copy(a);
    EXPECT_NE((const char*)copy, (const char*)locked);
    CString copy2 = copy;
    EXPECT_EQ((const char*)copy2, (const char*)copy); // the copy shares normally

    // A text that fits goes into the locked buffer, which stays locked.
    a = "xyz";
    EXPECT_EQ((const char*)a, (const char*)locked);
    EXPECT_STREQ(a, "xyz");
    // The allocated length is still that of "abcdef", although the text is now three characters
    // long.
    EXPECT_EQ(a.GetAllocLength(), 6);
    CString b = a;
    EXPECT_NE((const char*)b, (const char*)locked);

    // Empty keeps the locked buffer, its lock and its allocated length.
    a.Empty();
    EXPECT_EQ((const char*)a, (const char*)locked);
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(a.GetAllocLength(), 6);
    CString c = a;
    EXPECT_NE((const char*)c, (const char*)locked);

    // A longer text replaces the buffer with a new, unlocked one.
    a = "much longer text";
    EXPECT_NE((const char*)a, (const char*)locked);
    CString d = a;
    EXPECT_EQ((const char*)d, (const char*)a);

    // Unlocking restores normal sharing, so a copy made afterwards has the same address.
    CString e("q");
    e.LockBuffer();
    e.UnlockBuffer();
    CString f = e;
    EXPECT_EQ((const char*)f, (const char*)e);
}

TEST(CString, SearchesOnAbc)
{
    CString s("abc");
    // Results are indexes from the start of the string, even when the search begins later. A start
    // equal to the length is still valid for an empty pattern (3 in "abc"), while 4 is past the
    // end and gives -1. Searching for the zero character finds the terminator at 3.
    struct {
        int got, want;
    } cases[] = {
        { s.Find('a', 3), -1 },
        { s.Find('c'), 2 },
        { s.Find('b', 2), -1 },
        { s.Find("", 3), 3 },
        { s.Find("", 4), -1 },
        { s.Find('\0'), 3 },
        { s.Find("bc"), 1 },
        { s.Find("bc", 2), -1 },
        { s.ReverseFind('a'), 0 },
        { s.FindOneOf("xc"), 2 },
        { s.FindOneOf("xy"), -1 },
        { CString("abab").ReverseFind('b'), 3 },
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(CString, EditingAndItsResults)
{
    CString s("abc");
    EXPECT_EQ(s.Delete(1, 1), 3); // the length before deleting
    EXPECT_STREQ(s, "ac");
    EXPECT_EQ(s.Delete(5, 1), 2);
    // A negative index acts as 0: "ac" loses its first character and the old length 2 is returned.
    EXPECT_EQ(s.Delete(-3, 1), 2);
    EXPECT_STREQ(s, "c");
    CString over("abcd");
    EXPECT_EQ(over.Delete(2, 100), 4); // a count past the end stops at the end
    EXPECT_STREQ(over, "ab");

    CString t("abc");
    EXPECT_EQ(t.Insert(1, 'X'), 4);
    EXPECT_STREQ(t, "aXbc");
    CString u("abc");
    // An index past the end appends, and the result is the new length, 3 + 2 = 5.
    EXPECT_EQ(u.Insert(10, "yz"), 5);
    EXPECT_STREQ(u, "abcyz");
    EXPECT_EQ(u.GetAllocLength(), 5);
    // Inserting nothing just reports the current length; with real text, the negative index means
    // the front.
    EXPECT_EQ(u.Insert(-1, ""), 5);
    EXPECT_EQ(u.Insert(-1, "<"), 6);
    EXPECT_STREQ(u, "<abcyz");

    CString r("ababab");
    EXPECT_EQ(r.Replace("ab", "x"), 3);
    EXPECT_STREQ(r, "xxx");
    EXPECT_EQ(r.GetAllocLength(), 6); // the buffer is big enough, so it stays

    CString grow("a-a");
    // Each match grows the text by two characters, so the new buffer needs 3 + 2 * 2 = 7.
    EXPECT_EQ(grow.Replace("a", "[a]"), 2);
    EXPECT_STREQ(grow, "[a]-[a]");
    EXPECT_EQ(grow.GetAllocLength(), 7);

    CString keep("hello");
    CString sharer = keep;
    // Without a match the string must not take a private copy, which the address check below
    // shows.
    EXPECT_EQ(keep.Replace("zz", "y"), 0);
    EXPECT_EQ((const char*)keep, (const char*)sharer); // still shared
    EXPECT_EQ(keep.Replace("", "y"), 0);
    // A null replacement deletes the matches, and this time the write separates keep from sharer.
    EXPECT_EQ(keep.Replace("l", nullptr), 2);
    EXPECT_STREQ(keep, "heo");
    EXPECT_STREQ(sharer, "hello");

    CString c("banana");
    EXPECT_EQ(c.Replace('a', 'o'), 3);
    EXPECT_STREQ(c, "bonono");
    // Replacing a character with itself counts as no change, although three of them are present.
    EXPECT_EQ(c.Replace('o', 'o'), 0);
    EXPECT_EQ(c.Remove('o'), 3);
    EXPECT_STREQ(c, "bnn");
    EXPECT_EQ(c.GetLength(), 3);
    c.MakeReverse();
    EXPECT_STREQ(c, "nnb");
}

TEST(CString, SelfReferencesSurviveReallocation)
{
    CString s("abc");
    // The buffer holds exactly three characters, so six need a new one. The old buffer is also the
    // source and has to stay alive until it has been copied.
    s += s;
    EXPECT_STREQ(s, "abcabc");
    CString t("abcdef");
    // Source and destination overlap inside one buffer here; the text must move down by two
    // without being damaged.
    t = (const char*)t + 2;
    EXPECT_STREQ(t, "cdef");
    CString u("xy");
    // The inserted text is the string itself: "x" + "xy" + "y" gives "xxyy", so it has to be read
    // before the tail is shifted over it.
    u.Insert(1, (const char*)u);
    EXPECT_STREQ(u, "xxyy");
    CString v("12");
    // Both arguments point into the buffer that receives the result, so the output must be
    // complete before that buffer is overwritten or released.
    v.Format("%s-%s", (const char*)v, (const char*)v);
    EXPECT_STREQ(v, "12-12");
}

TEST(CString, Trimming)
{
    CString a("  ");
    a.TrimRight();
    EXPECT_TRUE(a.IsEmpty());

    CString b("\t x y \n");
    b.TrimLeft();
    EXPECT_STREQ(b, "x y \n");
    b.TrimRight();
    EXPECT_STREQ(b, "x y");

    CString c("xxabcxx");
    CString sharer = c;
    c.TrimLeft("");
    EXPECT_EQ((const char*)c, (const char*)sharer); // an empty set changes nothing, copies nothing
    c.TrimLeft('x');
    c.TrimRight('x');
    EXPECT_STREQ(c, "abc");
    EXPECT_STREQ(sharer, "xxabcxx");

    CString d("-+abc+-");
    // The argument is a set of characters, not a prefix: "-+" is trimmed although the set is
    // written "+-".
    d.TrimLeft("+-");
    d.TrimRight("+-");
    EXPECT_STREQ(d, "abc");
}

TEST(CString, Extracting)
{
    CString s("abc");
    EXPECT_STREQ(s.Mid(1, 100), "bc");
    EXPECT_TRUE(s.Mid(5, 1).IsEmpty());
    EXPECT_EQ((const char*)s.Mid(0, 3), (const char*)s); // the whole string shares
    // The negative start becomes 0 and the count stays 2, so the result is "ab" and not "a".
    EXPECT_STREQ(s.Mid(-1, 2), "ab");
    EXPECT_STREQ(s.Mid(1), "bc");
    EXPECT_TRUE(s.Left(-2).IsEmpty());
    EXPECT_STREQ(s.Left(2), "ab");
    EXPECT_EQ((const char*)s.Left(9), (const char*)s);
    EXPECT_STREQ(s.Right(2), "bc");
    EXPECT_EQ((const char*)s.Right(3), (const char*)s);
    // Takes the longest run from the start made only of the given characters; the last "a" is lost
    // because "x" ends the run.
    EXPECT_STREQ(CString("aabxa").SpanIncluding("ab"), "aab");
    EXPECT_STREQ(CString("aabxa").SpanExcluding("x"), "aab");
}

TEST(CString, ComparisonsKeepTheOperandOrder)
{
    CString s("a");
    // With the C string on the left the operands must not be swapped: "b" > "a" is true, and "b" <
    // "a" is false.
    EXPECT_TRUE("b" > s);
    EXPECT_FALSE("b" < s);
    EXPECT_TRUE(s < "b");
    EXPECT_TRUE(s == "a");
    EXPECT_TRUE("a" == s);
    EXPECT_TRUE(s != CString("A"));
    EXPECT_TRUE(s <= "a" && s >= "a" && "a" <= s && "a" >= s);
    EXPECT_EQ(s.CompareNoCase("A"), 0);
    EXPECT_LT(s.Compare("b"), 0);
    EXPECT_STREQ(CString("x") + 'y' + "z" + CString("w"), "xyzw");
    EXPECT_STREQ('<' + CString("a"), "<a");
    EXPECT_STREQ("<" + CString("a"), "<a");
}

TEST(CString, BufferAccess)
{
    CString s("ab");
    CString sharer = s;
    // Asking for a writable buffer separates s from sharer and makes room for ten characters,
    // while the length stays 2 until the buffer is released.
    char* p = s.GetBuffer(10);
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(s.GetAllocLength(), 10);
    strcpy(p, "abcdef");
    // Without an argument the new length is found by looking for the terminator that strcpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 6);
    EXPECT_STREQ(sharer, "ab");
    s.ReleaseBuffer(3);
    EXPECT_STREQ(s, "abc");
    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), 3);

    // A buffer filled to the brim without a terminator stops at its own end.
    char* q = s.GetBufferSetLength(4);
    memset(q, 'z', 4);
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "zzzz");
    // A length beyond the allocated one is cut down to it, so 99 becomes 4.
    s.ReleaseBuffer(99);
    EXPECT_EQ(s.GetLength(), 4);

    CString e;
    // Asking an empty string for no room allocates nothing and returns the common buffer, which
    // must therefore not be written through this pointer.
    EXPECT_EQ(e.GetBuffer(0), EmptyBuffer());
    e.FreeExtra();
    EXPECT_EQ((const char*)e, EmptyBuffer());
}

TEST(CString, Formatting)
{
    CString s;
    // 3.25 is exact in binary, so one decimal rounds the tie to the even digit, 3.2, and the width
    // of 5 pads it with zeros.
    s.Format("%s_%d_%05.1f", "GAME", 42, 3.25);
    EXPECT_STREQ(s, "GAME_42_003.2");
    // Longer than any four-byte-argument estimate would have reserved.
    s.Format("%lld|%s", 1234567890123456789LL, std::string(5000, 'x').c_str());
    EXPECT_EQ(s.GetLength(), 19 + 1 + 5000);
    // The length comes from the field width alone; an estimate based on the argument's size would
    // be far too small.
    s.Format("%400.1f", 1.0);
    EXPECT_EQ(s.GetLength(), 400);
    s.Format(7ul, 1, 2);
    EXPECT_TRUE(s.IsEmpty());
    CString t("kept");
    t.FormatMessage("%d", 5);
    EXPECT_STREQ(t, "kept");
}
