// The phrase-creation screen: typing onto the live phrase board (spaces shown with the next letter,
// double spaces and a full board refused), the fifteen categories, the instruction boxes, Clear
// forgetting the credit, and a submission reaching a loopback phrase server as its request.
#include "FrontEndTestEnv.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "game/kit/GameMgrOptions.h"
#include "game/kit/ShellGlobals.h"
#include "lib/info/QorInfo.h"
#include "support/TestEnv.h"
#include "game/kit/Sounds.h"
#include "game/kit/User.h"
#include "core/web/QorEncrypt.h"
#include "game/online/QorServerPost.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/online/PhraseServer.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/CreateState.h"
#include "game/shell/MessageBoxState.h"
#include "game/kit/SkinMgr.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/HttpStream.h"

namespace {

std::vector<std::string> s_cues;

int Count(const char* cue)
{
    int n = 0;
    for (const std::string& c : s_cues)
        n += c == cue;
    return n;
}

class Create : public frontendtest::FrontEndTest {
protected:
    void SetUp() override
    {
        frontendtest::FrontEndTest::SetUp();
        s_cues.clear();
        g_tapSoundCue = [](const char* cue) { s_cues.push_back(cue); };
        g_User.Clear();
        g_User.Init("Ann");
        g_sLastCreditName[0] = 0;
        // The category names are the language's (read once: the merged file only grows).
        static bool s_bLanguage = false;
        if (!s_bLanguage) {
            std::vector<unsigned char> lang;
            ASSERT_TRUE(lextest::ReadFile(std::string(LEX_SOURCE_DIR) + "/data/info/lang-english.qnf", &lang));
            ASSERT_TRUE(g_QorInfo.LoadFromBuf((const char*)lang.data(), (long)lang.size()));
            s_bLanguage = true;
        }
        ASSERT_TRUE(g_StateMgr.SetState(STATE_CREATE, 0, nullptr, 0));
        ASSERT_NE(nullptr, Screen());
    }
    void TearDown() override
    {
        g_StateMgr.Term();
        g_tapSoundCue = nullptr;
        frontendtest::FrontEndTest::TearDown();
    }
    CCreateState* Screen() { return CurAs<CCreateState>(); }
    void Type(const std::string& text)
    {
        for (char c : text)
            Send(host::MakeKey(host::kEventKeyDown, c == ' ' ? 0x31 : 0, (BYTE)c, 0));
        Deliver();
    }
    std::string Board() { return g_CreatePhrase.IsValid() ? g_CreatePhrase.GetPhrase() : ""; }
};

TEST_F(Create, SpacesShowWithTheNextLetterAndDoubleSpacesAreRefused)
{
    EXPECT_TRUE(g_bInCreateState);
    Type("A");
    EXPECT_EQ("a", Board()); // stored in lower case
    Type(" ");
    EXPECT_STREQ("a ", Screen()->GetPhraseField()->GetText());
    EXPECT_EQ("a", Board());
    Type(" ");
    EXPECT_EQ(1, Count("BadClick"));
    EXPECT_STREQ("a ", Screen()->GetPhraseField()->GetText());
    Type("b");
    EXPECT_EQ("a b", Board());
    Type("7#"); // not shown on the board: ignored without a sound
    EXPECT_EQ(1, Count("BadClick"));
    EXPECT_EQ("a b", Board());
    // Ctrl+A selects the phrase, and the next letter replaces it on the board too.
    Send(host::MakeKey(host::kEventKeyDown, 0x00, 1, host::kModControl));
    Type("c");
    EXPECT_STREQ("c", Screen()->GetPhraseField()->GetText());
    EXPECT_EQ("c", Board());
    Type("\ba b");
    EXPECT_EQ("a b", Board());
    Type("\b\b\b");
    EXPECT_STREQ("", Screen()->GetPhraseField()->GetText());
    Type(" ");
    EXPECT_EQ(2, Count("BadClick")); // no space in an empty field

    // The credit keeps its case; Tab moves between the fields.
    Type("\tMe Too");
    EXPECT_STREQ("Me Too", Screen()->GetCreditField()->GetText());
    EXPECT_STREQ("Me Too", g_sCredit);
}

TEST_F(Create, TheBoardFillsBeforeTheFieldDoes)
{
    // A word that does not fit after "a" wraps, so a third line of twenty cells is reached at 43
    // characters, although the field takes 60.
    std::string typed = "a " + std::string(20, 'b') + " " + std::string(20, 'c');
    Type(typed);
    ASSERT_TRUE(g_PhraseDisplay.IsFull());
    int before = Count("BadClick");
    Type("x");
    EXPECT_EQ(before + 1, Count("BadClick"));
    EXPECT_EQ(typed, Screen()->GetPhraseField()->GetText());
    EXPECT_EQ(typed, Board());
}

// A letter that would carry a word past the board's last line, or make a word longer than a line, is
// refused with the field's notice: the board never shows the phrase cut.
TEST_F(Create, ALetterThatWouldPushAWordOffTheBoardIsRefusedWithANotice)
{
    std::string typed = "a " + std::string(20, 'b') + " " + std::string(19, 'c') + " ";
    Type(typed);
    ASSERT_FALSE(g_PhraseDisplay.IsFull());
    int before = Count("BadClick");
    Type("d"); // a word after the c's has no room on the last line, and there is no fourth
    EXPECT_EQ(before + 1, Count("BadClick"));
    EXPECT_EQ(typed, Screen()->GetPhraseField()->GetText());
    EXPECT_STREQ("No more fits here", Screen()->GetPhraseField()->GetTextWithCursor());

    Command(CMD_CREATE_CLEAR);
    Type(std::string(20, 'e'));
    Type("e"); // a word of 21 letters would be split across two lines
    EXPECT_EQ(std::string(20, 'e'), Screen()->GetPhraseField()->GetText());
}

TEST_F(Create, FifteenCategoriesAndTheInstructionBoxes)
{
    int radios = 0;
    for (int id = CMD_CATEGORY_FIRST; id <= CMD_CATEGORY_LAST; id++)
        radios += CCreateState::GetGui()->GetControlFromID(id) != nullptr;
    EXPECT_EQ(15, radios);
    char name[64];
    Create_GetCategoryName(3, name);
    EXPECT_STREQ("FOOD", name);
    Create_GetCategoryName(11, name);
    EXPECT_STREQ("PLANTS AND TREES", name);
    Create_GetCategoryName(16, name);
    EXPECT_STREQ("NONE", name);

    // Submitting before a category: the select-a-category box.
    Key(0x24, 13);
    EXPECT_EQ((UINT)STATE_MESSAGEBOX, Cur());
    Key(0x24, 13);
    EXPECT_EQ((UINT)STATE_CREATE, Cur());
    Command(CMD_CATEGORY_FIRST + 2);
    EXPECT_STREQ("FOOD", g_sCategory);
    EXPECT_EQ(CMD_CATEGORY_FIRST + 2, g_nLastCategory);
    // A category but no phrase: the enter-a-phrase box and its failure sound.
    Key(0x24, 13);
    EXPECT_EQ((UINT)STATE_MESSAGEBOX, Cur());
    EXPECT_EQ(1, Count("CreatePhraseFail"));
    Key(0x24, 13);
    Type("ham");
    EXPECT_STREQ("FOOD", g_CreatePhrase.GetCategory());
}

class CreateSubmit : public Create {
protected:
    void SetUp() override
    {
        Create::SetUp();
        ASSERT_TRUE(QorEncryptLoadKeyFile((std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key").c_str()));
        ASSERT_TRUE(g_QorServerPost.Init());
        snprintf(g_sPhraseServerHost, sizeof g_sPhraseServerHost, "localhost.test");
        snprintf(g_sPhraseSubmitPassword, sizeof g_sPhraseSubmitPassword, "sub");
        snprintf(g_sAppGuid, sizeof g_sAppGuid, "APP-1");
        ASSERT_TRUE(m_peer.Start([](const lextest::HttpPeerRequest&) {
            lextest::HttpPeerReply r;
            r.body = "retval=ok";
            return r;
        }));
        host::CHttpStream::SetConnectOverride(m_peer.Address().c_str());
    }
    // Runs the screen's frames until the phrase's answer has come back and its box is up.
    bool WaitForTheAnswer()
    {
        for (int i = 0; i < 20000 && Cur() == (UINT)STATE_CREATE; ++i) {
            g_StateMgr.GetCurState()->OnUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Cur() == (UINT)STATE_MESSAGEBOX;
    }
    void TearDown() override
    {
        g_QorServerPost.Term();
        host::CHttpStream::SetConnectOverride("");
        m_peer.Stop();
        g_sPhraseServerHost[0] = g_sPhraseSubmitPassword[0] = 0;
        Create::TearDown();
    }
    lextest::HttpTestPeer m_peer;
};

TEST_F(CreateSubmit, APhraseReachesTheServerAndClearForgetsTheCredit)
{
    Command(CMD_CATEGORY_FIRST + 2);
    Type("ham and eggs\tJo & Al");
    Key(0x24, 13);
    // On its way the phrase stays in the field, which says it is being sent.
    EXPECT_STREQ("ham and eggs", Screen()->GetPhraseField()->GetText());
    EXPECT_STREQ("Sending your phrase...", Screen()->GetPhraseField()->GetTextWithCursor());
    EXPECT_EQ(0, Count("CreatePhraseGood"));
    // The server's answer: a box thanks the player, and the field empties for the next phrase.
    ASSERT_TRUE(WaitForTheAnswer());
    EXPECT_NE(nullptr, strstr(CMessageBoxState::m_sBodyText, "has reached the phrase server"))
        << CMessageBoxState::m_sBodyText;
    Key(0x24, 13);
    ASSERT_EQ((UINT)STATE_CREATE, Cur());
    EXPECT_EQ(1, Count("CreatePhraseGood"));
    EXPECT_STREQ("", Screen()->GetPhraseField()->GetText());
    EXPECT_TRUE(Screen()->GetPhraseField()->IsFocus());
    EXPECT_STREQ("Jo & Al", g_sLastCreditName);
    for (int i = 0; i < 5000 && m_peer.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto requests = m_peer.Requests();
    ASSERT_EQ(1u, requests.size());
    std::vector<char> body(requests[0].body.size() + 1);
    qorDecryptFromHTTPString(requests[0].body.c_str(), body.data(), (int)body.size(), 0);
    std::string text = body.data();
    EXPECT_EQ(0u, text.find("action=submit&phrase=ham and eggs&category=FOOD&creator=Jo \\046 Al&_guid="))
        << text;
    // The category stays for the next phrase; the credit comes back on the next visit...
    EXPECT_EQ(CMD_CATEGORY_FIRST + 2, g_nLastCategory);
    ASSERT_TRUE(g_StateMgr.SetState(STATE_CREATE, 0, nullptr, 0));
    EXPECT_STREQ("Jo & Al", Screen()->GetCreditField()->GetText());
    // ...until Clear forgets it.
    Command(CMD_CREATE_CLEAR);
    EXPECT_STREQ("", g_sLastCreditName);
    ASSERT_TRUE(g_StateMgr.SetState(STATE_CREATE, 0, nullptr, 0));
    EXPECT_STREQ("", Screen()->GetCreditField()->GetText());
}

// The credit is held to what the wire's escaped field takes (an accented letter travels as eight
// bytes, "&" as four), so whatever the field took is sent.
TEST_F(CreateSubmit, ACreditOfAccentedLettersIsHeldToWhatCanBeSent)
{
    Command(CMD_CATEGORY_FIRST + 2);
    Type("ham and eggs\t");
    for (int i = 0; i < 10; i++)
        Send(host::MakeText("\xC3\xA9"));
    Deliver();
    const std::string six = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
    EXPECT_EQ(six, Screen()->GetCreditField()->GetText());
    EXPECT_STREQ("No more fits here", Screen()->GetCreditField()->GetTextWithCursor());
    // Two plain letters still fit the last two bytes; a sign the wire escapes does not.
    Type("&");
    EXPECT_EQ(six, Screen()->GetCreditField()->GetText());
    Type("Jo!");
    EXPECT_EQ(six + "Jo", Screen()->GetCreditField()->GetText());
    Key(0x24, 13);
    ASSERT_TRUE(WaitForTheAnswer());
    EXPECT_EQ(1, Count("CreatePhraseGood"));
    EXPECT_EQ(0, Count("CreatePhraseFail"));
    for (int i = 0; i < 5000 && m_peer.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto requests = m_peer.Requests();
    ASSERT_EQ(1u, requests.size());
    std::vector<char> body(requests[0].body.size() + 1);
    qorDecryptFromHTTPString(requests[0].body.c_str(), body.data(), (int)body.size(), 0);
    std::string escaped;
    for (int i = 0; i < 6; i++)
        escaped += "\\303\\251";
    EXPECT_NE(std::string::npos, std::string(body.data()).find("&creator=" + escaped + "Jo&")) << body.data();
}

// A submission that cannot be sent says why in a box: the service keeps no phrase without a credit,
// and without its settings nothing goes out; neither reaches the server.
TEST_F(CreateSubmit, AnEmptyCreditOrNoSubmitPasswordIsExplainedInABox)
{
    Command(CMD_CATEGORY_FIRST + 2);
    Type("ham and eggs\t   ");
    Key(0x24, 13);
    ASSERT_EQ((UINT)STATE_MESSAGEBOX, Cur());
    EXPECT_NE(nullptr, strstr(CMessageBoxState::m_sBodyText, "who said it")) << CMessageBoxState::m_sBodyText;
    EXPECT_EQ(1, Count("CreatePhraseFail"));
    Key(0x24, 13);
    ASSERT_EQ((UINT)STATE_CREATE, Cur());

    Type("Jo");
    g_sPhraseSubmitPassword[0] = 0;
    Key(0x24, 13);
    ASSERT_EQ((UINT)STATE_MESSAGEBOX, Cur());
    EXPECT_NE(nullptr, strstr(CMessageBoxState::m_sBodyText, "submit password")) << CMessageBoxState::m_sBodyText;
    Key(0x24, 13);
    EXPECT_EQ(0, Count("CreatePhraseGood"));
    EXPECT_STREQ("ham and eggs", Board().c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(m_peer.Requests().empty());
}

// A phrase that never reaches the server (nothing listens where it should) is not taken for sent:
// a box says so, and the phrase and its credit stay for another try.
TEST_F(CreateSubmit, APhraseTheServerNeverGetsIsKeptAndTheBoxSaysSo)
{
    m_peer.Stop();
    host::CHttpStream::SetConnectOverride("127.0.0.1:1");
    Command(CMD_CATEGORY_FIRST + 2);
    Type("ham and eggs\tJo");
    Key(0x24, 13);
    ASSERT_TRUE(WaitForTheAnswer());
    EXPECT_NE(nullptr, strstr(CMessageBoxState::m_sBodyText, "could not be sent")) << CMessageBoxState::m_sBodyText;
    Key(0x24, 13);
    ASSERT_EQ((UINT)STATE_CREATE, Cur());
    EXPECT_EQ(0, Count("CreatePhraseGood"));
    EXPECT_STREQ("ham and eggs", Screen()->GetPhraseField()->GetText());
    EXPECT_STREQ("ham and eggs", Board().c_str());
    EXPECT_STREQ("Jo", Screen()->GetCreditField()->GetText());
    EXPECT_STREQ("", g_sLastCreditName);
}

// The credit takes the Latin-1 letters as UTF-8; the board, only its own letters and signs; anything
// else typed is refused with the field's notice, the text kept.
TEST_F(Create, LatinOneLettersInTheCreditAndANoticeForWhatCannotBeUsed)
{
    Type("cafe");
    Send(host::MakeText("\xC3\xA9")); // the board takes no accented letter
    Deliver();
    EXPECT_STREQ("cafe", Screen()->GetPhraseField()->GetText());
    EXPECT_TRUE(Screen()->GetPhraseField()->HasNotice());
    Type("\t");
    Send(host::MakeKey(host::kEventKeyDown, 0, 'Z', 0));
    Send(host::MakeKey(host::kEventKeyDown, 0, 'o', 0));
    Send(host::MakeKey(host::kEventKeyDown, 0, 0xEB, 0));
    Send(host::MakeText("\xC3\xAB"));
    Send(host::MakeKey(host::kEventKeyDown, 0, 0, 0));
    Send(host::MakeText("\xE2\x82\xAC")); // the euro sign: beyond Latin-1
    Deliver();
    EXPECT_STREQ("Zo\xC3\xAB", Screen()->GetCreditField()->GetText());
    EXPECT_TRUE(Screen()->GetCreditField()->HasNotice());
    EXPECT_STREQ("Zo\xC3\xAB", g_sCredit);
}

} // namespace
