// The intrusive lists and the bin hash: link surgery at the ends, null positions, counting, and the
// order of a whole-table walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "std/BaseHash.h"
#include "std/BaseList.h"
#include "std/QorBaseList.h"
#include "std/QorStringList.h"
#include "std/VirtBaseList.h"

namespace {

// The tests link elements into a list or hash, remove some, and compare the order found by walking
// with the order worked out by hand. In the intrusive lists the elements are local variables
// holding their own links, so the containers must neither copy nor free them. The static_casts in
// the walks hold because a test puts a single element type into a given container. CQorStringList
// differs: it allocates elements and strings itself, so the last test is about who frees what.
struct Item : CBaseListItem {
    int m_nValue;
    explicit Item(int v)
        : m_nValue(v)
    {
    }
};

// Stops at the first null Next, so a correct result also shows that the chain is closed at its
// end.
std::vector<int> Forward(const CBaseList& list)
{
    std::vector<int> out;
    for (CBaseListItem* p = list.GetFirst(); p; p = p->Next())
        out.push_back(static_cast<Item*>(p)->m_nValue);
    return out;
}

// Follows the Prev links alone. An insert or delete that mends one direction and forgets the other
// passes Forward and fails here.
std::vector<int> Backward(const CBaseList& list)
{
    std::vector<int> out;
    for (CBaseListItem* p = list.GetLast(); p; p = p->Prev())
        out.push_back(static_cast<Item*>(p)->m_nValue);
    return out;
}

struct Elem : CQorBaseListElem {
    int m_nValue;
    explicit Elem(int v)
        : m_nValue(v)
    {
    }
};

std::vector<int> Forward(const CQorBaseList& list)
{
    std::vector<int> out;
    for (CQorBaseListElem* p = list.GetFirst(); p; p = p->Next())
        out.push_back(static_cast<Elem*>(p)->m_nValue);
    return out;
}

struct VItem : CVirtBaseListItem {
    void VirtualFoo() override { }
};
struct VList : CVirtBaseList {
    void VirtualFoo() override { }
};

// HashFunc returns the bin the test chose, so the place of an item in the table is known
// beforehand. The bins used stay below the table's five.
struct HItem : CBaseHashItem {
    unsigned int m_nBin;
    int m_nValue;
    HItem(unsigned int bin, int v)
        : m_nBin(bin)
        , m_nValue(v)
    {
    }
    unsigned int HashFunc() override { return m_nBin; }
};

} // namespace

TEST(CBaseList, InsertsAndDeletesFixTheEnds)
{
    Item a(1), b(2), c(3), d(4);
    CBaseList list;
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.Insert(&b), &b);
    EXPECT_EQ(list.InsertLast(&c), &c);
    // The list is b, c at this point. Putting a before b and d after c moves both ends, so the
    // first and last pointers have to follow.
    list.InsertFirst(&a);
    list.InsertAfter(&c, &d);
    EXPECT_EQ(Forward(list), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(Backward(list), (std::vector<int> { 4, 3, 2, 1 }));

    list.Delete(&a); // first
    EXPECT_EQ(list.GetFirst(), &b);
    EXPECT_EQ(b.Prev(), nullptr);
    list.Delete(&d); // last
    EXPECT_EQ(list.GetLast(), &c);
    EXPECT_EQ(c.Next(), nullptr);
    // With b gone, c is first and last at once, and deleting it has to clear both end pointers.
    list.Delete(&b);
    list.Delete(&c); // the only member
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetLast(), nullptr);

    // Null positions: InsertAfter goes to the front, InsertBefore to the end.
    list.InsertAfter(nullptr, &a);
    // Step by step: {1}, then b in front gives {2, 1}, c at the end {2, 1, 3}, and d before b, the
    // first element, {4, 2, 1, 3}.
    list.InsertAfter(nullptr, &b);
    list.InsertBefore(nullptr, &c);
    list.InsertBefore(&b, &d);
    EXPECT_EQ(Forward(list), (std::vector<int> { 4, 2, 1, 3 }));
    EXPECT_EQ(Backward(list), (std::vector<int> { 3, 1, 2, 4 }));
}

TEST(CVirtBaseList, InsertFirstAndDelete)
{
    VItem a, b, c;
    VList list;
    EXPECT_EQ(list.Insert(&a), &a);
    EXPECT_EQ(list.InsertFirst(&b), &b);
    list.InsertLast(&c);
    EXPECT_EQ(list.GetFirst(), &b);
    EXPECT_EQ(list.GetLast(), &c);
    EXPECT_EQ(b.Next(), &a);
    list.Delete(&c);
    list.Delete(&b);
    EXPECT_EQ(list.GetFirst(), &a);
    EXPECT_EQ(list.GetLast(), &a);
    EXPECT_EQ(a.Prev(), nullptr);
    EXPECT_EQ(a.Next(), nullptr);
}

