// The phrase database file: its bytes pinned by a golden file, what a reader accepts and refuses,
// damaged and lying files loading safely, and a failed save leaving the old file as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <dirent.h>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "core/web/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"
#include "support/TestEnv.h"

namespace {

// The scrambled texts depend on the keys in this file, so the golden bytes match only while these
// keys are the ones loaded.
const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";

typedef std::vector<uint8_t> Bytes;

// Shifting out the low byte first gives the same file bytes whatever the host's byte order: 1501
// is 0x05DD and goes out as DD 05 00 00.
void PutLE32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

// There is no bounds check, so the caller must know that four bytes exist from this offset. The
// top byte is widened to unsigned before its shift, because a value of 0x80 or more moved up 24
// bits would not fit a signed int.
uint32_t GetLE32(const Bytes& in, size_t at)
{
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | ((uint32_t)in[at + 3] << 24);
}

// Eight 32-bit words make the 32 bytes: size at offset 0, version at 4, record count at 8 and the
// server's largest id at 20. The defaults are values a reader accepts, so a test can spoil one
// word and know that it caused the refusal.
Bytes Header(uint32_t count, uint32_t version = 1501, uint32_t size = 32, uint32_t serverID = 0)
{
    Bytes out;
    for (uint32_t v : { size, version, count, 0u, 0u, serverID, 0u, 0u })
        PutLE32(out, v);
    return out;
}

// Writes a length and then that many scrambled letters, without an end mark. Scrambling gives two
// letters for each character plus two more, so "food" becomes a length of 10 and 10 letters. Empty
// text skips the scrambler and leaves just a length of 0. The function must return void because
// ASSERT_EQ leaves it with a plain return.
void PutField(Bytes& out, const char* text)
{
    char letters[600] = {};
    if (text[0] != 0) {
        ASSERT_EQ(qorEncrypt(text, letters, sizeof(letters), 0), 1);
    }
    PutLE32(out, (uint32_t)strlen(letters));
    out.insert(out.end(), letters, letters + strlen(letters));
}

// The field order is the file's own: category comes before phrase. The flags word is fixed at 0,
// so a test that needs other flags has to go through a library.
void PutRecord(
    Bytes& out, uint32_t id, uint32_t uses, const char* category, const char* phrase, const char* credit)
{
    PutLE32(out, id);
    PutLE32(out, 0);
    PutLE32(out, uses);
    PutField(out, category);
    PutField(out, phrase);
    PutField(out, credit);
}

class PhraseFile : public ::testing::Test {
protected:
    // Keys must be in place before any field is scrambled or read back. The directory is new for
    // each test, which lets FilesInDir count just what that test left there.
    void SetUp() override
    {
        ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
        m_sDir = lextest::MakeTempDir("phrasefile");
        m_sPath = m_sDir + "/Lexitrope2.dat";
    }
    void TearDown() override
    {
        // FailedSaveKeepsTheOldFile unloads the keys, and a failed ASSERT could end it before they
        // return. Loading them again here keeps that from spreading to later tests in the same
        // process.
        QorEncryptLoadKeyFile(kKeyFile.c_str());
        lextest::RemoveTree(m_sDir);
    }

    // Init has to run before the library can be used: a manager without it refuses to save.
    std::unique_ptr<CPhraseMgr> NewLibrary()
    {
        std::unique_ptr<CPhraseMgr> mgr(new CPhraseMgr);
        mgr->Init();
        return mgr;
    }

    // Loads bytes written to the test's file into a new library.
    int Load(const Bytes& bytes, CPhraseMgr& mgr)
    {
        EXPECT_TRUE(lextest::WriteFile(m_sPath, std::string(bytes.begin(), bytes.end())));
        return mgr.LoadPhrasesFromFile(m_sPath.c_str());
    }

    // The small library whose file is the golden fixture.
    void FillGolden(CPhraseMgr& mgr)
    {
        // The adds fill slots 0, 1 and 2, and removing slot 1 leaves a gap. The file holds no
        // trace of the gap, so id 42 moves from slot 2 to slot 1 when loaded. The rating is set to
        // show that it does not survive the file.
        CPhrase* a = mgr.AddPhrase(1, "events", "Big deal", "", 0);
        mgr.AddPhrase(2, "x", "gap", "", 0);
        CPhrase* b = mgr.AddPhrase(42, "places", "The open road", "Sam", 5);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        mgr.RemovePhraseAt(1);
        a->SetUses(7);
        a->SetRating(4);
    }

