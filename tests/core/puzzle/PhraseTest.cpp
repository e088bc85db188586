// The phrase record and the board checks: what Init stores and answers, how a text breaks into the
// board's three lines of twenty, and which characters the board has tiles for.
#include <gtest/gtest.h>

#include <string>

#include "core/puzzle/Phrase.h"

// Takes phrase records through Init, Copy and their accessors, then calls the free functions that
// break a text into lines and judge its length and characters. The tables hold one case a row and
// print the row's text on failure. Init has two kinds of refusal, and the tests keep them apart: a
// missing argument leaves the record as it was, while a phrase unfit for the board is still stored
// and only the result is false. Each test builds its own records, so none depends on another
// having run.
TEST(Phrase, ClearedRecordHoldsNoPhrase)
{
    CPhrase phrase;
    EXPECT_EQ(phrase.GetID(), PHRASE_NO_ID);
    EXPECT_EQ(phrase.GetFlags(), 0u);
    EXPECT_EQ(phrase.GetUses(), 0);
    EXPECT_EQ(phrase.GetRating(), 0);
    EXPECT_STREQ(phrase.GetCategory(), "");
    EXPECT_STREQ(phrase.GetPhrase(), "");
    EXPECT_STREQ(phrase.GetCredit(), "");
    EXPECT_FALSE(phrase.IsValid());
    EXPECT_FALSE(phrase.ExistCredit());
}

TEST(Phrase, InitTable)
{
    // The lengths sit on the limits: 20 + 1 + 20 + 1 + 20 = 62 fills three lines exactly yet
    // passes the record's 60, and two words of 18 need 37 columns, so each takes a line of its
    // own.
    std::string twenty(20, 'a'), eighteen(18, 'b');
    std::string sixtyTwo = twenty + " " + twenty + " " + twenty;
    std::string fourEighteens = eighteen + " " + eighteen + " " + eighteen + " " + eighteen;
    struct Case {
        const char* what;
        std::string category, phrase, credit;
        bool result;
        std::string storedCategory, storedPhrase;
    } cases[] = {
        { "two trailing blanks dropped", "events", "big deal  ", "", true, "EVENTS", "big deal" },
        { "four trailing blanks keep one", "events", "big deal    ", "", true, "EVENTS", "big deal " },
        { "single blank kept and passes", "events", " ", "", true, "EVENTS", " " },
        { "lower-cased", "Places", "Hello World", "", true, "PLACES", "hello world" },
        { "at sign fails but fills", "things", "mail @ home", "", false, "THINGS", "mail @ home" },
        { "accented letter fails but fills", "food", "caf\xc3\xa9 au lait", "", false, "FOOD",
            "caf\xc3\xa9 au lait" },
        { "the nine marks pass", "sayings", "yes! \"no\" it's a, b-c. d: e? &", "", true, "SAYINGS",
            "yes! \"no\" it's a, b-c. d: e? &" },
        { "tab fails", "sayings", "a\tb", "", false, "SAYINGS", "a\tb" },
        // Fits three lines of 20 but not the record: stored cut, and refused so it is never played cut.
        { "62 characters", "titles", sixtyTwo, "", false, "TITLES", sixtyTwo.substr(0, 60) },
        { "one 25-letter word would be split on the board", "things", std::string(25, 'z'), "", false, "THINGS",
            std::string(25, 'z') },
        { "four 18-letter words need a fourth line", "things", fourEighteens, "", false, "THINGS",
            fourEighteens.substr(0, 60) },
        { "long category and credit are cut", std::string(45, 'c'), "ok", std::string(55, 'w'), true,
            std::string(40, 'C'), "ok" },
    };
    for (const Case& c : cases) {
        CPhrase phrase;
        // The ID and flags are the same for every row, so a false result can only come from the
        // texts.
        EXPECT_EQ(phrase.Init(5, c.category.c_str(), c.phrase.c_str(), c.credit.c_str(), 0), c.result)
            << c.what;
        EXPECT_EQ(phrase.GetID(), 5u) << c.what;
        EXPECT_EQ(phrase.GetCategory(), c.storedCategory) << c.what;
        EXPECT_EQ(phrase.GetPhrase(), c.storedPhrase) << c.what;
        // The credit is cut at 50 characters: the row with 55 must store 50, and the empty credits
        // stay empty.
        EXPECT_EQ(phrase.GetCredit(), c.credit.substr(0, 50)) << c.what;
        // Holds even for the rows where Init returned false. IsValid tells that the record is
        // filled, not that its phrase may be played; only Init's result tells that.
        EXPECT_TRUE(phrase.IsValid()) << c.what;
        EXPECT_EQ(phrase.GetPhraseLength(), (int)c.storedPhrase.size()) << c.what;
    }
}

