// The typed codes; see CheatMgr.h.
#include "game/shell/CheatMgr.h"

#include <cstdio>
#include <cstring>

#include "game/kit/CommandIds.h"
#include "platform/win/Clock.h"

// Compares the latest key presses with a table of code words and posts the command of the one they
// spell. Init clears everything and fills the table. OnKeyDown then gathers keys in m_sTyped,
// which a pause or a key outside the accepted range empties, and looks the whole buffer up with
// GetCheat. An entry without FLAG_NOT_CHEAT also sets m_bCheater, which Save and Load carry as
// four bytes and Term clears.
CCheatMgr g_CheatMgr;

namespace {

struct DefaultCode {
    const char* name;
    int command;
    bool notCheat;
};

// Upper-case letters and digits only, as the keyboard delivers them with the key press.
const DefaultCode kDefaults[] = {
    { "KAVDRUM", CMD_CODE_TITLE, true },
    { "BREXNUL", CMD_CODE_TITLE, true },
    { "TOMWAZ", CMD_CODE_FPS, true },
    { "GULNEY", CMD_CODE_NOTHING, true },
    { "DRAVMUKOSEN", CMD_CODE_BLIT_AUTO, true },
    { "DRAVMUK0", CMD_CODE_BLIT_0, true },
    { "DRAVMUK1", CMD_CODE_BLIT_1, true },
    { "DRAVMUK3", CMD_CODE_BLIT_3, true },
    { "DRAVMUK4", CMD_CODE_BLIT_4, true },
    { "FENDRAXOLT", CMD_DEV_MODE, false },
    { "MOKTAVRIS", CMD_RELEASE_DEBUG, false },
    { "SUNBERKOV", CMD_CODE_TOKENS, false },
    { "GRAWELTUM", CMD_CODE_FINISH_LEVEL, false },
    { "CORBUSKAY", CMD_CODE_END, false },
    { "NALDIMUS", CMD_MORE_POWERUPS, false },
    { "TURGENLOMVAKS", CMD_CODE_ANY_WORD, false },
    { "FAXTOMELUN", CMD_CODE_BEST_WORD, false },
};

} // namespace

bool CCheatMgr::Init(HWND window)
{
    // Term sets the count back to 0, so a second Init does not add the defaults again behind the
    // first ones.
    Term();
    m_hWnd = window;
    SetDefaultCheats();
    return true;
}

void CCheatMgr::Term()
{
    m_hWnd = nullptr;
    memset(m_aryCheats, 0, sizeof(m_aryCheats));
    EmptyBuffer();
    m_dwLastKeyTime = 0;
    m_bCheater = 0;
    m_nNumCheats = 0;
}

void CCheatMgr::EmptyBuffer()
{
    m_nNumTyped = 0;
    m_sTyped[0] = 0;
}

void CCheatMgr::SetDefaultCheats()
{
    for (const DefaultCode& c : kDefaults)
        SetCheat(c.name, c.command, c.notCheat ? FLAG_NOT_CHEAT : 0);
}

void CCheatMgr::SetCheat(const char* name, int command, unsigned long flags)
{
    // A code that finds the table full is dropped without a word; the defaults take 17 of the 32
    // places.
    if (!name || m_nNumCheats >= MAX_CHEATS)
        return;
    CheatEntry_struct& e = m_aryCheats[m_nNumCheats++];
    snprintf(e.m_sName, sizeof(e.m_sName), "%s", name);
    e.m_nCommand = command;
    e.m_dwFlags = flags;
}

const CheatEntry_struct* CCheatMgr::GetCheat(const char* typed) const
{
    if (!typed)
        return nullptr;
    for (int i = 0; i < m_nNumCheats; i++)
        if (!strcmp(m_aryCheats[i].m_sName, typed))
            return &m_aryCheats[i];
    return nullptr;
}

void CCheatMgr::OnKeyDown(int key)
{
    if (key < 48 || key > 90) {
        EmptyBuffer();
        return;
    }
    DWORD now = GetTickCount();
    // Emptying beyond 200 keys keeps the index and the terminator well inside the 256 bytes.
    if (m_dwLastKeyTime + MAX_GAP_MS < now || m_nNumTyped > 200)
        EmptyBuffer();
    m_dwLastKeyTime = now;
    m_sTyped[m_nNumTyped++] = (char)key;
    m_sTyped[m_nNumTyped] = 0;
    if (m_nNumTyped < MIN_MATCH)
        return;
    // The whole buffer has to equal a code, so a stray key in front spoils it: XTOMWAZ matches
    // nothing, and TOMWAZ works again once a pause or a key out of range has emptied the buffer.
    const CheatEntry_struct* cheat = GetCheat(m_sTyped);
    if (!cheat || cheat->m_nCommand <= 0)
        return;
    PostMessage(m_hWnd, WM_COMMAND, (WPARAM)cheat->m_nCommand, 0);
    if (!(cheat->m_dwFlags & FLAG_NOT_CHEAT))
        m_bCheater = 1;
    EmptyBuffer();
}

unsigned char* CCheatMgr::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    int value = m_bCheater ? 1 : 0;
    memcpy(out, &value, 4);
    return out + 4;
}

unsigned char* CCheatMgr::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    int value;
    memcpy(&value, in, 4);
    m_bCheater = value != 0;
    return in + 4;
}
