// The score-name dialog and the online step; see ScoreNameState.h.
#include "game/shell/ScoreNameState.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/CommandIds.h"
#include "game/kit/GameMgrOptions.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/QorDrawTextQorFontDirSurf.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/User.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSystem.h"
#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/online/NetPlayerMgr.h"
#include "game/kit/ScoreContext.h"
#include "game/shell/BasicEditCtrl.h"
#include "game/shell/CheatMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/Placeholder.h"
#include "game/shell/StateMgr.h"
#include "game/shell/UtilsScores.h"
#include "lib/font/QorConvertUTF.h"
#include "lib/font/QorText.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/ddraw/DirectSurf.h"
#include "std/QorSystem.h"
#include "std/TextCopy.h"


namespace {

// Asks for the name that goes with a finished game's score, then exchanges the high score tables
// with the server, in one dialog that changes its box on the way. Init picks the first box,
// OnCommand goes from the name to the working box, and Close from there to the error box.
// m_bWorking, m_bShowingError and m_bCheater tell which box is up and must be set before BuildBox.
// m_wsName is the name being edited, m_sName its UTF-8 form as shown, cursor included. OnUpdate
// drives the exchange, the blinking and the notices.
enum { kBoxName = 34, kBoxCheat = 1, kBoxError = 12, kBoxWorking = 1 };
const DWORD kBlinkMs = 250;
const int64_t kStepGapMs = 333;
const int64_t kFrameMs = 250;
const int kStatusIdle = 0, kStatusBusy = 1, kStatusDone = 2, kStatusFailed = 3;

bool IsSurrogate(unsigned short u)
{
    return u >= 0xD800 && u <= 0xDFFF;
}

void DeleteLastCodePoint(unsigned short* ws)
{
    int n = 0;
    while (ws[n])
        n++;
    if (n == 0)
        return;
    // A pair of surrogates is one character.
    if (n >= 2 && ws[n - 1] >= 0xDC00 && ws[n - 1] <= 0xDFFF && ws[n - 2] >= 0xD800 && ws[n - 2] <= 0xDBFF)
        ws[n - 2] = 0;
    ws[n - 1] = 0;
}

// Upper-cases byte by byte, which suits English text only, hence the language test. The cast to
// unsigned char matters because toupper is undefined for negative values other than EOF.
void LoadUpper(const char* key, char* out, int size)
{
    out[0] = 0;
    QorInfoLoadString(key, out, size, "");
    if (g_bLanguageIsEnglish)
        for (char* p = out; *p; p++)
            *p = (char)toupper((unsigned char)*p);
}

} // namespace

// True means that the dialog was asked for. A cheated game, or a mode and level for which
// Utils_GetScoresForMode finds nothing, gets false and no dialog.
bool Utils_GetScoreNameIfNeeded(int mode, int level)
{
    if (g_bCheater || !Utils_GetScoresForMode(mode, level))
        return false;
    CScoreNameState::Do(true);
    return true;
}

CScoreNameState::CScoreNameState()
{
    m_sName[0] = 0;
    m_wsName[0] = 0;
    m_nLeadByte = 0;
    m_sNotice[0] = 0;
    m_dwNoticeEnd = 0;
    m_bCursorOn = false;
    m_dwCursorTime = 0;
    m_bWorking = m_bGettingData = m_bShowingError = m_bPopAtOnce = m_bStepSucceeded = false;
    // Starting at the last frame with a time of 0 makes the first UpdateWorkingDisplay draw at
    // once and wrap round to frame 1.
    m_nWorkingFrame = 5;
    m_int64WorkingFrameTime = m_int64GetStartTime = 0;
    m_nGetStep = 0;
    memset(m_aryStatus, 0, sizeof(m_aryStatus));
    m_bFlipping = true;
    m_bNoCursor = false;
    m_bCheater = false;
}

void CScoreNameState::Do(bool darken)
{
    if (g_StateMgr.ExistSaveState())
        return;
    m_bDoDarken = darken;
    g_StateMgr.PushState(STATE_SCORENAME, 0, nullptr, 0);
}

