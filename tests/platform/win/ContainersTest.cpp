// The pointer lists and arrays: node recycling, positions, the array growth sequence and element
// construction and destruction.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/Array.h"
#include "platform/win/List.h"
#include "platform/win/String.h"

namespace {

// Turns a small number into a pointer value that can be recognised later. The tests only store and
// compare these values and never follow them, so they need not be real addresses.
void* P(intptr_t v)
{
    return (void*)v;
}

// GetNext returns the element at pos and moves pos on. It becomes null after the tail, which ends
// the loop, and an empty list starts with null and gives an empty vector.
std::vector<intptr_t> Items(const CPtrList& list)
{
    std::vector<intptr_t> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back((intptr_t)list.GetNext(pos));
    return out;
}

// Reads by index up to GetSize, so slots that growth filled in show up as 0 instead of being
// skipped.
std::vector<intptr_t> Items(CPtrArray& a)
{
    std::vector<intptr_t> out;
    for (int i = 0; i < a.GetSize(); i++)
        out.push_back((intptr_t)a.GetAt(i));
    return out;
}

} // namespace

TEST(CPtrList, AddRemoveAndWalkBothWays)
{
    CPtrList list(10);
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail(P(2));
    list.AddHead(P(1));
    POSITION three = list.AddTail(P(3));
    list.InsertBefore(three, P(25));
    list.InsertAfter(three, P(4));
    // A null position stands for the end of the list on that side: InsertBefore puts 0 at the head
    // and InsertAfter puts 5 at the tail.
    list.InsertBefore(nullptr, P(0));
    list.InsertAfter(nullptr, P(5));
    EXPECT_EQ(Items(list), (std::vector<intptr_t> { 0, 1, 2, 25, 3, 4, 5 }));

    std::vector<intptr_t> back;
    // The forward walk proves only the next links. Walking from the tail checks the previous
    // links, which the inserts in the middle must set as well.
    for (POSITION pos = list.GetTailPosition(); pos;)
        back.push_back((intptr_t)list.GetPrev(pos));
    EXPECT_EQ(back, (std::vector<intptr_t> { 5, 4, 3, 25, 2, 1, 0 }));

    EXPECT_EQ(list.RemoveHead(), P(0));
    EXPECT_EQ(list.RemoveTail(), P(5));
    list.RemoveAt(list.Find(P(25)));
    EXPECT_EQ(Items(list), (std::vector<intptr_t> { 1, 2, 3, 4 }));
    EXPECT_EQ(list.GetCount(), 4);

    // Four elements have the indexes 0 to 3, so 4 is the first one out of range. Both ends answer
    // null.
    EXPECT_EQ(list.FindIndex(4), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), P(3));

    // Find starts behind the given position, so it never returns that position itself.
    list.AddTail(P(2));
    // The list is now 1, 2, 3, 4, 2: the first search stops at the second node, the next at the
    // tail, and behind the tail nothing is left to find.
    POSITION first = list.Find(P(2));
    POSITION second = list.Find(P(2), first);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(list.Find(P(2), second), nullptr);
}

TEST(CPtrList, AddingWholeListsKeepsTheirOrder)
{
    CPtrList other, list;
    for (int i = 1; i <= 3; i++)
        other.AddTail(P(i));
    list.AddTail(P(9));
    // The whole list goes in front as 1, 2, 3. Adding its elements to the head one at a time from
    // the front would reverse them.
    list.AddHead(&other);
    EXPECT_EQ(Items(list), (std::vector<intptr_t> { 1, 2, 3, 9 }));
    list.AddTail(&other);
    EXPECT_EQ(Items(list), (std::vector<intptr_t> { 1, 2, 3, 9, 1, 2, 3 }));
    // Source and target are the same list, so only the 7 elements present at the start may be
    // copied, giving 14. A walk that ran until null would keep meeting its own additions.
    list.AddTail(&list);
    EXPECT_EQ(list.GetCount(), 14);
}

TEST(CPtrList, DrainingTheListGivesBackEveryBlock)
{
    // A block size of 2 makes the third node need a second block, so draining has more than one
    // block to give back.
    CPtrList list(2);
    POSITION a = list.AddTail(P(1));
    POSITION b = list.AddTail(P(2));
    // Nodes are handed out in a block's address order.
    EXPECT_EQ((char*)b - (char*)a, (long)sizeof(CPtrList::CNode));
    list.AddTail(P(3));
    while (!list.IsEmpty())
        list.RemoveHead();
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    // The next node comes from a fresh block (ASan would flag a node taken from a freed one).
    list.AddTail(P(7));
    list.AddTail(P(8));
    // The third node after draining crosses a block boundary again, so the emptied list must be
    // able to grow as a new one does.
    list.AddTail(P(9));
    EXPECT_EQ(Items(list), (std::vector<intptr_t> { 7, 8, 9 }));

    CObList objects;
    CObject o1, o2;
    objects.AddTail(&o1);
    objects.AddHead(&o2);
    EXPECT_EQ(objects.GetHead(), &o2);
    EXPECT_EQ(objects.GetTail(), &o1);
}

