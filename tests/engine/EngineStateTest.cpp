// The objects' part of the engine state file: headers and records written and read back, the logic
// calls with states 80 to 83, brands kept, and the file's header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KezTestSupport.h"
#include "engine/Archiver.h"
#include "engine/Prog.h"
#include "engine/Sprite.h"
#include "engine/world/WorldMgr.h"
#include "support/TestEnv.h"

namespace {

// Both engines' logics append here, so the list is cleared between saving and loading to keep the
// reader's states apart.
std::vector<DWORD> g_states; // states the logic saw, in order

// Records each state before changing it. Only the new and post-load states are moved on; any other
// state is left as found, so a test can see whether the engine restores the state it replaced for
// an archive call.
int Keep(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    g_states.push_back(logic->GetState());
    if (logic->GetState() == LOGICSTATE_NEW)
        logic->SetState(5);
    else if (logic->GetState() == LOGICSTATE_POSTLOAD)
        logic->SetState(6); // moves on after loading; the other archive states come back
    return 1;
}

int Hit(CDynamic*)
{
    return 1;
}

// Application callback for Save that accepts every request, so a failing save is not the
// callback's doing.
int SayYes(CKez*, CArchiver*, int, DWORD, LPARAM)
{
    return 1;
}

// With an empty world, which cannot take part in a save.
class CStateKez : public CObjectsOnlyKez {
public:
    CStateKez() { m_pWorldMgr = new CWorldMgr(this, 0, 0); }
};

class EngineStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("lexstate");
        g_states.clear();
        // Both engines need the same names, because a saved record refers to its logics by name
        // and reading fails on an unknown one.
        for (CStateKez* kez : { &m_from, &m_to }) {
            kez->GetLogicMgr()->AddLogic(Keep, "Keep", 0);
            kez->GetLogicMgr()->AddLogic(Hit, "Hit", 0);
        }
    }
    void TearDown() override { lextest::RemoveTree(m_sDir); }

    std::string m_sDir;
    // Objects are saved from m_from and loaded into m_to. They are separate because a manager
    // refuses to read a brand it already holds.
    CStateKez m_from;
    CStateKez m_to;
};