bool CScoreNameState::Init(UINT id, int param, void* data, UINT flags)
{
    m_sTitleText[0] = 0;
    m_sBodyText[0] = 0;
    m_sNotice[0] = 0;
    // What the last game and the last download left is dropped before a score is added below, so a
    // rank of 0 later means that none was given. Of the Party tables, 1 (daily) and 2 (all time)
    // are emptied; 0 is left as it is.
    g_pLastGameEntry = nullptr;
    g_nLastGameAllTimeRank = g_nLastGameDailyRank = g_nLastGameLocalRank = 0;
    for (int i = 0; i < 2; i++) {
        g_aryHighScoresDaily[i].RemoveAllEntries();
        g_aryHighScoresAllTime[i].RemoveAllEntries();
    }
    g_aryHighScoreMgrsParty[1].RemoveAllEntries();
    g_aryHighScoreMgrsParty[2].RemoveAllEntries();
    // Both flags are copied as the box opens, so a later change of the globals does not switch a
    // box that is already up.
    m_bNoCursor = g_bDisableScoreNameCursor;
    m_bCheater = g_bCheater;
    m_bRowKept = false;

    // True stands for "no name to ask for": the box goes straight to the online step. That holds
    // for a Party game, whose row is added here under a known name, and for opening from any state
    // other than play. Only a finished non-Party game clears it.
    m_bWorking = true;
    if (g_StateMgr.GetCurStateID() == STATE_PLAY) {
        if (g_nPlayMode == PLAYMODE_PARTY) {
            // The row goes under the name the player sat at the party with.
            const CNetPlayer* seat = g_NetPlayerMgr.GetLocalPlayer();
            Utils_AddScoreName(seat && seat->GetName()[0] ? seat->GetName() : g_User.GetName(), false);
        } else {
            m_bWorking = false;
        }
    }
    if (m_bWorking) {
        if (g_bDisableRecordsServerCommunications) {
            // With nothing to ask and nothing to fetch no box is set up; the plain base Init runs
            // and the pop is left to OnUpdate, as the push is still in progress here.
            CBaseState::Init(id, param, data, flags);
            m_bPopAtOnce = true;
            return true;
        }
        snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_WORKING");
        m_nBoxID = kBoxWorking;
        StartGetHighScoreData();
        Setup(id, param, data, flags);
    } else {
        snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_MESSAGEBOXES");
        if (m_bCheater) {
            m_nBoxID = kBoxCheat;
            m_bTitleTextIsImageName = false;
            m_nTitleFontSize = 20;
            LoadUpper("NO_HIGH_SCORE_CHEATER_TITLE", m_sTitleText, 253);
            LoadUpper("NO_HIGH_SCORE_CHEATER_BODY", m_sBodyText, 1022);
        } else {
            m_nBoxID = kBoxName;
            // Room for one byte more than the limit lets the length test below notice a name that
            // is too long. If the byte at the limit is the second of a two-byte letter (0xC3
            // 0xA9), the loop steps back to 0xC3 and cuts there, dropping the letter whole.
            snprintf(m_sName, MAX_NAME_BYTES + 2, "%s", DefaultName());
            // Cut at a character boundary, and never more than the name may hold.
            size_t n = strlen(m_sName);
            if (n > MAX_NAME_BYTES) {
                n = MAX_NAME_BYTES;
                while (n > 0 && ((unsigned char)m_sName[n] & 0xC0) == 0x80)
                    n--;
                m_sName[n] = 0;
            }
            // The score goes into its table as the box opens, under the name offered, and the
            // tables are written at once: a program killed while the box waits keeps the score.
            // The name the box is answered with replaces the offered one on the same row.
            m_bRowKept = m_sName[0] && Utils_AddScoreName(m_sName, false);
            if (m_bRowKept) {
                g_GameMgr.SaveStores();
                Utils_LogTrace("CScoreNameState - the score is kept under the name offered while the box waits\n");
            }
            // A name that is not valid UTF-8 or has too many units cannot be edited, so the field
            // starts empty instead of with half a name.
            if (!QorConvertUTF8ToUTF16(m_sName, m_wsName, MAX_NAME_UNITS, strictConversion)) {
                m_sName[0] = 0;
                m_wsName[0] = 0;
            }
            // The offered name starts selected: the first character typed replaces it, while Enter
            // takes it as it stands.
            m_bSelected = m_wsName[0] != 0;
            if (!m_bNoCursor) {
                SetCursor(true);
                m_dwCursorTime = g_dwGameTime;
            }
        }
        if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
            g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", m_nBoxID, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
        Setup(id, param, data, flags);
    }
    m_nAcceptID = MB_OK;
    m_nCancelID = MB_CANCEL;
    return true;
}

const char* CScoreNameState::DefaultName()
{
    const char* name = g_pScoresGameMgr ? g_pScoresGameMgr->GetHighScoreDefaultName() : g_User.GetScoreName();
    return name ? name : "";
}

