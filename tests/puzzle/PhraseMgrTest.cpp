// The phrase library: where new phrases go, which phrase a full library gives up, how a level's phrase
// is picked, the lookups and counts, and the rating dump for the high-score upload.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/puzzle/PhraseMgr.h"
#include "std/HostRandom.h"

namespace {

// The library is 10,000 records: too big for the stack.
std::unique_ptr<CPhraseMgr> NewLibrary()
{
    std::unique_ptr<CPhraseMgr> mgr(new CPhraseMgr);
    mgr->Init();
    return mgr;
}

std::string PhraseText(int i)
{
    return "phrase number " + std::string(1, 'a' + i % 26) + std::string(1, 'a' + i / 26 % 26)
        + std::string(1, 'a' + i / 676 % 26);
}

void Fill(CPhraseMgr& mgr, int count, int uses)
{
    for (int i = 0; i < count; ++i) {
        CPhrase* phrase = mgr.AddPhrase(i + 1, "things", PhraseText(i).c_str(), "", 0);
        ASSERT_NE(phrase, nullptr);
        phrase->SetUses(uses);
    }
}

int SlotOf(CPhraseMgr& mgr, CPhrase* phrase)
{
    return phrase == nullptr ? -1 : (int)(phrase - mgr.GetPhraseAt(0));
}

} // namespace

TEST(PhraseMgr, NewPhraseTakesTheLowestFreeSlot)
{
    auto mgr = NewLibrary();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(SlotOf(*mgr, mgr->AddPhrase(10 + i, "things", PhraseText(i).c_str(), "", 0)), i);
    ASSERT_TRUE(mgr->RemovePhraseAt(1));
    ASSERT_TRUE(mgr->RemovePhraseAt(2));
    EXPECT_EQ(mgr->GetAvailableIndex(), 1);
    EXPECT_EQ(SlotOf(*mgr, mgr->AddPhrase(20, "things", "into the gap", "", 0)), 1);
    EXPECT_EQ(SlotOf(*mgr, mgr->AddPhrase(21, "things", "and the next", "", 0)), 2);
    EXPECT_EQ(SlotOf(*mgr, mgr->AddPhrase(22, "things", "then the end", "", 0)), 4);

    // A phrase that fails the board check never enters; its slot stays free.
    EXPECT_EQ(mgr->AddPhrase(23, "things", "no @ here", "", 0), nullptr);
    EXPECT_EQ(mgr->AddPhrase(PHRASE_NO_ID, "things", "no id", "", 0), nullptr);
    std::string twenty(20, 'a');
    EXPECT_EQ(mgr->AddPhrase(24, "things", (twenty + " " + twenty + " " + twenty).c_str(), "", 0), nullptr);
    EXPECT_EQ(mgr->GetAvailableIndex(), 5);
    EXPECT_FALSE(mgr->GetPhraseAt(5)->IsValid());
    EXPECT_EQ(mgr->GetNumValidPhrases(), 5);
}

// The lowest free slot stays the one taken however the slots were emptied, also when a run of adds
// has moved the search for it along.
TEST(PhraseMgr, EveryWayOfEmptyingASlotGivesItToTheNextPhrase)
{
    auto mgr = NewLibrary();
    CPhrase* slots = mgr->GetPhraseAt(0);
    Fill(*mgr, 100, 0);
    auto add = [&](DWORD id) { return (int)(mgr->AddPhrase(id, "things", "one more", "", 0) - slots); };
    EXPECT_EQ(mgr->RemovePhraseFromID(41), 1);
    EXPECT_EQ(add(500), 40);
    EXPECT_EQ(add(501), 100);
    ASSERT_TRUE(mgr->RemovePhraseAt(10));
    ASSERT_TRUE(mgr->RemovePhraseAt(5));
    EXPECT_EQ(add(502), 5);
    EXPECT_EQ(add(503), 10);
    EXPECT_EQ(add(504), 101);
    // Emptied by a caller through the slot it was handed.
    mgr->GetPhraseFromID(3)->Clear();
    EXPECT_EQ(add(505), 2);
    mgr->GetPhraseAt(7)->Clear();
    EXPECT_EQ(add(506), 7);
    EXPECT_EQ(add(507), 102);
    mgr->RemoveAllPhrases();
    EXPECT_EQ(add(508), 0);
    mgr->Init();
    EXPECT_EQ(add(509), 0);
}