TEST_F(EngineStateTest, ObjectsComeBackWithTheirBrandsRecordsAndLinks)
{
    CDynamicMgr* from = m_from.GetDynamicMgr();
    CSprite* sprite = from->AddSprite(7, 100, 50, 3, "Keep", 0);
    CProg* prog = from->AddProg(8, 1, "Keep", 0);
    // Third object, left out of the save by its flag, which is why the count below is 2.
    from->AddProg(9, 0, "Keep", DYNFLAG_NOTSAVED);
    sprite->SetHitLogic("Hit");
    sprite->SetElevator(prog);
    sprite->SetHealth(42);
    sprite->SetName("walker");
    // Keep does not change state 12, so finding 12 again after the save shows that the engine put
    // it back.
    sprite->GetLogic()->SetState(12);
    sprite->GetLogic()->SetTimeDelay(300);
    sprite->GetLogic()->m_nUser[41] = -7;
    sprite->GetLogic()->m_nUser[55] = 99;
    sprite->GetLogic()->m_rcUser[5] = tagRECT { 1, 2, 3, 4 };
    sprite->GetLogic()->SetLinked(prog);
    DWORD spriteBrand = sprite->GetBrand(), progBrand = prog->GetBrand();
    ASSERT_EQ(2, from->GetNumDynamicsToSave());

    std::string path = m_sDir + "/state";
    {
        CFileArchiver out;
        ASSERT_EQ(1, out.Init(path.c_str(), 0, 0));
        ASSERT_EQ(1, out.Open());
        // The position is checked right after the headers, before later passes can add bytes: 2 *
        // 160 = 320, with nothing for the unsaved prog.
        ASSERT_EQ(1, from->WriteObjectHeaders(&out));
        EXPECT_EQ(2u * 160u, out.GetPosition()) << "two 160-byte headers";
        ASSERT_EQ(1, from->BroadcastArchive(&out, 3, 0));
        ASSERT_EQ(1, from->WriteObjects(&out, 0));
        // Closed before the same path is opened for reading.
        out.Close();
    }
    // The prog's logic had never run: the header pass set it up (state 0), then 80 and 81.
    EXPECT_EQ(12u, sprite->GetLogic()->GetState()) << "states 80 and 81 are put back";

    g_states.clear();
    CFileArchiver in;
    ASSERT_EQ(1, in.Init(path.c_str(), 1, 0));
    ASSERT_EQ(1, in.Open());
    CDynamicMgr* to = m_to.GetDynamicMgr();
    // The number of objects is passed in, as this stream starts directly with the first object
    // header. In a full state file the count is in the file's header. Headers are read before
    // records, so both objects exist by the time the sprite's links to the prog are checked.
    ASSERT_EQ(1, to->ReadObjectHeaders(&in, 2));
    ASSERT_EQ(1, to->ReadObjects(&in, 2, 0));
    ASSERT_EQ(1, to->BroadcastArchive(&in, 8, 0));
    EXPECT_EQ(in.GetSize(), in.GetPosition()) << "everything written was read";

    // The loaded objects are new ones in another manager, so they are found by the brand they were
    // saved with and not by pointer.
    CDynamic* back = to->GetWorldDynamicFromBrand(spriteBrand);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(KEZTYPE_SPRITE, back->GetType());
    EXPECT_EQ(7u, back->GetID());
    EXPECT_EQ(100, back->GetX());
    EXPECT_EQ(3, back->GetZ());
    EXPECT_EQ(42, back->GetHealth());
    EXPECT_STREQ("walker", back->GetName());
    // The saved state was 12; Keep turned the post-load state into 6, and the engine does not
    // overwrite that with the saved value.
    EXPECT_EQ(6u, back->GetLogic()->GetState()) << "the logic moved on after loading";
    EXPECT_EQ(300u, back->GetLogic()->GetTimeDelay());
    EXPECT_EQ(-7, back->GetLogic()->m_nUser[41]);
    EXPECT_EQ(99, back->GetLogic()->m_nUser[55]);
    EXPECT_EQ(4, back->GetLogic()->m_rcUser[5].bottom);
    CDynamic* backProg = to->GetWorldDynamicFromBrand(progBrand);
    ASSERT_NE(nullptr, backProg);
    EXPECT_EQ(KEZTYPE_PROG, backProg->GetType());
    // The links must lead to the reader's own prog, not to the one in m_from.
    EXPECT_EQ(backProg, back->GetElevator());
    EXPECT_EQ(backProg, back->GetLogic()->GetLinked());
    EXPECT_EQ(nullptr, to->GetDynamicFromID(9)) << "flag 0x4000000 stays out of the file";
    // Each loaded object saw 82 then 83 (after set-up at creation it had state 0 once).
    int loads = 0, postLoads = 0;
    for (DWORD s : g_states) {
        // The comparison adds 1 or 0. Counting just these two states ignores the set-up calls that
        // are also in the list.
        loads += s == LOGICSTATE_LOAD;
        postLoads += s == LOGICSTATE_POSTLOAD;
    }
    EXPECT_EQ(2, loads);
    EXPECT_EQ(2, postLoads);
}