// Does the work of the name box without one: it uses a local buffer and no member of the dialog,
// and returns true only if a row was added.
bool CScoreNameState::KeepUnaskedScoreAtShutDown()
{
    // The box is asked for only after a non-party game with points that no cheat marked and no
    // phrase pack played (CPlayState::SetSub_OverFinal); the name is cut as the box cuts it.
    if (g_nPlayMode == PLAYMODE_PARTY || g_nScore <= 0 || g_bPhrasePack || g_bRemoveAllHighScores || g_bCheater
        || g_CheatMgr.IsCheater())
        return false;
    char name[MAX_NAME_BYTES + 2];
    snprintf(name, sizeof(name), "%s", DefaultName());
    size_t n = strlen(name);
    if (n > MAX_NAME_BYTES) {
        n = MAX_NAME_BYTES;
        while (n > 0 && ((unsigned char)name[n] & 0xC0) == 0x80)
            n--;
        name[n] = 0;
    }
    if (!Utils_AddScoreName(name, false))
        return false;
    Utils_LogTrace("CScoreNameState - the score was kept under the name offered as the program ended\n");
    return true;
}

bool CScoreNameState::KeepScoreAtShutDown()
{
    // Only an unanswered name box has a name to keep. The other boxes either have no name field or
    // come after the name was dealt with.
    if (m_bCheater || m_bWorking || m_bShowingError || m_nBoxID != kBoxName)
        return false;
    // While the cursor shows, m_sName ends in '_'. Taking the cursor off first keeps that mark out
    // of the stored name.
    SetCursor(false);
    // Once only: the box counts as answered.
    m_bWorking = true;
    if (!KeepName())
        return false;
    // The same choice of store as in DefaultName, so that the next box offers this name.
    if (g_pScoresGameMgr)
        g_pScoresGameMgr->SetHighScoreDefaultName(m_sName);
    else
        g_User.SetScoreName(m_sName);
    Utils_LogTrace("CScoreNameState - the score was kept under the name shown as the program ended\n");
    return true;
}

// The row added when the box opened is renamed; adding again would list the same game twice. Only
// when no row was kept then is one added now. False means that nothing was stored.
bool CScoreNameState::KeepName()
{
    return m_bRowKept ? Utils_RenameScore(m_sName) != 0 : Utils_AddScoreName(m_sName, false) != 0;
}

void CScoreNameState::Term()
{
    // The exchange is stopped before the dialog's own clean-up, so no table goes on with a
    // transfer that OnUpdate no longer follows.
    CancelGetHighScoreData();
    Finish();
}

bool CScoreNameState::BuildBox(bool fromWorkPage)
{
    Placeholder_Image("GAME_MESSAGEBOXES", kBoxName, 520, 300);
    Placeholder_Image("GAME_MESSAGEBOXES", kBoxCheat, 520, 340);
    Placeholder_Image("GAME_MESSAGEBOXES", kBoxError, 520, 380);
    Placeholder_Image("GAME_WORKING", 1, 440, 260);
    Placeholder_Frames("GAME_WORKING_ANIMATION", 1, 5, 72, 72);
    Placeholder_Frames("GAME_BUTTONS_OK", 1, 4, 108, 40);
    Placeholder_Frames("GAME_BUTTONS_CANCEL", 1, 4, 108, 40);
    Placeholder_Frames("GAME_CHECKBOXES", 1, 4, 26, 26);
    if (!BuildBoxSetup(fromWorkPage))
        return false;
    // The name goes onto the back page after the box has been set up there and before
    // BuildBoxFinish. On the cheat box, DrawName writes the title and body instead of a name.
    if (!m_bWorking && !m_bShowingError)
        DrawName(false);
    return BuildBoxFinish(fromWorkPage);
}

// Drops the controls of the box shown before and puts in one centred button, 38 + raise above the
// box's bottom edge (48 for a raise of 10). It sends Cancel during the online step and OK
// otherwise, so m_bWorking has to be right before the call.
void CScoreNameState::AddGuiControls2(const char* buttonSet, int raise)
{
    m_QorGui.Term();
    m_QorGui.Init(g_hWnd, nullptr);
    int command = m_bWorking ? MB_CANCEL : MB_OK;
    CMessageBoxButtonCtrl* button = new CMessageBoxButtonCtrl;
    int x = m_nBoxLeft + m_nBoxWidth / 2, y = m_nBoxTop + m_nBoxHeight - 38 - raise;
    if (!button->Init(command, x, y, command, &g_Kez, buttonSet, 0, 128) || !m_QorGui.AddControl(button, true))
        delete button;
}