TEST(CArray, AutomaticGrowthSequence)
{
    std::vector<int> capacities;
    // Reads the capacity, which the array does not publish.
    struct Probe : CArray<void*, void*> {
        int Capacity() const { return m_nMaxSize; }
    };
    Probe probe;
    int last = -1;
    for (int i = 0; i < 10000; i++) {
        probe.Add(P(i));
        // Records a capacity only when it changes. Starting last at -1 makes the first capacity,
        // 1, count as a change.
        if (probe.Capacity() != last) {
            capacities.push_back(probe.Capacity());
            last = probe.Capacity();
        }
    }
    // First block exactly 1, then steps of 4 while below 32 elements, size / 8 above, at most 1024.
    std::vector<int> head(capacities.begin(), capacities.begin() + 9);
    EXPECT_EQ(head, (std::vector<int> { 1, 5, 9, 13, 17, 21, 25, 29, 33 }));
    for (size_t k = 1; k < capacities.size(); k++) {
        int from = capacities[k - 1];
        // The same rule written out: from 33, 33 / 8 = 4 gives 37, while from 9000 the 1125 is
        // held to 1024.
        int step = from / 8 < 4 ? 4 : (from / 8 > 1024 ? 1024 : from / 8);
        EXPECT_EQ(capacities[k] - from, step) << "growing from " << from;
    }
    for (int i = 0; i < 10000; i++)
        ASSERT_EQ(probe.GetAt(i), P(i));

    Probe at40;
    // SetSize on an empty array allocates exactly 40, so the next Add grows by 40 / 8 = 5 to 45.
    at40.SetSize(40);
    at40.Add(P(1));
    EXPECT_EQ(at40.Capacity(), 45);
    Probe at9000;
    at9000.SetSize(9000);
    at9000.Add(P(1));
    EXPECT_EQ(at9000.Capacity(), 10024);
    Probe fixed;
    // The second argument sets a fixed growth step that replaces the automatic one: 1 + 100 = 101.
    fixed.SetSize(1, 100);
    fixed.Add(P(1));
    EXPECT_EQ(fixed.Capacity(), 101);
}

TEST(CArray, StringElementsAreConstructedAndDestructed)
{
    CArray<CString, CString> names;
    names.SetSize(3);
    ASSERT_EQ(names.GetSize(), 3);
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(names.GetAt(i).IsEmpty());

    CString shared("GAME_BUTTONS_OK");
    names.SetAtGrow(1, shared);
    names.SetAtGrow(2, shared);
    EXPECT_EQ((const char*)names.GetAt(1), (const char*)shared); // assignment shares the buffer
    names.SetSize(1); // destructs the other two: no leak under ASan
    for (int i = 0; i < 100; i++)
        names.Add(shared); // moves as raw bytes across many reallocations
    EXPECT_EQ(names.GetSize(), 101);
    EXPECT_STREQ(names.GetAt(100), "GAME_BUTTONS_OK");
    names.RemoveAll();
    EXPECT_EQ(names.GetSize(), 0);

    CArray<unsigned char, unsigned char> bytes;
    bytes.Add(7);
    // Writing at index 3 of a one-element array makes the size 4, and the skipped elements 1 and 2
    // read as 0.
    bytes.SetAtGrow(3, 9);
    EXPECT_EQ(bytes.GetSize(), 4);
    EXPECT_EQ(bytes[1], 0);
    bytes.ElementAt(1) = 5;
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[3], 9);
}

TEST(CPtrArray, InsertRemoveAndBulkOperations)
{
    CPtrArray a;
    a.Add(P(10));
    a.Add(P(11));
    // Inserting past the end grows the array first: from size 2, index 5 leaves nulls at 2 to 4
    // and makes the size 6.
    a.InsertAt(5, P(99));
    EXPECT_EQ(Items(a), (std::vector<intptr_t> { 10, 11, 0, 0, 0, 99 }));

    CPtrArray b;
    b.Add(P(1));
    b.Add(P(2));
    b.InsertAt(0, P(7), 2);
    EXPECT_EQ(Items(b), (std::vector<intptr_t> { 7, 7, 1, 2 }));
    b.RemoveAt(1, 2);
    EXPECT_EQ(Items(b), (std::vector<intptr_t> { 7, 2 }));
    b.RemoveAt(1, 50); // a range past the end stops at the end
    EXPECT_EQ(Items(b), (std::vector<intptr_t> { 7 }));

    CPtrArray c;
    c.Add(P(3));
    c.Add(P(4));
    b.InsertAt(1, &c);
    EXPECT_EQ(Items(b), (std::vector<intptr_t> { 7, 3, 4 }));
    // The array is inserted into itself, so its three elements must be read correctly although
    // making room moves them.
    b.InsertAt(0, &b);
    EXPECT_EQ(Items(b), (std::vector<intptr_t> { 7, 3, 4, 7, 3, 4 }));
    CPtrArray empty;
    b.InsertAt(0, &empty);
    EXPECT_EQ(b.GetSize(), 6);

    // Append returns the index of the first added element, which is the old size, 2. Appending to
    // itself adds only the elements there before the call.
    EXPECT_EQ(c.Append(c), 2);
    EXPECT_EQ(Items(c), (std::vector<intptr_t> { 3, 4, 3, 4 }));
    CPtrArray d;
    d.Copy(c);
    EXPECT_EQ(Items(d), Items(c));
    d.FreeExtra();
    EXPECT_EQ(Items(d), Items(c));
    d.RemoveAll();
    // With no elements left, FreeExtra must still leave a valid array of size 0.
    d.FreeExtra();
    EXPECT_EQ(d.GetSize(), 0);
}