TEST_F(EngineStateTest, ReadingRefusesAKnownBrandAndAnUnknownLogic)
{
    CDynamicMgr* from = m_from.GetDynamicMgr();
    CProg* prog = from->AddProg(1, 0, "Keep", 0);
    prog->SetHitLogic("Hit");
    std::string path = m_sDir + "/state";
    {
        CFileArchiver out;
        out.Init(path.c_str(), 0, 0);
        ASSERT_EQ(1, out.Open());
        from->WriteObjectHeaders(&out);
        from->WriteObjects(&out, 0);
        out.Close();
    }
    {
        // The same brand already lives in the manager that reads.
        CFileArchiver in;
        in.Init(path.c_str(), 1, 0);
        ASSERT_EQ(1, in.Open());
        // The prog is still alive in m_from, so its brand clashes with the one in the file.
        EXPECT_EQ(0, from->ReadObjectHeaders(&in, 1));
    }
    {
        // The reader knows "Keep" but not the hit logic the record names.
        CObjectsOnlyKez bare;
        bare.GetLogicMgr()->AddLogic(Keep, "Keep", 0);
        CFileArchiver in;
        in.Init(path.c_str(), 1, 0);
        ASSERT_EQ(1, in.Open());
        // The headers still load, since the hit logic's name is only looked up when the record is
        // read. The failure therefore belongs to ReadObjects.
        ASSERT_EQ(1, bare.GetDynamicMgr()->ReadObjectHeaders(&in, 1));
        EXPECT_EQ(0, bare.GetDynamicMgr()->ReadObjects(&in, 1, 0));
    }
    {
        // A file cut short stops the read.
        CFileArchiver in;
        in.Init(path.c_str(), 1, 0);
        ASSERT_EQ(1, in.Open());
        // Two headers are asked for, but the file was written from one object. m_to is still
        // empty, so a brand clash cannot be the cause.
        EXPECT_EQ(0, m_to.GetDynamicMgr()->ReadObjectHeaders(&in, 2));
    }
}

TEST_F(EngineStateTest, HeaderLayout)
{
    // Without a world the save stops after the objects' headers, but the file's header is written.
    m_from.GetDynamicMgr()->AddProg(1, 0, "Keep", 0);
    std::string path = m_sDir + "/state";
    // Longer than the title field, to show where Save cuts it.
    std::string title(300, 'T');
    EXPECT_EQ(0, m_from.Save(SayYes, path.c_str(), title.c_str(), 0));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(path, &bytes));
    // 288 bytes of file header plus one 160-byte object header. This must hold before the fixed
    // offsets below are indexed.
    ASSERT_GE(bytes.size(), 288u + 160u);
    // Puts four bytes together lowest first, whatever the host's byte order: 01 00 00 00 gives 1.
    // The casts keep the top byte's shift out of signed arithmetic.
    auto u32 = [&bytes](size_t at) {
        return (DWORD)bytes[at] | (DWORD)bytes[at + 1] << 8 | (DWORD)bytes[at + 2] << 16
            | (DWORD)bytes[at + 3] << 24;
    };
    EXPECT_EQ(1u, u32(0));
    EXPECT_GE(u32(4), 1u);
    EXPECT_LE(u32(4), 12u);
    EXPECT_EQ('T', bytes[16]);
    // The title starts at 16, so its last character is at 270 and its terminator at 271. The next
    // field follows at 272.
    EXPECT_EQ('T', bytes[16 + 254]);
    EXPECT_EQ(0, bytes[16 + 255]) << "the title keeps 255 characters and its terminator";
    EXPECT_EQ(1u, u32(272));
    // No object is made between the save and this check, so the static brand still has the value
    // that was written.
    EXPECT_EQ(CDynamic::GetStaticBrand(), u32(276));
    EXPECT_EQ(0u, u32(280));
    EXPECT_EQ(0u, u32(284));

    KezArchiveHdr_struct header;
    BYTE first[4];
    // Besides the header, LoadHeader fills the caller's buffer with the bytes that come after it,
    // here the first four of the object header.
    ASSERT_EQ(1, m_from.LoadHeader(path.c_str(), &header, first, sizeof(first)));
    EXPECT_EQ(1u, header.dwCount);
    EXPECT_EQ(255u, strlen(header.szTitle));
    // Only the low two bytes are joined, which is enough for the id 1 given to AddProg.
    EXPECT_EQ(1u, (DWORD)first[0] | first[1] << 8) << "the first object header's id follows";
    EXPECT_EQ(0, m_from.Save(nullptr, path.c_str(), "x", 0)) << "no application callback";
    EXPECT_EQ(0, m_from.LoadHeader((m_sDir + "/none").c_str(), &header, nullptr, 0));
}

} // namespace