bool CScoreNameState::AddGuiControls()
{
    if (m_bWorking) {
        AddGuiControls2("GAME_BUTTONS_CANCEL", 10);
    } else if (m_bShowingError) {
        AddGuiControls2("GAME_BUTTONS_OK", 48);
        CMessageBoxRadioCtrl* box = new CMessageBoxRadioCtrl;
        // Beside the box picture's "No online high scores from now on" (its line at 101, 232),
        // whose click the box takes too.
        if (!box->Init(CMD_RECORDS_ONLINE_ON, m_nBoxLeft + 81, m_nBoxTop + 232, CMD_RECORDS_ONLINE_OFF,
                CMD_RECORDS_ONLINE_ON, &g_Kez, "GAME_CHECKBOXES", 0, 128)
            || !m_QorGui.AddControl(box, true))
            delete box;
        else
            box->ExtendRectToRight(200);
    } else {
        AddGuiControls2("GAME_BUTTONS_OK", 10);
    }
    m_bControlsAdded = true;
    return true;
}

void CScoreNameState::DrawName(bool)
{
    CPageMgr* pages = g_Kez.GetPageMgr();
    CDirectSurf* target = pages && pages->GetBackPage() ? pages->GetBackPage()->GetSurface() : nullptr;
    if (!target)
        return;
    int left = m_nBoxLeft, top = m_nBoxTop, right = m_nBoxLeft + m_nBoxWidth, bottom = m_nBoxTop + m_nBoxHeight;
    if (m_bCheater) {
        QorDrawText(target, m_sTitleText, tagRECT { left + 50, top + 28, right - 50, top + 58 }, "TAHOMA", 0,
            (m_nTitleFontSize + 4) * 64, 0xA7F2FD, 255, 1, 1, 0, 128, 0, 0, 0);
        QorDrawText(target, m_sBodyText, tagRECT { left + 30, top + 50, right - 30, bottom - 40 }, "TAHOMA", 0,
            m_nBodyFontSize * 64, 0xFFFFFF, 255, 1, 1, 0, 63, 0, 0, 0);
        return;
    }
    tagRECT field = { left + 36, top + 167, left + 414, top + 199 };
    // The field is painted over first because DrawName runs again on every blink; the old cursor
    // and letters would otherwise stay underneath.
    target->FillRect(&field, 0xFF080808);
    if (m_bSelected && !m_sNotice[0] && m_wsName[0]) {
        // The selection's band behind the name, as wide as the name is drawn.
        char utf8[NAME_UNITS * 3];
        QorConvertUTF16ToUTF8(m_wsName, utf8, sizeof(utf8), lenientConversion);
        // A binary search for the smallest width at which the text does not overrun; the draws
        // have no surface and serve as measurements. For text needing 100, the first try of (1 +
        // 371) / 2 = 186 fits and becomes hi, and the search closes in on 100, giving a band from
        // left + 39 to left + 143. Text wider than the field ends at 371.
        int lo = 1, hi = 412 - 41;
        while (lo < hi) {
            int mid = (lo + hi) / 2, l = 0, t = 0, r = mid, b = 1000;
            g_QorText.Draw((CDirectSurf*)nullptr, utf8, l, t, r, b, "comic", 0, 24 * 64, 0, 255, 0, 0, 0, 0, 0,
                QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP, 0);
            if (g_QorText.DidLastDrawExceedMaxX())
                lo = mid + 1;
            else
                hi = mid;
        }
        tagRECT band = { left + 39, top + 170, left + 43 + lo, top + 197 };
        target->FillRect(&band, 0xFF3060B0);
    }
    if (m_sNotice[0]) {
        // The notice stands where the name was, in a smaller size so that it fits the field whole.
        QorDrawText(target, m_sNotice, tagRECT { left + 41, top + 168, left + 412, top + 200 }, "comic", 0,
            18 * 64, 0x80E0FF, 255, 0, 0, 0, 0, 0, QORTEXT_LEFT | QORTEXT_NO_WRAP | QORTEXT_CLIP, 0);
        return;
    }
    // The text gets 412 - 41 - 16 = 355 of the field's 371. m_sName includes the cursor mark, so
    // that is measured with the name.
    const char* shown = CBasicEditCtrl::TailThatFits(m_sName, "comic", 24 * 64, 412 - 41 - 16);
    QorDrawText(target, shown, tagRECT { left + 41, top + 168, left + 412, top + 200 }, "comic", 0, 24 * 64,
        0xFFFFFF, 255, 0, 0, 0, 0, 0, QORTEXT_LEFT | QORTEXT_NO_WRAP | QORTEXT_CLIP, 0);
}

int CScoreNameState::NameUnits() const
{
    int n = 0;
    while (m_wsName[n])
        n++;
    return n;
}