TEST(CQorBaseListWithCount, CountsEveryInsertOnceAndForgetsAtOnce)
{
    Elem a(1), b(2), c(3), d(4);
    CQorBaseListWithCount list;
    // The order grows as {1}, {1, 2}, {1, 3, 2}, {4, 1, 3, 2}. The null positions are used as well
    // because an insert passed on to another insert could be counted twice.
    list.InsertAfter(nullptr, &a);
    list.InsertBefore(nullptr, &b);
    list.InsertAfter(&a, &c);
    list.InsertBefore(&a, &d);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(Forward(list), (std::vector<int> { 4, 1, 3, 2 }));
    list.Delete(&c);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(Forward(list), (std::vector<int> { 4, 1, 2 }));
    // The elements are local variables and two of them are linked again below, so emptying the
    // list must leave the objects alive.
    list.FastDeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetLast(), nullptr);

    CQorBaseList plain;
    plain.InsertLast(&a);
    plain.Insert(&b);
    EXPECT_EQ(Forward(plain), (std::vector<int> { 2, 1 }));
}

TEST(CBaseHash, WalkGoesUpTheBinsNewestFirstAndBack)
{
    CBaseHash hash(5);
    EXPECT_EQ(hash.GetNumBins(), 5u);
    EXPECT_EQ(hash.GetFirst(), nullptr);
    EXPECT_EQ(hash.GetLast(), nullptr);
    // Bin 1 receives b then e, bin 3 a then c, bin 4 d. A new item goes to the front of its bin,
    // so the walk gives e, b, c, a, d, which is 5, 2, 3, 1, 4.
    HItem a(3, 1), b(1, 2), c(3, 3), d(4, 4), e(1, 5);
    for (HItem* h : { &a, &b, &c, &d, &e })
        EXPECT_EQ(hash.Insert(h), h);
    EXPECT_EQ(c.m_pParentHash, &hash);
    EXPECT_EQ(c.m_nCurBin, 3u);

    std::vector<int> forward, backward;
    for (CBaseHashItem* p = hash.GetFirst(); p; p = p->Next())
        forward.push_back(static_cast<HItem*>(p)->m_nValue);
    for (CBaseHashItem* p = hash.GetLast(); p; p = p->Prev())
        backward.push_back(static_cast<HItem*>(p)->m_nValue);
    EXPECT_EQ(forward, (std::vector<int> { 5, 2, 3, 1, 4 }));
    EXPECT_EQ(backward, (std::vector<int> { 4, 1, 3, 2, 5 }));
    EXPECT_EQ(hash.GetFirstInBin(3), &c);
    EXPECT_EQ(c.NextInBin(), &a);
    // NextInBin ends with the bin, whereas Next would carry on from a to d in bin 4.
    EXPECT_EQ(a.NextInBin(), nullptr);
    EXPECT_EQ(hash.GetFirstInBin(0), nullptr);

    hash.Delete(&d);
    hash.Delete(&e);
    // Bin 4 is now empty, so the search for the last item has to step down to bin 3, whose oldest
    // item is a.
    EXPECT_EQ(hash.GetFirst(), &b);
    EXPECT_EQ(hash.GetLast(), &a);
    EXPECT_EQ(a.Next(), nullptr);

    CBaseHash none;
    EXPECT_EQ(none.GetNumBins(), 0u);
}

TEST(CQorStringList, OwnsCopiesAndFindsNewestFirst)
{
    CQorStringList list;
    EXPECT_FALSE(list.AllocAndInsert(nullptr));
    std::string b = "b";
    EXPECT_TRUE(list.AllocAndInsert(b.c_str()));
    EXPECT_TRUE(list.AllocAndInsert("a"));
    EXPECT_TRUE(list.AllocAndInsert("B"));
    b = "changed"; // the list holds its own copy
    // The order is "B", "a", "b". Ignoring case, the search stops at the head; the exact search
    // passes it and reaches the oldest element.
    CQorStringListElem* found = list.FindIgnoreCase("b");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetString(), "B");
    ASSERT_NE(list.Find("b"), nullptr);
    EXPECT_STREQ(list.Find("b")->GetString(), "b");
    EXPECT_EQ(list.Find("c"), nullptr);
    list.Delete(found);
    list.Delete(nullptr);
    EXPECT_STREQ(list.GetFirst()->GetString(), "a");
    EXPECT_STREQ(list.GetFirst()->Next()->GetString(), "b");

    // A list that does not own its elements leaves them to the caller (and still frees its copies).
    CQorStringListElem* kept;
    {
        // Passing false leaves the elements to the caller. Delete unlinks the element and frees
        // its string, setting the pointer to null, so kept outlives the list and has to be deleted
        // by hand.
        CQorStringList borrowed(false);
        borrowed.AllocAndInsert("x");
        kept = borrowed.GetFirst();
        borrowed.Delete(kept);
        EXPECT_EQ(kept->GetString(), nullptr);
    }
    delete kept;
}
