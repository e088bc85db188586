// The party update's bytes as the game and the server have always written them, kept here as they
// went on the wire: one table of updates (a full one, and one at the brim of every field with the
// path a seat's own update carries) and their envelopes, and the counts and texts of a peer's update
// held inside their fields. The codec must write exactly these bytes and read the fields back out
// of them; old clients and the server's relay rely on every one.
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/party/PartyWire.h"
#include "core/party/QorMultiClientWire.h"

typedef std::vector<unsigned char> Bytes;

namespace {

// Every field set, none at a limit; no path.
PartyMsg_Update_struct Full()
{
    PartyMsg_Update_struct u;
    u.Clear();
    u.nPhraseID = 0x01020304;
    strcpy(u.sCurWord, "quartz");
    u.nCurWordPoints = 275;
    memcpy(u.sRevealedLetters, "qaz", 3);
    u.nNumRevealedLetters = 3;
    memcpy(u.sTriedLetters, "qurtz", 5);
    u.nNumTriedLetters = 5;
    strcpy(u.sBestWord, "jinx");
    u.nBestWordPoints = 300;
    u.nPhraseLetters = 7;
    u.nWords = 4;
    u.nPoints = 900;
    memcpy(u.sShownLetters, "AQZ", 3);
    u.nNumShownLetters = 3;
    u.nRound = 0x0A0B0C0D;
    u.GameStats.SetScore(0x0000000500000006LL);
    u.GameStats.SetBestWords(1);
    u.GameStats.SetMostPoints(2);
    u.GameStats.SetPhraseLetters(3);
    u.GameStats.SetMostWords(4);
    u.GameStats.SetGamesPlayed(5);
    u.GameStats.SetRoundsPlayed(6);
    u.GameStats.SetMinutesPlayed(9);
    u.LifeStats.SetScore(-2);
    u.LifeStats.SetRoundsPlayed(12);
    u.LifeStats.SetMinutesPlayed(-300);
    return u;
}
const unsigned char kFull[] = {
    0x04, 0x03, 0x02, 0x01, 0x71, 0x75, 0x61, 0x72, 0x74, 0x7A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x13, 0x01, 0x00, 0x00, 0x71, 0x61, 0x7A, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x71, 0x75, 0x72, 0x74, 0x7A, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
    0x6A, 0x69, 0x6E, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x2C, 0x01, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x84, 0x03, 0x00, 0x00,
    0x41, 0x51, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0x06, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
    0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
    0xD4, 0xFE, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
};

// Every text and count at its brim, the numbers at the ends of their types.
PartyMsg_Update_struct Brim()
{
    PartyMsg_Update_struct u;
    u.Clear();
    u.nPhraseID = -1;
    strcpy(u.sCurWord, "unbelievingly");
    u.nCurWordPoints = INT_MIN;
    memcpy(u.sRevealedLetters, "ubelivng", 8);
    u.nNumRevealedLetters = 8;
    memcpy(u.sTriedLetters, "unbelivg", 8);
    u.nNumTriedLetters = 8;
    strcpy(u.sBestWord, "extraordinary");
    u.nBestWordPoints = INT_MAX;
    u.nPhraseLetters = 26;
    u.nWords = 100000;
    u.nPoints = 0x7F000001;
    memcpy(u.sShownLetters, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
    u.nNumShownLetters = 26;
    u.GameStats.SetScore(INT64_MAX);
    u.LifeStats.SetScore(INT64_MIN);
    u.LifeStats.SetGamesPlayed(INT_MIN);
    return u;
}

// The twelve cells a path holds at most, on a deal with its top bit set.
PartyWordPath BrimPath()
{
    PartyWordPath path;
    path.deal = 0xFEDCBA9876543210ull;
    path.shuffles = 70000;
    path.count = 12;
    for (int i = 0; i < 12; ++i) {
        path.col[i] = (unsigned char)(i % 5);
        path.row[i] = (unsigned char)(6 - i / 2);
    }
    return path;
}
const unsigned char kBrimWithPath[] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0x75, 0x6E, 0x62, 0x65, 0x6C, 0x69, 0x65, 0x76, 0x69, 0x6E, 0x67, 0x6C,
    0x79, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x75, 0x62, 0x65, 0x6C, 0x69, 0x76, 0x6E, 0x67,
    0x08, 0x00, 0x00, 0x00, 0x75, 0x6E, 0x62, 0x65, 0x6C, 0x69, 0x76, 0x67, 0x08, 0x00, 0x00, 0x00,
    0x65, 0x78, 0x74, 0x72, 0x61, 0x6F, 0x72, 0x64, 0x69, 0x6E, 0x61, 0x72, 0x79, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0xFF, 0x7F, 0x1A, 0x00, 0x00, 0x00, 0xA0, 0x86, 0x01, 0x00, 0x01, 0x00, 0x00, 0x7F,
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50,
    0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
    0x70, 0x11, 0x01, 0x00, 0x0C, 0x00, 0x06, 0x01, 0x06, 0x02, 0x05, 0x03, 0x05, 0x04, 0x04, 0x00,
    0x04, 0x01, 0x03, 0x02, 0x03, 0x03, 0x02, 0x04, 0x02, 0x00, 0x01, 0x01, 0x01,
};

void ExpectSameFields(const PartyMsg_Update_struct& a, const PartyMsg_Update_struct& b)
{
    EXPECT_EQ(a.nPhraseID, b.nPhraseID);
    EXPECT_STREQ(a.sCurWord, b.sCurWord);
    EXPECT_EQ(a.nCurWordPoints, b.nCurWordPoints);
    EXPECT_EQ(a.nNumRevealedLetters, b.nNumRevealedLetters);
    EXPECT_EQ(0, memcmp(a.sRevealedLetters, b.sRevealedLetters, sizeof(a.sRevealedLetters)));
    EXPECT_EQ(a.nNumTriedLetters, b.nNumTriedLetters);
    EXPECT_EQ(0, memcmp(a.sTriedLetters, b.sTriedLetters, sizeof(a.sTriedLetters)));
    EXPECT_STREQ(a.sBestWord, b.sBestWord);
    EXPECT_EQ(a.nBestWordPoints, b.nBestWordPoints);
    EXPECT_EQ(a.nPhraseLetters, b.nPhraseLetters);
    EXPECT_EQ(a.nWords, b.nWords);
    EXPECT_EQ(a.nPoints, b.nPoints);
    EXPECT_EQ(a.nNumShownLetters, b.nNumShownLetters);
    EXPECT_EQ(0, memcmp(a.sShownLetters, b.sShownLetters, sizeof(a.sShownLetters)));
    EXPECT_EQ(a.nRound, b.nRound);
    const CNetPlayerStats* sa[] = { &a.GameStats, &a.LifeStats };
    const CNetPlayerStats* sb[] = { &b.GameStats, &b.LifeStats };
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sa[i]->GetScore(), sb[i]->GetScore());
        EXPECT_EQ(sa[i]->GetBestWords(), sb[i]->GetBestWords());
        EXPECT_EQ(sa[i]->GetMostPoints(), sb[i]->GetMostPoints());
        EXPECT_EQ(sa[i]->GetPhraseLetters(), sb[i]->GetPhraseLetters());
        EXPECT_EQ(sa[i]->GetMostWords(), sb[i]->GetMostWords());
        EXPECT_EQ(sa[i]->GetGamesPlayed(), sb[i]->GetGamesPlayed());
        EXPECT_EQ(sa[i]->GetRoundsPlayed(), sb[i]->GetRoundsPlayed());
        EXPECT_EQ(sa[i]->GetMinutesPlayed(), sb[i]->GetMinutesPlayed());
    }
}

} // namespace