    int FilesInDir()
    {
        int count = 0;
        DIR* dir = opendir(m_sDir.c_str());
        // Names that start with a dot are passed over, which keeps the "." and ".." entries out of
        // the count.
        while (struct dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
        return count;
    }

    std::string m_sDir, m_sPath;
};

} // namespace

TEST_F(PhraseFile, GoldenFileWrittenAndReadBack)
{
    auto mgr = NewLibrary();
    FillGolden(*mgr);
    // This save also fixes the custom flag in the golden header: the word at offset 16 is 1 here,
    // and the pack saved at the end of the test has 0 there.
    ASSERT_TRUE(mgr->SavePhrasesToFile(m_sPath.c_str(), true, true));
    Bytes written, golden;
    ASSERT_TRUE(lextest::ReadFile(m_sPath, &written));
    ASSERT_TRUE(lextest::ReadFile(lextest::Fixture("phrases/golden.dat"), &golden));
    EXPECT_EQ(written, golden);

    // The layout: header, then id, flags, use count and three length-prefixed scrambled texts.
    ASSERT_EQ(golden.size(), 32u + (12 + 4 + 14 + 4 + 18 + 4) + (12 + 4 + 14 + 4 + 28 + 4 + 8));
    const uint32_t header[8] = { 32, 1501, 2, 0, 1, 0, 0, 0 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetLE32(golden, 4 * i), header[i]) << i;
    // The first record runs from 32 to 88: id at 32, flags at 36, uses at 40, category length at
    // 44 with letters from 48, phrase length at 62 with letters from 66, and credit length at 84.
    // The second record starts at 88.
    EXPECT_EQ(GetLE32(golden, 32), 1u);
    EXPECT_EQ(GetLE32(golden, 36), 0u);
    EXPECT_EQ(GetLE32(golden, 40), 7u);
    EXPECT_EQ(GetLE32(golden, 44), 14u); // "EVENTS": 2 (6 + 1) letters
    EXPECT_EQ(GetLE32(golden, 62), 18u); // "big deal"
    // The empty credit is stored as length 0 with no letters, and reads back empty.
    const uint8_t emptyCredit[4] = { 0, 0, 0, 0 };
    EXPECT_EQ(memcmp(&golden[84], emptyCredit, 4), 0);
    EXPECT_EQ(GetLE32(golden, 88), 42u);
    EXPECT_EQ(GetLE32(golden, 92), 5u);
    for (size_t i = 48; i < 62; ++i)
        EXPECT_TRUE(golden[i] >= 'a' && golden[i] <= 'z') << i;

    // Reading the fixture rather than the file just written keeps this half independent of the
    // writer.
    auto back = NewLibrary();
    ASSERT_EQ(back->LoadPhrasesFromFile(lextest::Fixture("phrases/golden.dat").c_str()), 2);
    CPhrase* a = back->GetPhraseAt(0);
    CPhrase* b = back->GetPhraseAt(1);
    EXPECT_EQ(a->GetID(), 1u);
    EXPECT_EQ(a->GetUses(), 7);
    EXPECT_EQ(a->GetRating(), 0); // ratings are not stored
    // Added as "events" and "Big deal", the category comes back in upper case and the phrase in
    // lower case. A credit keeps its case, as "Sam" shows below.
    EXPECT_STREQ(a->GetCategory(), "EVENTS");
    EXPECT_STREQ(a->GetPhrase(), "big deal");
    EXPECT_STREQ(a->GetCredit(), "");
    EXPECT_EQ(b->GetID(), 42u);
    EXPECT_EQ(b->GetFlags(), 5u);
    EXPECT_STREQ(b->GetPhrase(), "the open road");
    EXPECT_STREQ(b->GetCredit(), "Sam");

    // A pack is written with the custom flag 0; readers ignore the flag.
    ASSERT_TRUE(mgr->SavePhrasesToFile(m_sPath.c_str(), false, false));
    ASSERT_TRUE(lextest::ReadFile(m_sPath, &written));
    EXPECT_EQ(GetLE32(written, 16), 0u);
    auto pack = NewLibrary();
    EXPECT_EQ(pack->LoadPhrasesFromFile(m_sPath.c_str()), 2);
}

TEST_F(PhraseFile, FullLibraryRoundTrips)
{
    auto mgr = NewLibrary();
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i) {
        // Each digit becomes a letter from a to j, so 120 gives "round trip bca" and every slot
        // still has its own text.
        std::string text = "round trip " + std::to_string(i);
        for (char& c : text)
            if (c >= '0' && c <= '9')
                c = (char)('a' + c - '0');
        CPhrase* phrase = mgr->AddPhrase(i + 1, "things", text.c_str(), i % 2 ? "Credit" : "", 0);
        ASSERT_NE(phrase, nullptr);
        phrase->SetUses(i % 13);
    }
    ASSERT_TRUE(mgr->SavePhrasesToFile(m_sPath.c_str(), true, true));
    auto back = NewLibrary();
    ASSERT_EQ(back->LoadPhrasesFromFile(m_sPath.c_str()), PHRASE_MAX_SLOTS);
    // A step of 997 samples 11 of the 10,000 slots. Being odd, it lands on even and odd slots in
    // turn, so records with and without a credit are both checked, and the use counts differ too.
    for (int i = 0; i < PHRASE_MAX_SLOTS; i += 997) {
        EXPECT_STREQ(back->GetPhraseAt(i)->GetPhrase(), mgr->GetPhraseAt(i)->GetPhrase());
        EXPECT_EQ(back->GetPhraseAt(i)->GetUses(), i % 13);
        EXPECT_EQ(back->GetPhraseAt(i)->ExistCredit(), i % 2 == 1);
    }
}