// The name as shown: its text, then the cursor while it shows; both cut to the field.
static void SetShownName(char* field, size_t size, const char* utf8, bool cursor)
{
    // Copying into one byte less than the field holds leaves room for the '_' as well as the
    // closing zero, so a name that fills the field can still show its cursor.
    size_t n = Qor_CopyText(field, size - 1, utf8);
    if (cursor)
        field[n++] = '_';
    field[n] = 0;
}

void CScoreNameState::RebuildName()
{
    // One UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair 4 bytes for its two
    // units, so 3 bytes a unit is enough.
    char utf8[NAME_UNITS * 3];
    // Lenient, because the name may end in half a surrogate pair still waiting for the other half,
    // which a strict conversion would refuse.
    QorConvertUTF16ToUTF8(m_wsName, utf8, sizeof(utf8), lenientConversion);
    SetShownName(m_sName, sizeof(m_sName), utf8, m_bCursorOn);
}

void CScoreNameState::SetCursor(bool on)
{
    m_bCursorOn = on;
    RebuildName();
}

void CScoreNameState::ShowNotice(bool full)
{
    CBasicEditCtrl::LoadNoticeText(full, m_sNotice, sizeof m_sNotice);
    // A deadline in game time, which OnUpdate compares with the clock. The name itself is not
    // touched and comes back when the notice is cleared.
    m_dwNoticeEnd = g_dwGameTime
        + (DWORD)(full ? CBasicEditCtrl::FULL_NOTICE_MS : CBasicEditCtrl::CANNOT_USE_NOTICE_MS);
    DrawName(true);
}

bool CScoreNameState::HandleUTF16Char(UINT ch)
{
    if (m_bPopAtOnce || m_bWorking || m_bShowingError || m_bCheater)
        return false;
    // Characters below 32 other than Backspace leave the selection standing. A printable one
    // empties the name here and then goes on below as the first character of the new name.
    if (m_bSelected && (ch == 8 || ch > 31)) {
        // What is typed over the selected name replaces it; Backspace takes it all.
        m_bSelected = false;
        m_wsName[0] = 0;
        RebuildName();
        if (ch == 8) {
            m_sNotice[0] = 0;
            DrawName(true);
            Sounds_Tick();
            return true;
        }
    }
    // The new unit is converted together with the name before it, so the last code point tells
    // what was typed, whether the unit stands alone or completes a pair: a waiting 0xD83D followed
    // by 0xDE00 gives 0x1F600.
    int n = NameUnits();
    unsigned short t[NAME_UNITS + 2];
    memcpy(t, m_wsName, sizeof(unsigned short) * (size_t)n);
    t[n] = (unsigned short)ch;
    t[n + 1] = 0;
    unsigned long points[NAME_UNITS + 2];
    bool changed = false;
    if (!QorConvertUTF16ToUTF32(t, points, NAME_UNITS + 2, strictConversion)) {
        // Half of a pair waits for its other half.
        if (IsSurrogate((unsigned short)ch) && n <= MAX_NAME_UNITS - 1) {
            m_wsName[n] = (unsigned short)ch;
            m_wsName[n + 1] = 0;
        }
        return true;
    }
    int last = 0;
    while (points[last])
        last++;
    unsigned long cp = last ? points[last - 1] : 0;
    bool appended = false;
    if (cp == 8) {
        // Backspace on an empty name removes nothing but still counts as a change, so it clears a
        // notice and ticks.
        DeleteLastCodePoint(m_wsName);
        changed = true;
    } else if (cp > 31 && n <= MAX_NAME_UNITS - 1) {
        m_wsName[n] = (unsigned short)ch;
        m_wsName[n + 1] = 0;
        changed = appended = true;
    } else if (cp > 31) {
        ShowNotice(true);
    }
    if (changed) {
        char utf8[NAME_UNITS * 3];
        // The name has two limits, one in units and one in UTF-8 bytes. Each Latin-1 letter above
        // 126 takes two bytes, so a name can pass the first and fail here. m_sName has not been
        // rebuilt yet, so undoing m_wsName is enough.
        bool ok = QorConvertUTF16ToUTF8(m_wsName, utf8, sizeof(utf8), strictConversion);
        if (ok && strlen(utf8) > MAX_NAME_BYTES) {
            // Too long once written as UTF-8: the unit (with its pair's first half) goes again.
            if (appended)
                DeleteLastCodePoint(m_wsName);
            changed = false;
            ShowNotice(true);
        } else if (ok) {
            SetShownName(m_sName, sizeof(m_sName), utf8, m_bCursorOn);
        }
    }
    if (changed) {
        m_sNotice[0] = 0;
        DrawName(true);
        Sounds_Tick();
    }
    return true;
}