TEST(Phrase, InitWithSomethingMissingLeavesTheRecordAlone)
{
    CPhrase phrase;
    ASSERT_TRUE(phrase.Init(9, "animals", "a busy bee", "Ann", 3));
    // Init sets the use count to 0, so a 4 that survives the calls below shows that they returned
    // before touching the record.
    phrase.SetUses(4);
    // Each call spoils one argument and keeps the others good, so every check is tested alone. An
    // empty category or phrase counts as missing, just like a null one.
    EXPECT_FALSE(phrase.Init(PHRASE_NO_ID, "events", "x", "", 0));
    EXPECT_FALSE(phrase.Init(1, nullptr, "x", "", 0));
    EXPECT_FALSE(phrase.Init(1, "", "x", "", 0));
    EXPECT_FALSE(phrase.Init(1, "events", nullptr, "", 0));
    EXPECT_FALSE(phrase.Init(1, "events", "", "", 0));
    EXPECT_EQ(phrase.GetID(), 9u);
    EXPECT_STREQ(phrase.GetPhrase(), "a busy bee");
    EXPECT_EQ(phrase.GetUses(), 4);
    EXPECT_EQ(phrase.GetFlags(), 3u);
    EXPECT_TRUE(phrase.ExistCredit());

    // A fresh Init starts the use count and rating over; a null credit leaves it empty.
    phrase.SetRating(5);
    ASSERT_TRUE(phrase.Init(10, "animals", "a busy bee", nullptr, 0));
    EXPECT_EQ(phrase.GetUses(), 0);
    EXPECT_EQ(phrase.GetRating(), 0);
    EXPECT_FALSE(phrase.ExistCredit());
}

TEST(Phrase, CopyAndCategoryComparison)
{
    CPhrase a, b;
    ASSERT_TRUE(a.Init(7, "events", "a day out", "Sam", 2));
    // Init leaves both at 0, the same as a cleared record, so they need other values here or a
    // Copy that skipped them would still pass.
    a.SetUses(3);
    a.SetRating(4);
    b.Copy(a);
    EXPECT_EQ(b.GetID(), 7u);
    EXPECT_EQ(b.GetFlags(), 2u);
    EXPECT_EQ(b.GetUses(), 3);
    EXPECT_EQ(b.GetRating(), 4);
    EXPECT_STREQ(b.GetCategory(), "EVENTS");
    EXPECT_STREQ(b.GetPhrase(), "a day out");
    EXPECT_STREQ(b.GetCredit(), "Sam");

    // The category is stored in upper case, so the comparison has to ignore case. It also covers
    // the whole length: one letter fewer or one more is a different category.
    EXPECT_TRUE(a.IsSameCategory("events"));
    EXPECT_TRUE(a.IsSameCategory("EvEnTs"));
    EXPECT_FALSE(a.IsSameCategory("event"));
    EXPECT_FALSE(a.IsSameCategory("eventss"));
    EXPECT_FALSE(a.IsSameCategory(nullptr));
}