// Adding a phrase costs the same however full the library is: the last thousand of 10,000 take
// about as long as the first thousand (a search of every slot for a free one made them 18 times
// slower, and loading a full library took 35 ms).
TEST(PhraseMgr, AddingToAFullLibraryCostsNoMoreThanToAnEmptyOne)
{
    auto mgr = NewLibrary();
    std::vector<std::string> texts;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        texts.push_back(PhraseText(i));
    // The quickest of a few tries, so that a busy machine's pauses do not count.
    auto thousandFrom = [&](int from) {
        double best = 1e9;
        for (int attempt = 0; attempt < 5; ++attempt) {
            mgr->Init();
            for (int i = 0; i < from; ++i)
                mgr->AddPhrase(i + 1, "things", texts[i].c_str(), "", 0);
            auto start = std::chrono::steady_clock::now();
            for (int i = from; i < from + 1000; ++i)
                mgr->AddPhrase(i + 1, "things", texts[i].c_str(), "", 0);
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best = took < best ? took : best;
        }
        return best;
    };
    double first = thousandFrom(0), last = thousandFrom(PHRASE_MAX_SLOTS - 1000);
    EXPECT_EQ(mgr->GetNumValidPhrases(), PHRASE_MAX_SLOTS);
    EXPECT_LT(last, 4 * first + 0.0005) << "first thousand " << first * 1000 << " ms, last " << last * 1000 << " ms";
}

TEST(PhraseMgr, FullLibraryGivesUpItsMostPlayedPhrase)
{
    auto mgr = NewLibrary();
    Fill(*mgr, PHRASE_MAX_SLOTS, 1);
    mgr->GetPhraseAt(700)->SetUses(3);
    mgr->GetPhraseAt(9000)->SetUses(3);
    mgr->GetPhraseAt(50)->SetUses(2);
    EXPECT_EQ(mgr->GetAvailableIndex(), -1);

    CPhrase* added = mgr->AddPhrase(99999, "events", "a brand new phrase", "", 0);
    ASSERT_EQ(SlotOf(*mgr, added), 700);
    EXPECT_EQ(mgr->GetPhraseAt(9000)->GetUses(), 3);
    EXPECT_EQ(mgr->GetNumValidPhrases(), PHRASE_MAX_SLOTS);

    // When nothing has been played, nothing is dropped and the new phrase is refused.
    mgr->ResetUseCounts();
    EXPECT_FALSE(mgr->RemoveOldestPhrase());
    EXPECT_EQ(mgr->AddPhrase(100000, "events", "no room at all", "", 0), nullptr);
    EXPECT_EQ(mgr->GetNumValidPhrases(), PHRASE_MAX_SLOTS);
    EXPECT_STREQ(mgr->GetPhraseAt(700)->GetPhrase(), "a brand new phrase");
}