TEST_F(PhraseFile, HeadersThatAreRefused)
{
    // An empty library saves a bare 32-byte header, which a reader refuses.
    auto empty = NewLibrary();
    ASSERT_TRUE(empty->SavePhrasesToFile(m_sPath.c_str(), true, true));
    Bytes bytes;
    ASSERT_TRUE(lextest::ReadFile(m_sPath, &bytes));
    // Bytes 4 and 5, 0xdd and 5, are version 1501. The count at offset 8 is 0, and the 1 at offset
    // 16 is the custom flag.
    EXPECT_EQ(bytes,
        (Bytes { 32, 0, 0, 0, 0xdd, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            0, 0 }));
    EXPECT_EQ(empty->LoadPhrasesFromFile(m_sPath.c_str()), 0);

    Bytes oneRecord;
    // A good record follows each non-empty header, so a load of 0 can come only from the header
    // and not from missing data.
    PutRecord(oneRecord, 9, 0, "food", "apple pie", "");
    struct Case {
        const char* what;
        Bytes header;
    } cases[] = {
        { "record count 0", Header(0, 1501, 32, 1234) },
        { "version 1500", Header(1, 1500, 32, 1234) },
        { "version 1502", Header(1, 1502, 32, 1234) },
        { "header size 28", Header(1, 1501, 28, 1234) },
        { "no bytes at all", Bytes() },
    };
    for (const Case& c : cases) {
        Bytes file = c.header;
        if (!file.empty())
            file.insert(file.end(), oneRecord.begin(), oneRecord.end());
        // Each case needs its own library, or a server id of 1234 kept from an earlier case could
        // hide a failure to take it.
        auto mgr = NewLibrary();
        EXPECT_EQ(Load(file, *mgr), 0) << c.what;
        EXPECT_EQ(mgr->GetNumValidPhrases(), 0) << c.what;
        // The server's largest id is taken even from a refused header.
        EXPECT_EQ(mgr->GetLargestIDReceivedFromServer(), file.empty() ? 0 : 1234) << c.what;
    }
    auto mgr = NewLibrary();
    EXPECT_EQ(mgr->LoadPhrasesFromFile((m_sDir + "/absent.dat").c_str()), 0);
    EXPECT_EQ(mgr->LoadPhrasesFromFile(nullptr), 0);
    EXPECT_FALSE(mgr->Init((m_sDir + "/absent.dat").c_str()));
    // Init has several overloads, and the cast selects the one that takes a path.
    EXPECT_FALSE(mgr->Init((const char*)nullptr));
    // A failed Init leaves the manager invalid, but not for good: the same object becomes valid
    // again when Init is given a good file.
    EXPECT_FALSE(mgr->IsValid());
    EXPECT_TRUE(mgr->Init(lextest::Fixture("phrases/golden.dat").c_str()));
    EXPECT_TRUE(mgr->IsValid());
    EXPECT_EQ(mgr->GetNumValidPhrases(), 2);
}