bool CScoreNameState::OnUniChar(UINT ch, LONG)
{
    // The tables' fonts and the score service hold the Latin-1 letters; anything else is refused.
    if (ch > 126 && !CBasicEditCtrl::IsUsableChar(ch)) {
        if (!m_bPopAtOnce && !m_bWorking && !m_bShowingError && !m_bCheater)
            ShowNotice(false);
        Sounds_BadClick();
        return true;
    }
    // Typed text: each code point as its UTF-16 units.
    if (ch >= 0x10000 && ch <= 0x10FFFF) {
        // For 0x1F600, taking off 0x10000 leaves 0xF600: its upper bits 0x3D give 0xD83D and its
        // lower ten bits 0x200 give 0xDE00. The upper half has to go first, as the name keeps it
        // until the lower one completes it.
        HandleUTF16Char(0xD800 + ((ch - 0x10000) >> 10));
        return HandleUTF16Char(0xDC00 + ((ch - 0x10000) & 0x3FF));
    }
    return ch < 0x10000 ? HandleUTF16Char(ch) : true;
}

bool CScoreNameState::OnImeChar(UINT ch, LONG)
{
    return HandleUTF16Char(ch);
}

bool CScoreNameState::OnChar(int ch, LONG)
{
    // Characters arrive as text; from the keys only Backspace edits the name.
    if (ch == 8)
        HandleUTF16Char(8);
    return true;
}

bool CScoreNameState::OnKeyDown(int ch, LONG key)
{
    // Ctrl+A (the key A giving character 1) selects the whole name.
    if (ch == 1 && key == host::kMacKeyA) {
        if (!m_bPopAtOnce && !m_bWorking && !m_bShowingError && !m_bCheater && m_wsName[0]) {
            m_bSelected = true;
            DrawName(true);
        }
        return true;
    }
    // Delete takes a selected name away, as Backspace does; Home and End leave the cursor after the
    // name, where it always stands, and end the selection.
    if (ch == 127) {
        if (m_bSelected)
            HandleUTF16Char(8);
        return true;
    }
    // Character 1 also comes from Ctrl+A, told apart by its key code, so that test has to stay
    // ahead of this one.
    if (ch == 1 || ch == 4) {
        if (m_bSelected) {
            m_bSelected = false;
            DrawName(true);
        }
        return true;
    }
    if (ch == 13) {
        if (!m_bWorking)
            PostMessage(g_hWnd, WM_COMMAND, MB_OK, m_nID);
    } else if (ch == 27) {
        // Esc does not throw the score away: on the name box it answers OK just as Enter does.
        // During the online step it cancels, while Enter does nothing there.
        PostMessage(g_hWnd, WM_COMMAND, m_bWorking ? MB_CANCEL : MB_OK, m_nID);
    }
    return true;
}

bool CScoreNameState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (id == CMD_RECORDS_ONLINE_OFF || id == CMD_RECORDS_ONLINE_ON) {
        // The check box reads "No online high scores from now on", so its ON command is the one
        // that turns communications off. Where online scores are disabled by force, the click
        // changes nothing.
        if (!g_bForceDisableInternetHighScores)
            g_bDisableRecordsServerCommunications = id == CMD_RECORDS_ONLINE_ON;
        return true;
    }
    if (id == MB_CANCEL) {
        Close(MB_CANCEL);
        return true;
    }
    if (id != MB_OK)
        return false;
    if (m_bShowingError) {
        Close(MB_OK);
        return true;
    }
    if (!m_bCheater && !m_bWorking) {
        SetCursor(false);
        // KeepName stores m_sName as it stands, so it has to follow SetCursor(false). The tables
        // are written only if it changed a row.
        if (KeepName())
            g_GameMgr.SaveStores();
        if (g_pScoresGameMgr)
            g_pScoresGameMgr->SetHighScoreDefaultName(m_sName);
        else
            g_User.SetScoreName(m_sName);
    }
    if (!g_bDisableRecordsServerCommunications && !m_bWorking) {
        // The same dialog turns into the working box instead of pushing another. The flag comes
        // first because AddGuiControls picks the Cancel button by it, and m_bControlsAdded is
        // cleared so that the OK button of the old box is replaced.
        m_bWorking = true;
        StartGetHighScoreData();
        snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_WORKING");
        m_nBoxID = kBoxWorking;
        SetupTransitionFade();
        m_bControlsAdded = false;
        BuildBox(false);
        return true;
    }
    Close(MB_OK);
    return true;
}