TEST(PhraseMgr, LookupsAndCountsOfAnEmptyLibrary)
{
    auto mgr = NewLibrary();
    EXPECT_EQ(mgr->GetMaxPhraseIndex(), 9999);
    EXPECT_EQ(mgr->GetNumValidPhrases(), 0);
    EXPECT_EQ(mgr->GetNumPlayedPhrases(), 0);
    EXPECT_EQ(mgr->GetHighestID(), 0u);
    EXPECT_EQ(mgr->GetAvailableIndex(), 0);
    EXPECT_EQ(mgr->GetAvailableID(), 1u);
    EXPECT_EQ(mgr->GetLowestUseCount(), 99999);
    EXPECT_EQ(mgr->GetHighestUseCount(), 0);
    EXPECT_EQ(mgr->GetMaxValidPhraseIndex(), 0);
    EXPECT_EQ(mgr->GetPhraseFromID(PHRASE_NO_ID), nullptr);
    EXPECT_EQ(mgr->GetIndexFromID(PHRASE_NO_ID), -1);
    EXPECT_EQ(mgr->GetPhraseAt(10000), nullptr);
    EXPECT_EQ(mgr->GetPhraseAt(-1), nullptr);
    EXPECT_EQ(mgr->GetRandomPhrase(), nullptr);
    EXPECT_EQ(mgr->GetLargestIDReceivedFromServer(), 0);
    EXPECT_EQ(mgr->GetNumNewPhrases(), 0);
}

TEST(PhraseMgr, LookupsAndCountsTable)
{
    auto mgr = NewLibrary();
    // Slots 0, 2 and 5 hold ids 30, 10 and 30 (ids need not be unique); 1, 3 and 4 are free.
    ASSERT_NE(mgr->AddPhrase(30, "a", "first", "", 0), nullptr);
    ASSERT_NE(mgr->AddPhrase(99, "a", "gone", "", 0), nullptr);
    ASSERT_NE(mgr->AddPhrase(10, "a", "second", "", 0), nullptr);
    ASSERT_NE(mgr->AddPhrase(98, "a", "gone", "", 0), nullptr);
    ASSERT_NE(mgr->AddPhrase(97, "a", "gone", "", 0), nullptr);
    ASSERT_NE(mgr->AddPhrase(30, "a", "third", "", 0), nullptr);
    EXPECT_EQ(mgr->RemovePhraseFromID(99), 1);
    mgr->RemovePhraseAt(3);
    mgr->RemovePhraseAt(4);
    mgr->GetPhraseAt(2)->SetUses(4);
    mgr->GetPhraseAt(5)->SetUses(2);

    EXPECT_EQ(SlotOf(*mgr, mgr->GetPhraseFromID(30)), 0);
    EXPECT_EQ(mgr->GetIndexFromID(10), 2);
    EXPECT_EQ(mgr->GetIndexFromID(99), -1);
    EXPECT_EQ(mgr->GetNextID(30), 10u);
    EXPECT_EQ(mgr->GetNextID(10), 30u);
    EXPECT_EQ(mgr->GetPrevID(10), 30u);
    EXPECT_EQ(mgr->GetPrevID(30), PHRASE_NO_ID); // 30 is found in slot 0 first
    EXPECT_EQ(mgr->GetNextID(99), PHRASE_NO_ID);
    EXPECT_EQ(mgr->GetCountForID(30), 1);
    EXPECT_EQ(mgr->GetCountForID(10), 2);
    EXPECT_EQ(mgr->GetCountForID(99), 0);
    EXPECT_EQ(mgr->GetNumValidPhrases(), 3);
    EXPECT_EQ(mgr->GetNumPlayedPhrases(), 2);
    EXPECT_EQ(mgr->GetHighestID(), 30u);
    EXPECT_EQ(mgr->GetAvailableID(), 31u);
    EXPECT_EQ(mgr->GetAvailableIndex(), 1);
    EXPECT_EQ(mgr->GetLowestUseCount(), 0);
    EXPECT_EQ(mgr->GetHighestUseCount(), 4);
    EXPECT_EQ(mgr->GetMaxValidPhraseIndex(), 5);

    mgr->SetUseCountsToMax1();
    EXPECT_EQ(mgr->GetPhraseAt(2)->GetUses(), 1);
    EXPECT_EQ(mgr->GetPhraseAt(0)->GetUses(), 0);
    mgr->ForceUniqueIDs();
    EXPECT_EQ(mgr->GetPhraseAt(0)->GetID(), 1u);
    EXPECT_EQ(mgr->GetPhraseAt(2)->GetID(), 2u);
    EXPECT_EQ(mgr->GetPhraseAt(5)->GetID(), 3u);
    EXPECT_EQ(mgr->RemovePhraseFromID(2), 1);
    mgr->ResetUseCounts();
    EXPECT_EQ(mgr->GetNumPlayedPhrases(), 0);
    mgr->RemoveAllPhrases();
    EXPECT_EQ(mgr->GetNumValidPhrases(), 0);

    CPhraseMgr* unusable = new CPhraseMgr;
    EXPECT_FALSE(unusable->IsValid());
    EXPECT_FALSE(unusable->RemovePhraseAt(0));
    EXPECT_FALSE(mgr->RemovePhraseAt(10000));
    delete unusable;
}