TEST(Phrase, SubLineTable)
{
    struct Case {
        const char* text;
        int start, width, line;
        int next;
        const char* out;
    } cases[] = {
        { "short text", 0, 20, 1, 0, "short text" }, { " leading blank", 0, 20, 1, 0, "leading blank" },
        { "trailing blank ", 0, 20, 1, 0, "trailing blank" },
        { "   ", 0, 20, 1, 0, " " }, // leading blank gone, then one trailing blank
        { "  ", 0, 20, 1, 0, " " }, // a single character keeps its blank
        { "aaaaaaaaaaaaaaaaaaaa bbb", 0, 20, 1, 21, "aaaaaaaaaaaaaaaaaaaa" }, // blank at the break eaten
        { "the quick brown fox jumps", 0, 20, 1, 20, "the quick brown fox" }, // last blank before 20
        { "the quick brown fox jumps", 20, 20, 2, 0, "jumps" },
        { "abcdefghijklmnopqrstuvwxy", 0, 20, 1, 20, "abcdefghijklmnopqrst" }, // hard split
        { "abcdefghijklmnopqrstuvwxy", 20, 20, 2, 0, "uvwxy" },
        { "x", 5, 20, 1, 0, "unchanged" }, // start past the end
        { "a b c d e f g h i j k l m", 0, 20, 3, -1, "unchanged" }, // line 3 with 25 left
        { "a b c d e f g h i j k l m", 0, 5, 3, -1, "unchanged" }, // 20, whatever the width
        { "abc def", 0, 5, 3, 4, "abc" }, // 7 left is within 20 for line 3
    };
    for (const Case& c : cases) {
        // Filled afresh for each row, so that "unchanged" proves the call wrote nothing. The
        // longest expected line is 20 characters and fits with its terminator.
        char out[32] = "unchanged";
        EXPECT_EQ(VP_GetSubLine(c.text, c.start, c.width, out, c.line), c.next) << c.text << " @" << c.start;
        EXPECT_STREQ(out, c.out) << c.text << " @" << c.start;
    }
    char out[32] = "unchanged";
    // A null text or output gives 0, the same answer as a finished text, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(VP_GetSubLine(nullptr, 0, 20, out, 1), 0);
    EXPECT_EQ(VP_GetSubLine("abc", 0, 20, nullptr, 1), 0);
    EXPECT_STREQ(out, "unchanged");
}

TEST(Phrase, VerifyTable)
{
    // With words of 18, a third line ending in " b" is 18 + 1 + 1 = 20 and passes, while " bb"
    // makes 21 and fails.
    std::string twenty(20, 'a');
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        { "a penny saved is a penny earned", true },
        { twenty + " " + twenty + " " + twenty, true }, // three full lines
        { twenty + " " + twenty + " " + twenty + "a", false }, // third line of 21
        { twenty + twenty + twenty, false }, // one word of three lines: cut on the board
        { "a " + twenty + " b", true }, // a word as long as a line
        { "a " + twenty + "b c", false }, // a word one longer
        { std::string(18, 'b') + " " + std::string(18, 'b') + " " + std::string(18, 'b') + " b", true },
        { std::string(18, 'b') + " " + std::string(18, 'b') + " " + std::string(18, 'b') + " bb", false },
        { "what's up, doc? \"fine\" & dandy!", true },
        { "semi; colon", false },
        { "digits 123", false },
        { "under_score", false },
        { "caf\xc3\xa9", false },
        { "", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(VP_VerifyPhrase(c.text.c_str()), c.valid) << '"' << c.text << '"';
    // Null fails although the empty text passes. Init is stricter than this check, since it
    // refuses an empty phrase as well.
    EXPECT_FALSE(VP_VerifyPhrase(nullptr));
}

TEST(Phrase, ValidCharacters)
{
    std::string accepted;
    // Runs over the values of both a signed and an unsigned char, so a byte above 127 is tried in
    // its negative form too. Accepted characters are gathered in rising order, which is why the
    // expected string is in ASCII order.
    for (int ch = -128; ch < 256; ++ch)
        if (VP_IsCharValid(ch))
            accepted += (char)ch;
    EXPECT_EQ(accepted, " !\"&',-.:?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The low byte of this value is '!', so a check that first cut its argument to a byte would
    // wrongly accept it.
    EXPECT_FALSE(VP_IsCharValid(256 + '!'));
}