void CScoreNameState::Close(int command)
{
    // Leaving during the exchange does not close the dialog: the exchange stops and the error box
    // takes over. DisplayComError clears m_bWorking, so the next Close pops the state and posts
    // the result.
    if (m_bWorking) {
        CancelGetHighScoreData();
        DisplayComError();
        return;
    }
    m_nButtonPressed = command;
    OnUpdate();
    g_StateMgr.PopState();
    PostMessage(g_hWnd, WM_COMMAND, CMD_SCORENAME_RESULT, command);
}

bool CScoreNameState::StartGetHighScoreData()
{
    if (g_bDisableRecordsServerCommunications)
        return false;
    // Only arms the exchange. The first table is started by the next UpdateGetHighScoreData, which
    // OnUpdate calls, so the caller has time to set up the box.
    m_bGettingData = true;
    m_bStepSucceeded = false;
    m_int64GetStartTime = Qor_GetSystemTime_MS();
    m_nGetStep = 0;
    memset(m_aryStatus, 0, sizeof(m_aryStatus));
    return true;
}

void CScoreNameState::UpdateGetHighScoreData()
{
    if (g_bDisableRecordsServerCommunications || !m_bGettingData)
        return;
    // Tables below m_nGetStep have been started; their states are read anew before deciding
    // whether another may start.
    for (int i = 0; i < m_nGetStep && i < NUM_TABLES; i++)
        m_aryStatus[i] = g_aryHighScoresAllTypes[i]->CommUpdate();
    if (m_nGetStep < NUM_TABLES) {
        int64_t now = Qor_GetSystemTime_MS();
        // At most one table starts per call. Table n starts n * 333 ms after the beginning, so
        // table 2 at 666 ms, or sooner once the one before it is done or idle. If that one failed,
        // the next waits for its time.
        int previous = m_nGetStep > 0 ? m_aryStatus[m_nGetStep - 1] : kStatusDone;
        if (now >= m_int64GetStartTime + kStepGapMs * m_nGetStep || previous == kStatusDone
            || previous == kStatusIdle) {
            CHighScoreMgrBase* table = g_aryHighScoresAllTypes[m_nGetStep];
            // Tables 0 to 2 send their entries to the server; the later ones fetch theirs from it.
            bool started = m_nGetStep <= 2 ? table->BeginPutEntriesToServer() : table->BeginGetEntriesFromServer();
            m_aryStatus[m_nGetStep] = started ? kStatusBusy : kStatusFailed;
            m_nGetStep++;
        }
    }
    // The exchange lasts while a table has yet to start or is busy. A failed upload (tables 0 to
    // 2) is passed over, but one failed download (table 3 and up) ends it at once, which is why
    // the tables still running are cancelled below.
    bool failed = false, busy = m_nGetStep < NUM_TABLES;
    for (int i = 0; i < NUM_TABLES; i++) {
        failed = failed || (i >= 3 && m_aryStatus[i] == kStatusFailed);
        busy = busy || m_aryStatus[i] == kStatusBusy;
    }
    if (!failed && busy)
        return;
    m_bGettingData = false;
    m_bWorking = false;
    if (failed) {
        for (CHighScoreMgrBase* table : g_aryHighScoresAllTypes)
            table->CommCancel();
        DisplayComError();
        return;
    }
    // The game just played stands at the rank the server gave it, even where the downloaded list
    // does not hold it yet.
    auto merge = [](auto* table, auto* entry, int rank) {
        // Ranks count from 1 and indexes from 0. Rank 0 means the server gave none, and beyond 20
        // the game is not put in. An entry already standing at its rank is not added twice, and a
        // full table gives up its lowest row to make room.
        if (!entry || rank < 1 || rank > 20)
            return;
        auto* there = rank <= table->GetNumEntries() ? table->GetEntryAtIndex(rank - 1) : nullptr;
        if (there && there->IsSame(entry))
            return;
        if (table->IsFull())
            table->RemoveLowestEntry();
        table->AddEntry(entry);
    };
    // A Party board holds the server's record of each player, never the figures a game posted: the
    // row of the player's name at the rank the server gave (or tied with it) is the player's own, and
    // the game's count (a daily one knows only this session) takes its figures instead of standing
    // beside it as a second row.
    auto mergeParty = [&merge](CHighScorePartyMgr* table, CHighScorePartyEntry* entry, int rank) {
        // The search starts at the given rank and goes on while scores are equal. With rank 3 and
        // rows 3 and 4 tied, indexes 2 and 3 are compared by name and the first different score
        // ends it. A rank outside the list gives no row to start from, and merge decides.
        CHighScorePartyEntry* at = rank >= 1 && rank <= table->GetNumEntries() ? table->GetEntryAtIndex(rank - 1) : nullptr;
        for (int i = rank - 1; at && i < table->GetNumEntries(); i++) {
            CHighScorePartyEntry* there = table->GetEntryAtIndex(i);
            if (!there || there->GetScore() != at->GetScore())
                break;
            if (!strcmp(there->GetName(), entry->GetName())) {
                entry->Init(there);
                return;
            }
        }
        merge(table, entry, rank);
    };
    if (g_bJustFinishedPartyGame) {
        mergeParty(&g_aryHighScoreMgrsParty[1], &g_newPartyEntryDaily, g_nLastGameDailyRank);
        mergeParty(&g_aryHighScoreMgrsParty[2], &g_newPartyEntryAllTime, g_nLastGameAllTimeRank);
    } else if (g_pLastGameEntry && g_pLastGameEntry->GetType() != 2) {
        // The cast below is unchecked, so the type test above has to come before it.
        int index = Utils_GetScoresIndexForMode(g_nPlayMode, g_nLevel);
        CHighScoreEntry* entry = static_cast<CHighScoreEntry*>(g_pLastGameEntry);
        merge(&g_aryHighScoresDaily[index], entry, g_nLastGameDailyRank);
        merge(&g_aryHighScoresAllTime[index], entry, g_nLastGameAllTimeRank);
    }
    // OnUpdate pops the dialog on this flag, so it is set after the merging, when the tables are
    // ready to be shown.
    m_bStepSucceeded = true;
}