TEST(PhraseMgr, FirstPickAfterClearSkipsSlotZeroThenAlternates)
{
    for (uint32_t seed : { 1u, 2u, 3u, 77u, 4096u }) {
        host::RandomSeed(seed);
        auto mgr = NewLibrary();
        ASSERT_NE(mgr->AddPhrase(1, "A", "in slot zero", "", 0), nullptr);
        ASSERT_NE(mgr->AddPhrase(2, "B", "in slot one", "", 0), nullptr);
        EXPECT_EQ(SlotOf(*mgr, mgr->GetRandomPhrase()), 1) << seed;
        EXPECT_EQ(SlotOf(*mgr, mgr->GetRandomPhrase()), 0) << seed;
        EXPECT_EQ(mgr->GetPhraseAt(0)->GetUses(), 1);
        EXPECT_EQ(mgr->GetPhraseAt(1)->GetUses(), 1);
    }
}

TEST(PhraseMgr, OneHeldPhraseIsAlwaysPicked)
{
    host::RandomSeed(5);
    for (int slot : { 0, 3 }) {
        auto mgr = NewLibrary();
        for (int i = 0; i < slot; ++i)
            mgr->AddPhrase(100 + i, "x", "filler", "", 0);
        ASSERT_EQ(SlotOf(*mgr, mgr->AddPhrase(7, "only", "the only one", "", 0)), slot);
        for (int i = 0; i < slot; ++i)
            mgr->RemovePhraseAt(i);
        for (int pick = 1; pick <= 4; ++pick) {
            CPhrase* phrase = mgr->GetRandomPhrase();
            ASSERT_EQ(SlotOf(*mgr, phrase), slot) << pick;
            EXPECT_EQ(phrase->GetUses(), pick);
        }
    }
}

TEST(PhraseMgr, PicksPreferLeastPlayedAndChangeCategory)
{
    host::RandomSeed(1234);
    auto mgr = NewLibrary();
    const char* categories[] = { "ANIMALS", "FOOD", "PLACES" };
    for (int i = 0; i < 90; ++i)
        ASSERT_NE(mgr->AddPhrase(i + 1, categories[i % 3], PhraseText(i).c_str(), "", 0), nullptr);
    // Round after round, every phrase is played once before any is played twice, and no two picks
    // running share a category while the category pass can find another.
    std::string lastCategory;
    std::set<int> seen;
    int lastSlot = -1;
    for (int pick = 0; pick < 180; ++pick) {
        CPhrase* phrase = mgr->GetRandomPhrase();
        ASSERT_NE(phrase, nullptr);
        int slot = SlotOf(*mgr, phrase);
        EXPECT_NE(slot, lastSlot) << pick;
        EXPECT_EQ(phrase->GetUses(), pick / 90 + 1) << pick;
        if (pick % 90 < 80) {
            EXPECT_NE(lastCategory, phrase->GetCategory()) << pick;
        }
        lastCategory = phrase->GetCategory();
        lastSlot = slot;
        if (pick < 90)
            seen.insert(slot);
    }
    EXPECT_EQ(seen.size(), 90u);
}