TEST(PartyWire, AnUpdateIsWrittenAsTheGameAlwaysWroteItAndReadBackFieldForField)
{
    struct Case {
        const char* name;
        PartyMsg_Update_struct fields;
        bool withPath;
        const unsigned char* bytes;
        size_t size;
    } cases[] = {
        { "full", Full(), false, kFull, sizeof(kFull) },
        { "at the brim, with a path", Brim(), true, kBrimWithPath, sizeof(kBrimWithPath) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes wire(c.size, 0xAA);
        if (c.withPath)
            c.fields.Pack(wire.data(), BrimPath());
        else
            c.fields.Pack(wire.data());
        EXPECT_EQ(wire, Bytes(c.bytes, c.bytes + c.size));

        PartyMsg_Update_struct back;
        back.Unpack(c.bytes);
        ExpectSameFields(back, c.fields);
        PartyWordPath path;
        ASSERT_EQ(PartyMsg_Update_struct::UnpackPath(c.bytes, (int)c.size, &path), c.withPath);
        if (c.withPath) {
            PartyWordPath want = BrimPath();
            EXPECT_EQ(path.deal, want.deal);
            EXPECT_EQ(path.shuffles, want.shuffles);
            ASSERT_EQ(path.count, want.count);
            EXPECT_EQ(0, memcmp(path.col, want.col, sizeof(want.col)));
            EXPECT_EQ(0, memcmp(path.row, want.row, sizeof(want.row)));
        }
    }

    // A path cut short, or one that counts more cells than it may hold (byte 212), is no path.
    PartyWordPath path;
    EXPECT_FALSE(PartyMsg_Update_struct::UnpackPath(kBrimWithPath, (int)sizeof(kBrimWithPath) - 1, &path));
    Bytes tooMany(kBrimWithPath, kBrimWithPath + sizeof(kBrimWithPath));
    tooMany[212] = PartyWordPath::MAX_CELLS + 1;
    EXPECT_FALSE(PartyMsg_Update_struct::UnpackPath(tooMany.data(), (int)tooMany.size(), &path));
    // And a path that counts more cells than it may goes with as many as it holds.
    PartyWordPath over = BrimPath();
    over.count = 40;
    Bytes wire(sizeof(kBrimWithPath));
    Brim().Pack(wire.data(), over);
    EXPECT_EQ(wire, Bytes(kBrimWithPath, kBrimWithPath + sizeof(kBrimWithPath)));
}

// The envelope in front of every game message: its type and its data's length, 16 bits each.
TEST(PartyWire, AGameMessagesEnvelopeIsItsTypeAndLengthAndMustFitItsRecord)
{
    // An update with its path, as a seat sends it, and one without, as the server relays it.
    unsigned char out[PARTY_GAME_ENVELOPE_SIZE + sizeof(kBrimWithPath)];
    ASSERT_EQ(PartyWire_WriteGameMessage(out, PARTYGAMEMSG_UPDATE, kBrimWithPath, (int)sizeof(kBrimWithPath)),
        (int)sizeof(out));
    EXPECT_EQ(Bytes(out, out + 4), (Bytes { 0xE9, 0x03, 0xED, 0x00 }));
    EXPECT_EQ(0, memcmp(out + 4, kBrimWithPath, sizeof(kBrimWithPath)));
    ASSERT_EQ(PartyWire_WriteGameMessage(out, PARTYGAMEMSG_UPDATE, kFull, (int)sizeof(kFull)), 204);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes { 0xE9, 0x03, 0xC8, 0x00 }));

    PartyGameMessage m;
    ASSERT_TRUE(PartyWire_ReadGameMessage(out, 204, &m));
    EXPECT_EQ(m.nType, PARTYGAMEMSG_UPDATE);
    EXPECT_EQ(m.nLength, 200);
    EXPECT_EQ(m.pData, out + 4);
    // A record longer than its message still carries it; a shorter one, or a message longer than
    // any, carries none.
    EXPECT_TRUE(PartyWire_ReadGameMessage(out, 210, &m));
    EXPECT_EQ(m.nLength, 200);
    Bytes longest(4 + PARTY_MAX_GAME_MESSAGE + 1, 0);
    longest[2] = (unsigned char)(PARTY_MAX_GAME_MESSAGE + 1); // its length, low byte first
    longest[3] = (unsigned char)((PARTY_MAX_GAME_MESSAGE + 1) >> 8);
    const struct {
        const char* what;
        Bytes record;
    } refused[] = {
        { "no whole envelope", { 0xE9, 0x03, 0x00 } },
        { "a length past the record", { 0xED, 0x03, 0x05, 0x00, 1, 2, 3, 4 } },
        { "a length above 1000", longest },
    };
    for (const auto& r : refused)
        EXPECT_FALSE(PartyWire_ReadGameMessage(r.record.data(), (int)r.record.size(), &m)) << r.what;
    EXPECT_EQ(PartyWire_WriteGameMessage(longest.data(), PARTYGAMEMSG_CHAT, nullptr, PARTY_MAX_GAME_MESSAGE + 1), 0);
    EXPECT_EQ(PartyWire_WriteGameMessage(longest.data(), PARTYGAMEMSG_CHAT, nullptr, -1), 0);
    // No data: the envelope alone.
    EXPECT_EQ(PartyWire_WriteGameMessage(longest.data(), PARTYGAMEMSG_FASTCHAT, nullptr, 0), 4);
    EXPECT_EQ(Bytes(longest.begin(), longest.begin() + 4), (Bytes { 0xEE, 0x03, 0x00, 0x00 }));
}

TEST(PartyUpdateMessage, CountsAndTextsFromAPeerStayInsideTheirFields)
{
    unsigned char w[200];
    memset(w, 'X', sizeof(w));
    QorMultiClientPutInt(w + 32, 1000000);
    QorMultiClientPutInt(w + 44, -7);
    QorMultiClientPutInt(w + 112, 27);
    PartyMsg_Update_struct u;
    u.Unpack(w);
    EXPECT_EQ(u.nNumRevealedLetters, 8);
    EXPECT_EQ(u.nNumTriedLetters, 0);
    EXPECT_EQ(u.nNumShownLetters, 26);
    EXPECT_EQ(strlen(u.sCurWord), 15u);
    EXPECT_EQ(strlen(u.sBestWord), 15u);
}