void CScoreNameState::CancelGetHighScoreData()
{
    if (!m_bGettingData)
        return;
    for (CHighScoreMgrBase* table : g_aryHighScoresAllTypes)
        table->CommCancel();
    m_bGettingData = false;
}

void CScoreNameState::UpdateWorkingDisplay()
{
    int64_t now = Qor_GetSystemTime_MS();
    // Frames change every 250 ms at the earliest, so the round 1 to 5 takes about 1.25 seconds
    // however often OnUpdate runs.
    if (now - m_int64WorkingFrameTime < kFrameMs)
        return;
    m_int64WorkingFrameTime = now;
    m_nWorkingFrame = m_nWorkingFrame >= 5 ? 1 : m_nWorkingFrame + 1;
    CImageSet* set = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImageSet("GAME_WORKING_ANIMATION") : nullptr;
    if (set)
        m_MBDraw.DrawByCenter(511, 399, set, m_nWorkingFrame);
}

void CScoreNameState::DisplayComError()
{
    // Both flags change before BuildBox, since the controls and the name field depend on them.
    // Clearing m_bControlsAdded lets the OK button and the check box replace Cancel.
    m_bWorking = false;
    m_bShowingError = true;
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_MESSAGEBOXES");
    m_nBoxID = kBoxError;
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", kBoxError, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    m_bControlsAdded = false;
    SetupTransitionFade();
    BuildBox(false);
}

bool CScoreNameState::OnUpdate()
{
    if (m_bPopAtOnce) {
        g_StateMgr.PopState();
        return true;
    }
    m_QorGui.Update();
    m_QorGui.Draw(false);
    if (m_bWorking || m_bGettingData) {
        UpdateGetHighScoreData();
        if (m_bWorking && !m_bShowingError)
            UpdateWorkingDisplay();
        // Success closes the dialog without a click. After a failure m_bStepSucceeded is still
        // false, so the error box stays up until it is answered.
        if (!m_bWorking && m_bStepSucceeded) {
            g_StateMgr.PopState();
            return true;
        }
    } else if (m_sNotice[0] && !m_bShowingError && (int)(g_dwGameTime - m_dwNoticeEnd) >= 0) {
        // The deadline test uses the signed difference so that it survives the clock's wrap: with
        // the end at 5 and the time at 0xFFFFFFFA the difference is -11, and the notice stays.
        m_sNotice[0] = 0;
        DrawName(true);
    } else if (!m_bShowingError && !m_bCheater && !m_bNoCursor && g_dwGameTime > m_dwCursorTime + kBlinkMs) {
        SetCursor(!m_bCursorOn);
        DrawName(true);
        m_dwCursorTime = g_dwGameTime;
    }
    ShowChanges();
    return true;
}

bool CScoreNameState::OnRePaint(bool)
{
    if (m_bPopAtOnce || !g_Kez.IsValid())
        return false;
    // Painted from back to front: the screen under the dialog, the moving objects, then the box.
    // Another order would cover the box.
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    g_Kez.DrawDynamicObjects();
    BuildBox(true);
    return true;
}