TEST(PhraseMgr, ScanPassTakesTheLastCategoryWhenNothingElseIsLeft)
{
    host::RandomSeed(99);
    auto mgr = NewLibrary();
    ASSERT_NE(mgr->AddPhrase(1, "FOOD", "apple pie", "", 0), nullptr);
    ASSERT_NE(mgr->AddPhrase(2, "FOOD", "cherry tart", "", 0), nullptr);
    ASSERT_NE(mgr->AddPhrase(3, "FOOD", "lemon cake", "", 0), nullptr);
    ASSERT_NE(mgr->AddPhrase(4, "PLACES", "the seaside", "", 0), nullptr);
    mgr->GetPhraseAt(3)->SetUses(1); // the other category is played already
    std::set<int> slots;
    for (int pick = 0; pick < 3; ++pick) {
        CPhrase* phrase = mgr->GetRandomPhrase();
        ASSERT_NE(phrase, nullptr);
        EXPECT_STREQ(phrase->GetCategory(), "FOOD") << pick;
        slots.insert(SlotOf(*mgr, phrase));
    }
    EXPECT_EQ(slots.size(), 3u);
    // All four played once now: the next pick leaves FOOD for PLACES.
    EXPECT_EQ(SlotOf(*mgr, mgr->GetRandomPhrase()), 3);
}

TEST(PhraseMgr, RatingDump)
{
    auto mgr = NewLibrary();
    Fill(*mgr, 1300, 0);
    for (int i = 0; i < 1200; ++i)
        mgr->GetPhraseAt(i + 100)->SetRating(i % 5 + 1);

    std::vector<unsigned char> buf(8000);
    EXPECT_EQ(mgr->DumpPhraseRatingsAndReset(buf.data(), 7, 1000), 0);
    EXPECT_EQ(mgr->DumpPhraseRatingsAndReset(nullptr, 8000, 1000), 0);
    EXPECT_EQ(mgr->DumpPhraseRatingsAndReset(buf.data(), 8000, 0), 0);
    EXPECT_EQ(mgr->GetPhraseAt(100)->GetRating(), 1);

    // Without reset: size / 8 pairs at most.
    EXPECT_EQ(mgr->DumpPhraseRatings(buf.data(), 80), 10);
    EXPECT_EQ(mgr->GetPhraseAt(100)->GetRating(), 1);

    struct Round {
        int size, max, pairs, ratedAfter;
    } rounds[] = {
        { 8000, 1000, 1000, 200 },
        { 8000, 1000, 200, 0 },
        { 8000, 1000, 0, 0 },
    };
    for (const Round& round : rounds) {
        EXPECT_EQ(mgr->DumpPhraseRatingsAndReset(buf.data(), round.size, round.max), round.pairs);
        int rated = 0;
        for (int i = 0; i < 1300; ++i)
            rated += mgr->GetPhraseAt(i)->GetRating() != 0;
        EXPECT_EQ(rated, round.ratedAfter);
        if (round.pairs == 1000) {
            // Slot order, id then rating, host order: slot 100 holds id 101 rated 1.
            uint32_t id, rating;
            memcpy(&id, buf.data(), 4);
            memcpy(&rating, buf.data() + 4, 4);
            EXPECT_EQ(id, 101u);
            EXPECT_EQ(rating, 1u);
            memcpy(&id, buf.data() + 8 * 999, 4);
            memcpy(&rating, buf.data() + 8 * 999 + 4, 4);
            EXPECT_EQ(id, 1100u);
            EXPECT_EQ(rating, 999u % 5 + 1);
        }
    }
    // A smaller buffer bounds the pairs below max.
    mgr->GetPhraseAt(5)->SetRating(2);
    mgr->GetPhraseAt(6)->SetRating(3);
    EXPECT_EQ(mgr->DumpPhraseRatingsAndReset(buf.data(), 15, 1000), 1);
    EXPECT_EQ(mgr->GetPhraseAt(6)->GetRating(), 3);
    mgr->ResetPhraseRatings();
    EXPECT_EQ(mgr->GetPhraseAt(6)->GetRating(), 0);
}