TEST_F(PhraseFile, EveryTruncationLoadsTheWholeRecordsBeforeTheCut)
{
    Bytes golden;
    ASSERT_TRUE(lextest::ReadFile(lextest::Fixture("phrases/golden.dat"), &golden));
    // This is offset 88. Cuts from 0 to 87 hold no whole record and load 0; cuts from 88 to 161
    // hold the first and part of the second, and load 1. Cuts below 32 split the header itself.
    const size_t firstRecordEnd = 32 + 12 + 4 + 14 + 4 + 18 + 4;
    for (size_t cut = 0; cut < golden.size(); ++cut) {
        auto mgr = NewLibrary();
        Bytes part(golden.begin(), golden.begin() + cut);
        EXPECT_EQ(Load(part, *mgr), cut >= firstRecordEnd ? 1 : 0) << cut;
    }
}

TEST_F(PhraseFile, LyingAndDamagedFilesLoadSafely)
{
    Bytes two;
    PutRecord(two, 1, 3, "food", "apple pie", "");
    PutRecord(two, 2, 0, "places", "the seaside", "Jo");
    struct Case {
        const char* what;
        Bytes file;
        int loaded;
    } cases[] = {
        { "count far above the records", Header(4000000000u), 2 },
        { "count below the records", Header(1), 1 },
    };
    for (Case& c : cases) {
        c.file.insert(c.file.end(), two.begin(), two.end());
        auto mgr = NewLibrary();
        EXPECT_EQ(Load(c.file, *mgr), c.loaded) << c.what;
    }

    // A field longer than its scratch area ends the load; the records before it stay.
    for (uint32_t length : { 400u, 0x7fffffffu, 0xffffffffu }) {
        // 400 is the smallest length refused, as 399 is still read further down. 0xffffffff would
        // be -1 as a signed int and could slip under a check of the upper limit alone.
        Bytes file = Header(3);
        PutRecord(file, 1, 0, "food", "apple pie", "");
        PutLE32(file, 2);
        PutLE32(file, 0);
        PutLE32(file, 0);
        PutLE32(file, length);
        // With 600 letters present, a length of 400 is fully backed by data, so the load ends
        // because of the length and not because the file ran out.
        file.insert(file.end(), 600, 'a');
        // This record is good but must not load: after a refused length the reader has no way to
        // know where the next record starts.
        PutRecord(file, 3, 0, "food", "lemon tart", "");
        auto mgr = NewLibrary();
        EXPECT_EQ(Load(file, *mgr), 1) << length;
    }

    // A field of 399 letters is read but does not unscramble to a phrase: that record is skipped and
    // the next one loads. So are records whose texts fail the board check or have no category.
    Bytes file = Header(5);
    PutRecord(file, 1, 0, "food", "apple pie", "");
    PutLE32(file, 2);
    PutLE32(file, 0);
    PutLE32(file, 0);
    PutField(file, "food");
    PutLE32(file, 399);
    file.insert(file.end(), 399, 'q');
    PutField(file, "");
    PutRecord(file, 3, 0, "food", "mail @ home", "");
    PutRecord(file, 4, 0, "", "no category", "");
    PutRecord(file, 5, 2, "food", "lemon tart", "Ann");
    auto mgr = NewLibrary();
    EXPECT_EQ(Load(file, *mgr), 2);
    EXPECT_STREQ(mgr->GetPhraseAt(1)->GetPhrase(), "lemon tart");
    EXPECT_EQ(mgr->GetPhraseAt(1)->GetUses(), 2);

    // Bytes that are not letters at all.
    Bytes noise = Header(50);
    // The pattern is the same on every run. Bytes 12 to 15 of the first record, its category
    // length, come out as C7 EC 11 36, or 0x3611ECC7, far above the limit, so the load ends before
    // any phrase is added.
    for (int i = 0; i < 3000; ++i)
        noise.push_back((uint8_t)(i * 37 + 11));
    auto noisy = NewLibrary();
    EXPECT_EQ(Load(noise, *noisy), 0);
}

TEST_F(PhraseFile, FailedSaveKeepsTheOldFile)
{
    auto mgr = NewLibrary();
    FillGolden(*mgr);
    ASSERT_TRUE(mgr->SavePhrasesToFile(m_sPath.c_str(), true, true));
    Bytes before;
    ASSERT_TRUE(lextest::ReadFile(m_sPath, &before));

    // Each record takes 12 + 18 + 56 + 4 = 90 bytes, so 500 of them with the header need 45,032
    // bytes, well past the 4,096 allowed below.
    auto big = NewLibrary();
    for (int i = 0; i < 500; ++i)
        ASSERT_NE(big->AddPhrase(i + 1, "things", "a phrase to fill the disk", "", 0), nullptr);

    // The disk fills up part way through the save: the file size limit makes every write past 4 KB fail.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write returns an error that the save can report.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process can raise the soft one
    // again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved4k = big->SavePhrasesToFile(m_sPath.c_str(), true, true);
    // The limit and the handler are restored before the result is checked, so that nothing written
    // later, such as the test's own output, runs under the 4 KB limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved4k);

    // Phrases that cannot be scrambled (no keys loaded) fail the save too.
    QorEncryptUnloadKeys();
    EXPECT_FALSE(mgr->SavePhrasesToFile(m_sPath.c_str(), true, true));
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));

    Bytes after;
    ASSERT_TRUE(lextest::ReadFile(m_sPath, &after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(FilesInDir(), 1); // no temporary file left behind

    EXPECT_FALSE(mgr->SavePhrasesToFile((m_sDir + "/no/such/folder.dat").c_str(), true, true));
    EXPECT_FALSE(mgr->SavePhrasesToFile(nullptr, true, true));
    CPhraseMgr* unusable = new CPhraseMgr;
    EXPECT_FALSE(unusable->SavePhrasesToFile(m_sPath.c_str(), true, true));
    delete unusable;
    // Read again because the manager without Init was given the path of the good file, which must
    // still be unchanged.
    ASSERT_TRUE(lextest::ReadFile(m_sPath, &after));
    EXPECT_EQ(after, before);
}

// The image in memory differs from the file: its records have a fixed 160 bytes and plain,
// unscrambled texts. Of the first four, the one with id 0xFFFFFFFF counts as empty and "no #
// marks" fails the board check, which leaves ids 11 and 13 in slots 0 and 1.
TEST_F(PhraseFile, InMemoryImage)
{
    struct Record {
        uint32_t id;
        uint16_t uses, flags;
        const char *phrase, *category, *credit;
    } records[] = {
        { 11, 3, 1, "a stitch in time", "sayings", "" },
        { 0xFFFFFFFF, 0, 0, "an empty slot", "sayings", "" },
        { 12, 0, 0, "no # marks", "sayings", "" },
        { 13, 1, 2, "every cloud will see a silver lining soon so wait for it now", "things", "Credit" },
        { 14, 0, 0, "cut off by the length", "things", "" },
    };
    // 32 + 160 * 5 is 832 bytes. The first load is told 772, which covers four whole records and
    // 100 bytes of the fifth.
    Bytes image(32 + 160 * 5, 0);
    uint32_t header[8] = { 32, 1501, 4, 0, 0, 0, 0, 0 };
    memcpy(image.data(), header, 32);
    for (int i = 0; i < 5; ++i) {
        PhraseFileData_struct record;
        memset(&record, 0, sizeof(record));
        record.dwID = records[i].id;
        record.wUses = records[i].uses;
        record.wFlags = records[i].flags;
        // The fields as the file holds them: zero-filled, and a text as long as its field without an
        // end mark.
        auto put = [](char* field, size_t size, const char* text) { memcpy(field, text, std::min(strlen(text), size)); };
        put(record.sPhrase, sizeof(record.sPhrase), records[i].phrase);
        put(record.sCategory, sizeof(record.sCategory), records[i].category);
        put(record.sCredit, sizeof(record.sCredit), records[i].credit);
        memcpy(&image[32 + 160 * i], &record, 160);
    }
    auto mgr = NewLibrary();
    // The last record lies past the length given, so only four are walked.
    EXPECT_EQ(mgr->LoadPhrasesFromMem(image.data(), 32 + 160 * 4 + 100), 2);
    EXPECT_EQ(mgr->GetPhraseAt(0)->GetUses(), 3);
    EXPECT_EQ(mgr->GetPhraseAt(0)->GetFlags(), 1u);
    EXPECT_STREQ(
        mgr->GetPhraseAt(1)->GetPhrase(), "every cloud will see a silver lining soon so wait for it now");
    EXPECT_STREQ(mgr->GetPhraseAt(1)->GetCredit(), "Credit");

    // 127 bytes cannot hold the header and one record, which together need 192.
    EXPECT_EQ(mgr->LoadPhrasesFromMem(image.data(), 127), 0);
    EXPECT_EQ(mgr->LoadPhrasesFromMem(nullptr, 1000), 0);
    // Only the version changes and the full length is passed, so the refusal comes from the
    // version alone. Init on the same image must report that failure as well.
    header[1] = 1500;
    memcpy(image.data(), header, 32);
    EXPECT_EQ(mgr->LoadPhrasesFromMem(image.data(), image.size()), 0);
    EXPECT_FALSE(mgr->Init(image.data(), image.size()));
}
