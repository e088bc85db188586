// The letter chain: links, connectors, mouse handling, scoring, the current-word panel and its
// saved-game block; see the header.
#include "game/puzzle/LetterChain.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/TokenMgr.h"
#include "core/puzzle/ScoreRules.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterLogics.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/SaveBytes.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/puzzle/ScoreDisplays.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsDraw.h"
#include "game/kit/ShellGlobals.h"
#include "std/QorRandom.h"
#include "core/word/QorWordMgr.h"
#include "lib/font/QorText.h"

const PartyWordHooks_struct* g_pPartyWordHooks = nullptr;

bool Play_HasPartyLocalPlayer()
{
    return g_pPartyWordHooks && g_pPartyWordHooks->HasLocalPlayer && g_pPartyWordHooks->HasLocalPlayer();
}

CLetterChain g_LetterChain;
bool g_bAnyWord = false;

char CLetterChain::s_sBestGameWord[CLetterChain::WORD_SIZE];
int CLetterChain::s_nBestGameWordPoints;
void (*CLetterChain::s_pfnDrawPanel)(const LetterChainPanel_struct& panel) = nullptr;

namespace {

bool IsSamePosition(const CLetterLink& link, CGridLetter& cell)
{
    return link.GetCol() == cell.GetCol() && link.GetRow() == cell.GetRow();
}

// The pop-up tips a word can ask for.
enum { TIP_LETTER_REVEALED = 4, TIP_LETTER_NOT_IN_PHRASE = 5 };

CSprite* AddChainSprite(DWORD id, int x, int y, int z, const char* logic, const char* setName)
{
    if (!Shell_IsKezValid())
        return nullptr;
    CSprite* sprite = g_Kez.GetDynamicMgr()->AddSprite(id, x, y, z, logic, 0);
    if (sprite)
        sprite->SetImage(setName);
    return sprite;
}

void UpperCase(char* text)
{
    for (; *text; text++)
        *text = (char)toupper((unsigned char)*text);
}

} // namespace

bool CLetterLink::Init(int col, int row, int letter)
{
    m_nCol = col;
    m_nRow = row;
    m_nLetter = letter;
    return true;
}

unsigned char* CLetterLink::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    out = PutInt32(out, m_nLetter);
    out = PutInt32(out, m_nCol);
    return PutInt32(out, m_nRow);
}

unsigned char* CLetterLink::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    m_nLetter = GetInt32(in);
    m_nCol = GetInt32(in + 4);
    m_nRow = GetInt32(in + 8);
    return in + 12;
}

CLetterChain::CLetterChain()
{
    // The state Clear leaves, set directly: the global chain is built before the engine object.
    m_nNumLinks = 0;
    m_bDirty = true;
    m_sBestWord[0] = 0;
    m_nBestWordPoints = 0;
    m_pLastTouched = nullptr;
    m_bDragging = false;
}

CLetterChain::~CLetterChain()
{
    // The global objects outlive the engine object (or are built before it), so their own
    // construction and destruction leave the engine alone; the play screen calls Term while it runs.
}

bool CLetterChain::Init()
{
    Term();
    int x = 320, y = 449;
    const char* setName = "GAME_LAYOUTS_COMMON_SUBMITGLOW";
    if (g_nPlayMode == PLAYMODE_PARTY) {
        x = 401;
        y = 271;
        setName = "GAME_LAYOUTS_PARTY_SUBMITGLOW";
    } else if (g_nPlayMode == PLAYMODE_STRATEGY) {
        x = 319;
        y = 439;
        setName = "GAME_LAYOUTS_STRATEGY_SUBMITGLOW";
    }
    AddChainSprite(SPRITEID_SUBMITGLOW, x, y, 90, "AniCycle", setName);
    HideButtonSprite();
    return true;
}

void CLetterChain::Term()
{
    RemoveAllConnectors();
    Clear();
}

void CLetterChain::Clear()
{
    RemoveLinks();
    ResetWordStats();
    m_pLastTouched = nullptr;
    m_bDragging = false;
}

void CLetterChain::RemoveLinks()
{
    for (int i = 0; i < MAX_LINKS; i++)
        m_aLinks[i].Clear();
    m_nNumLinks = 0;
    RemoveAllConnectors();
    m_bDirty = true;
    m_bDragging = false;
}

void CLetterChain::Reset()
{
    RemoveLinks();
    HideButtonSprite();
    // A tile flipping in its new letter finishes the flip first.
    g_GridMgr.SetAllSpriteLogicStatesUnlessState(GRIDTILE_UNSELECT, GRIDTILE_FLIP_IN);
    m_bDirty = true;
}

void CLetterChain::ResetWordStats()
{
    m_sBestWord[0] = 0;
    m_nBestWordPoints = 0;
}

void CLetterChain::ResetGameWordStats()
{
    s_sBestGameWord[0] = 0;
    s_nBestGameWordPoints = 0;
}

bool CLetterChain::GetLastLinkCow(int& col, int& row) const
{
    if (m_nNumLinks == 0)
        return false;
    col = m_aLinks[m_nNumLinks - 1].GetCol();
    row = m_aLinks[m_nNumLinks - 1].GetRow();
    return true;
}

CGridLetter* CLetterChain::GetGridLetterFromLinkIndex(int i)
{
    if (i < 0 || i >= m_nNumLinks)
        return nullptr;
    return g_GridMgr.GetGridLetterAtCow(m_aLinks[i].GetCol(), m_aLinks[i].GetRow());
}

bool CLetterChain::GetWord(char* out) const
{
    if (!out)
        return false;
    for (int i = 0; i < m_nNumLinks; i++) {
        char ch = (char)LU_LetterToLowerChar(m_aLinks[i].GetLetter());
        *out++ = ch;
        if (ch == 'q')
            *out++ = 'u';
    }
    *out = 0;
    return true;
}

bool CLetterChain::IsNeighbors(const CLetterLink& a, const CLetterLink& b, bool diagonals)
{
    int dc = abs(a.GetCol() - b.GetCol());
    int dr = abs(a.GetRow() - b.GetRow());
    return (dc == 1 && dr == 0) || (dc == 0 && dr == 1) || (diagonals && dc == 1 && dr == 1);
}

int CLetterChain::GetDirection(int fromCol, int fromRow, int toCol, int toRow)
{
    int dc = toCol - fromCol;
    int dr = toRow - fromRow;
    if (dc < -1 || dc > 1 || dr < -1 || dr > 1 || (dc == 0 && dr == 0))
        return 5;
    // Keypad layout with rows growing downwards: 7 8 9 above, 4 6 beside, 1 2 3 below.
    static const int dirs[3][3] = { { 7, 8, 9 }, { 4, 5, 6 }, { 1, 2, 3 } };
    return dirs[dr + 1][dc + 1];
}

void CLetterChain::PlaceFirstLetterMarker(CGridLetter* cell)
{
    AddChainSprite(SPRITEID_FIRSTLETTER, g_GridMgr.GetItemDrawX(cell->GetCol()),
        g_GridMgr.GetItemDrawY(cell->GetRow()), 103, "LetterConnectorLogic", "GAME_LETTERS_FIRSTLETTER");
}

bool CLetterChain::AddLetter(CGridLetter* cell)
{
    if (!cell)
        return false;
    CLetterLink next;
    next.Init(cell->GetCol(), cell->GetRow(), cell->GetLetter());
    bool neighbours = m_nNumLinks > 0 && IsNeighbors(m_aLinks[m_nNumLinks - 1], next, true);
    if (m_nNumLinks >= MAX_LINKS) {
        // A press elsewhere on a full chain starts over; a drag past its end does not.
        if (!neighbours && !m_bDragging)
            Reset();
        return false;
    }
    if (m_nNumLinks == 0) {
        m_aLinks[m_nNumLinks++] = next;
        PlaceFirstLetterMarker(cell);
        m_bDirty = true;
        return true;
    }
    if (!neighbours)
        return false;
    m_aLinks[m_nNumLinks++] = next;
    AddConnector();
    m_bDirty = true;
    return true;
}

void CLetterChain::LastConnectorPlace(int& dir, int& x, int& y) const
{
    const CLetterLink& from = m_aLinks[m_nNumLinks - 2];
    const CLetterLink& to = m_aLinks[m_nNumLinks - 1];
    dir = GetDirection(from.GetCol(), from.GetRow(), to.GetCol(), to.GetRow());
    x = g_GridMgr.GetItemDrawX(from.GetCol())
        + (to.GetCol() - from.GetCol()) * (g_GridMgr.GetCellWidth() / 2);
    y = g_GridMgr.GetItemDrawY(from.GetRow())
        + (to.GetRow() - from.GetRow()) * (g_GridMgr.GetCellHeight() / 2);
}

void CLetterChain::AddConnector()
{
    if (m_nNumLinks < 2)
        return;
    int dir, x, y;
    LastConnectorPlace(dir, x, y);
    char setName[64];
    snprintf(setName, sizeof setName, "GAME_LETTERS_CONNECTORS_DIR%i", dir);
    CSprite* sprite = AddChainSprite(SPRITEID_CONNECTOR, x, y, 104, "LetterConnectorLogic", setName);
    if (sprite)
        sprite->GetLogic()->m_nUser[0] = dir;
}

void CLetterChain::RemoveConnector()
{
    if (m_nNumLinks == 0 || !Shell_IsKezValid())
        return;
    if (m_nNumLinks == 1) {
        Utils_RemoveSpriteID(SPRITEID_FIRSTLETTER, false);
        return;
    }
    int dir, x, y;
    LastConnectorPlace(dir, x, y);
    CObList* list = g_Kez.GetDynamicMgr()->GetDynamics();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        if (object && object->GetID() == SPRITEID_CONNECTOR && !object->IsFlagSet(DYNFLAG_REMOVE)
            && object->GetX() == x && object->GetY() == y && object->GetLogic()
            && object->GetLogic()->m_nUser[0] == dir) {
            object->Remove();
            return;
        }
    }
}

void CLetterChain::RemoveAllConnectors()
{
    // Marked, not deleted at once: the best-word finder drives the chain from inside a sprite logic,
    // while the engine's update pass still holds the objects. Marked sprites no longer count and
    // are gone before the next frame is drawn.
    Utils_RemoveSpriteID(SPRITEID_CONNECTOR, false);
    Utils_RemoveSpriteID(SPRITEID_FIRSTLETTER, false);
}

bool CLetterChain::RemoveLastLink()
{
    if (m_nNumLinks == 0)
        return false;
    CGridLetter* cell = GetGridLetterFromLinkIndex(m_nNumLinks - 1);
    if (cell)
        cell->SetSpriteLogicState(GRIDTILE_UNSELECT);
    RemoveConnector();
    m_aLinks[m_nNumLinks - 1].Clear();
    m_nNumLinks--;
    m_bDirty = true;
    return true;
}

// In Strategy a chain is built only while the token counter holds a token.
static bool HasTokensToPlay()
{
    return g_nPlayMode != PLAYMODE_STRATEGY || g_TokenMgr.GetCurrentTokens() > 0;
}

bool CLetterChain::OnLButtonDown(int x, int y)
{
    if (!m_bDragging)
        m_nPress = g_nLeftPresses;
    if (!HasTokensToPlay())
        return false;
    CGridLetter* cell = g_GridMgr.GetGridLetterAtCoord(x, y);
    if (!cell)
        return false;
    m_pLastTouched = cell;

    int state = cell->GetSpriteLogicState();
    // A tile put back unselected (a new word's Reset puts every tile there) is at rest from its next
    // frame on; a drag that reaches it within the same frame takes it all the same.
    if (state == GRIDTILE_AT_REST || state == GRIDTILE_UNSELECT) {
        if (!AddLetter(cell)) {
            if (m_nNumLinks > MAX_LINKS - 1) {
                Sounds_BadClick();
                return false;
            }
            // A tile away from the chain's end starts a new word.
            Reset();
            if (!AddLetter(cell))
                return false;
        }
        cell->SetSpriteLogicState(GRIDTILE_SELECT);
        Play_CountLetterClicked();
        return true;
    }
    if (state != GRIDTILE_SELECTED || m_nNumLinks == 0)
        return false;

    int last = m_nNumLinks - 1;
    bool isLast = IsSamePosition(m_aLinks[last], *cell);
    if (m_nNumLinks >= 3) {
        if (isLast) {
            if (!m_bDragging)
                Shell_PostCommand(GCMD_SUBMIT_WORD, 0);
            return true;
        }
        int index = -1;
        for (int i = last - 1; i >= 0 && index < 0; i--)
            if (IsSamePosition(m_aLinks[i], *cell))
                index = i;
        if (index < 0)
            return false;
        while (m_nNumLinks > index + 1)
            RemoveLastLink();
        Sounds_TruncateWord();
        return true;
    }
    if (m_nNumLinks == 2) {
        if (isLast) {
            SubmitWord();
            return true;
        }
        if (!IsSamePosition(m_aLinks[0], *cell))
            return false;
        RemoveLastLink();
        Sounds_TruncateWord();
        return true;
    }
    Reset();
    Sounds_TruncateWord();
    return true;
}

bool CLetterChain::OnMouseMove(int x, int y)
{
    if (!HasTokensToPlay() || !g_bLeftButtonDown || m_nPress != g_nLeftPresses)
        return false;
    CGridLetter* cell = g_GridMgr.GetGridLetterAtCoord(x, y);
    if (!cell)
        return false;
    // Only near a tile's centre does a drag take it, so that a diagonal drag skips its neighbours.
    if (abs(x - g_GridMgr.GetItemDrawX(cell->GetCol())) > 20
        || abs(y - g_GridMgr.GetItemDrawY(cell->GetRow())) > 20 || cell == m_pLastTouched)
        return true;
    m_pLastTouched = cell;
    m_bDragging = true;
    bool result = OnLButtonDown(x, y);
    m_bDragging = false;
    return result;
}

bool CLetterChain::OnLButtonUp(int, int)
{
    m_pLastTouched = nullptr;
    return true;
}

bool CLetterChain::OnRButtonDown(int x, int y)
{
    if (!g_GridMgr.IsCoordInGrid(x, y))
        return false;
    if (m_nNumLinks > 0)
        Sounds_TruncateWord();
    while (RemoveLastLink()) { }
    RemoveAllConnectors();
    return true;
}

bool CLetterChain::AreCurrentLinksValidWord() const
{
    char word[WORD_SIZE];
    GetWord(word);
    UpperCase(word);
    return g_WordMgr.ExistWord(word);
}

int CLetterChain::GetPointsForWord(const char* text)
{
    return ScoreRules_PointsForWord(text);
}

CLetterChain::WordScore_struct CLetterChain::ScoreWord(const char* text, const int* powerups, int count)
{
    return ScoreRules_ScoreWord(text, powerups, count);
}

bool CLetterChain::SubmitWord()
{
    static bool s_bToldMinimumLength = false;
    if (m_nNumLinks <= 2) {
        if (g_nPlayMode != PLAYMODE_PARTY && !s_bToldMinimumLength) {
            s_bToldMinimumLength = true;
            Shell_PostCommand(CMD_MIN_WORD_LENGTH, 0);
        } else {
            Sounds_SubmitWordFail();
        }
        return false;
    }
    char text[WORD_SIZE];
    GetWord(text);
    if (!g_WordMgr.ExistWord(text) && !g_bAnyWord) {
        Sounds_SubmitWordFail();
        return false;
    }
    if (g_GridMgr.IsPartyGrid()) {
        // A Party grid's word is the model's, as the party server's model spells it; tiles that spell
        // anything else are not the grid the server holds.
        int cols[MAX_LINKS], rows[MAX_LINKS];
        char modelled[CGridModel::MAX_WORD_TEXT];
        GetLinkCells(cols, rows);
        if (!g_GridMgr.SpellModelWord(cols, rows, m_nNumLinks, modelled) || strcasecmp(modelled, text) != 0) {
            Sounds_SubmitWordFail();
            return false;
        }
    }
    // Every grid's word scores by its letters and the power-ups on its cells (the model's), as the
    // party server scores it.
    int powerups[MAX_LINKS];
    for (int i = 0; i < m_nNumLinks; i++)
        powerups[i] = GetPowerupAtLink(i);
    return ApplyWord(text, ScoreWord(text, powerups, m_nNumLinks));
}

void CLetterChain::GetLinkCells(int* cols, int* rows) const
{
    for (int i = 0; i < m_nNumLinks; i++) {
        cols[i] = m_aLinks[i].GetCol();
        rows[i] = m_aLinks[i].GetRow();
    }
}

int CLetterChain::GetPowerupAtLink(int i) const
{
    return i >= 0 && i < m_nNumLinks ? g_GridMgr.GetPowerupAtCow(m_aLinks[i].GetCol(), m_aLinks[i].GetRow())
                                     : (int)POWERUP_NONE;
}

void CLetterChain::NotePartyLetter(int ch, bool revealed)
{
    const PartyWordHooks_struct* hooks = g_pPartyWordHooks;
    if (g_nPlayMode != PLAYMODE_PARTY || !hooks)
        return;
    void (*note)(int) = revealed ? hooks->AddRevealLetter : hooks->AddTriedLetter;
    if (note)
        note(ch);
}

void CLetterChain::CountPowerupUses()
{
    // A Party grid's model counts the power-ups as it takes the word.
    if (g_GridMgr.IsPartyGrid())
        return;
    for (int i = 0; i < m_nNumLinks; i++)
        g_GridMgr.CountPowerupUse(GetPowerupAtLink(i));
}

void CLetterChain::AddBigWordAward(int len, bool party)
{
    if (len <= 4 || !Shell_IsKezValid())
        return;
    CSprite* award = g_Kez.GetDynamicMgr()->AddSprite(
        SPRITEID_BIGWORDAWARD, 0, 0, 2500, party ? "LetterPartyAwardLogic" : "LetterAwardLogic", 0);
    if (award && award->GetLogic()) {
        award->GetLogic()->m_nUser[AWARDLOGIC_USER_LENGTH] = len;
        award->GetLogic()->m_nUser[AWARDLOGIC_USER_SLOT] = 0;
    }
}

void CLetterChain::TakeWordScore(const char* text, const WordScore_struct& score, DWORD now)
{
    const int points = score.nPoints;
    CountPowerupUses();
    Play_AddScore(score.nTotal);
    if (points > m_nBestWordPoints) {
        snprintf(m_sBestWord, sizeof m_sBestWord, "%s", text);
        m_nBestWordPoints = points;
    }
    if (points > s_nBestGameWordPoints) {
        snprintf(s_sBestGameWord, sizeof s_sBestGameWord, "%s", text);
        s_nBestGameWordPoints = points;
    }
    CGridLetter* last = GetGridLetterFromLinkIndex(m_nNumLinks - 1);
    Score_AddFlyingGuessMeterScore(text, now + 950, now + 1700, last ? last->GetCoordX() : 514,
        last ? last->GetCoordY() : 380, 1100, score.nTotal, score.nMultiplier, true);
    Play_UseTurn();
}

int CLetterChain::RevealFirstLetter(const char* text, DWORD now, int& found, bool& wasShown)
{
    // The first letter shows everywhere in the phrase; the reveals that follow queue up after it.
    const int first = LU_CharToLetter(text[0]);
    wasShown = g_PhraseDisplay.IsLetterAlreadyRevealed(first);
    found = g_PhraseDisplay.RevealLetter(first, now + 1000, 500);
    if (found == 0)
        Sounds_LetterNotInPhrase();
    else if (wasShown)
        Sounds_LetterAlreadyRevealed();
    g_LetterTracker.AddLetterUsed(first);
    if (found > 0)
        NotePartyLetter(tolower((unsigned char)text[0]), true);
    NotePartyLetter(tolower((unsigned char)text[0]), false);
    if (found <= 0 || wasShown)
        return 0;
    g_GameStats.IncPhraseLettersRevealed();
    CGridLetter* start = GetGridLetterFromLinkIndex(0);
    CPhraseLetter* target = g_PhraseDisplay.GetFirstPhraseLetter(text[0]);
    if (start && target) {
        int x1 = target->GetCoordX(), y1 = target->GetCoordY();
        Utils_AddFlyingSprite(start->GetCoordX(), start->GetCoordY(), x1, y1, 110, y1 - 32, now, now + 1000,
            "GAME_STAR", 1, CMD_STAR_LANDED, 0, false, false, true);
    }
    return 1;
}

int CLetterChain::ApplyVowelPowerups(DWORD revealTime)
{
    int newlyRevealed = 0;
    for (int i = 0; i < m_nNumLinks; i++) {
        CGridLetter* cell = GetGridLetterFromLinkIndex(i);
        int id = GetPowerupAtLink(i);
        if (!cell || !LU_IsVowelPowerup(id))
            continue;
        int vowel = LU_GetLetterFromVowelPowerup(id);
        int revealed = g_PhraseDisplay.RevealLetter(vowel, revealTime, 500);
        if (revealed > 0)
            newlyRevealed++;
        revealTime += revealed * 500 + 500;
        // A Party grid's model uses them as it takes the word.
        if (!g_GridMgr.IsPartyGrid()) {
            g_GridMgr.CountPowerupUse(id);
            g_GridMgr.RemovePowerup(id);
        }
        g_LetterTracker.AddLetterUsed(vowel);
        NotePartyLetter(cell->GetUpperChar(), revealed > 0);
    }
    return newlyRevealed;
}

void CLetterChain::FlyTokenPowerups(DWORD now)
{
    static CQorRandom s_TokenFlightTimes;
    for (int i = 0; i < m_nNumLinks; i++) {
        CGridLetter* cell = GetGridLetterFromLinkIndex(i);
        if (!cell || GetPowerupAtLink(i) != POWERUP_TOKEN)
            continue;
        if (!s_TokenFlightTimes.IsInitialized())
            s_TokenFlightTimes.Init(14, 22);
        DWORD duration = 50 * s_TokenFlightTimes.GetUniqueValue(14, true);
        int x = cell->GetCoordX(), y = cell->GetCoordY();
        Utils_AddFlyingSprite(x, y, 263, 619, 110, y - 100, now, now + duration, "GAME_POWERUPS_TOKEN_SCALE",
            1, CMD_ADD_TOKEN, 0, true, false, false);
        g_GridMgr.CountPowerupUse(POWERUP_TOKEN);
    }
}

void CLetterChain::FlipTiles(char firstChar, bool special)
{
    int cols[MAX_LINKS], rows[MAX_LINKS];
    GetLinkCells(cols, rows);
    for (int i = 0; i < m_nNumLinks; i++)
        if (CGridLetter* cell = GetGridLetterFromLinkIndex(i))
            cell->SetSpriteLogicState(GRIDTILE_FLIP_START);
    // One model (GridModel.h): a Party grid's takes the word whole, its power-ups and the letters its
    // tiles land on; Classic's and Strategy's plays the same rules now and lands each tile as its
    // flip turns.
    if (g_GridMgr.IsPartyGrid()) {
        g_GridMgr.TakeModelWord(cols, rows, m_nNumLinks);
        return;
    }
    g_GridMgr.TryFirstLetter(LU_CharToLetter(firstChar));
    g_GridMgr.PlaceWordPowerup(cols, rows, m_nNumLinks, special);
}

bool CLetterChain::ApplyWord(const char* text, const WordScore_struct& score)
{
    const DWORD now = g_dwGameTime;
    const bool party = g_nPlayMode == PLAYMODE_PARTY;
    Draw();
    RemoveAllConnectors();
    const int len = (int)strlen(text);
    g_GameStats.AddWord(text, score.nPoints);
    Play_CountWordMade();
    AddBigWordAward(len, party);
    const PartyWordHooks_struct* partyHooks = g_pPartyWordHooks;
    if (party) {
        if (partyHooks && partyHooks->SetLocalWord)
            partyHooks->SetLocalWord(text, score.nPoints);
        // Without a local player there is nobody to score for: the word stays in the chain.
        if (!Play_HasPartyLocalPlayer())
            return false;
        if (partyHooks->ResetRevealAndTriedLetters)
            partyHooks->ResetRevealAndTriedLetters();
    }

    TakeWordScore(text, score, now);
    int found = 0;
    bool wasShown = false;
    int newlyRevealed = RevealFirstLetter(text, now, found, wasShown);
    newlyRevealed += ApplyVowelPowerups(now + 1000 + found * 500 + 500);
    CountPowerupUses();
    if (score.nExtraTurns > 0) {
        Play_AddTurns(score.nExtraTurns);
        Sounds_ExtraTurnAwarded();
    }
    FlyTokenPowerups(now);
    FlipTiles(text[0], score.bSpecial);

    if (party && Play_HasPartyLocalPlayer() && partyHooks->WordDone)
        partyHooks->WordDone(text, score.nTotal, newlyRevealed);
    if (found > 0 && !wasShown)
        Play_RequestPopupTip(TIP_LETTER_REVEALED, 100);
    else if (found == 0)
        Play_RequestPopupTip(TIP_LETTER_NOT_IN_PHRASE, 100);
    if (score.bSpecial)
        Sounds_SubmitWordSpecial();
    else
        Sounds_SubmitWordGood();

    RemoveLinks();
    HideButtonSprite();
    m_bDirty = false;
    return true;
}

void CLetterChain::Update()
{
    if (m_bDirty)
        Draw();
}

namespace {

// The smallest size a word is drawn at for its length: twelve of the widest tiles (W) fit the
// party strip just above it. Only a chain of many Qu tiles (two letters each, up to 24) needs
// less to stand whole, down to the least size a word is ever drawn at.
const int kSmallestWordSize = 600;
const int kLeastWordSize = 300;

// The width the panel's word takes at size, drawn as PaintPanel draws it (with its extra advance
// and shadow); 0 when there is no font to measure with.
int WordWidth(const char* word, int size)
{
    int l = 0, t = 0, r = 100000, b = 1000;
    if (!g_QorText.Draw((CDirectSurf*)nullptr, word, l, t, r, b, "Primary", 0, size, 0, 255, 2, 2, 0, 0, 0,
            QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP | QORTEXT_REPORT, 75)
        || r < l)
        return 0;
    return r - l;
}

} // namespace

void CLetterChain::BuildPanel(LetterChainPanel_struct& panel, bool party)
{
    memset(&panel, 0, sizeof panel);
    char word[WORD_SIZE];
    GetWord(word);
    // In Party an empty chain shows the word the player last played this round.
    if (party && !word[0] && g_pPartyWordHooks && g_pPartyWordHooks->GetLocalWord)
        if (const char* last = g_pPartyWordHooks->GetLocalWord())
            snprintf(word, sizeof word, "%s", last);
    UpperCase(word);
    int len = (int)strnlen(word, sizeof panel.sWord - 1);
    memcpy(panel.sWord, word, len);
    panel.nPoints = g_WordMgr.ExistWord(word) ? GetPointsForWord(word) : 0;
    bool points = panel.nPoints > 0;

    int left = 30, top = 417, right = 272, bottom = 492, size = points ? 2300 : 2600, pointsSize = 1350;
    int pointsDrop = 58, longFrom = 9, shrink = 150;
    if (points)
        top -= 20;
    if (party) {
        // Party's panel is the strip of the player's own row above the Submit button (which stands
        // from y 243): the word and its points are two short lines there, both clear of the button.
        left = 320, top = 203, right = 476, bottom = 246, size = points ? 1300 : 1700, pointsSize = 1000;
        longFrom = 7, shrink = points ? 80 : 100;
        if (points)
            bottom = 226, pointsDrop = 21;
    }
    // Long words shrink so that twelve tiles still fit the panel (a chain of Qu tiles has more
    // letters than tiles, which the steps would take to nothing).
    if (len > longFrom)
        size -= shrink * (len - longFrom);
    if (size < kSmallestWordSize)
        size = kSmallestWordSize;
    // The word is centred on the panel, whose dark inset it must not leave: in the single-player
    // layout the Submit button covers the inset from x 258, so the word's room is twice the way
    // from its centre to that edge, less the shadow. Wide letters (a row of Ws, a Qu or two) that
    // the steps above leave too wide get smaller sizes until the word stands whole.
    int room = party ? right - left - 4 : 2 * (256 - (left + right) / 2);
    while (size > kLeastWordSize && WordWidth(panel.sWord, size) > room)
        size -= 50;
    panel.rcWord = { left, top, right, bottom };
    panel.nWordSize = size;
    if (points) {
        char number[24];
        Utils_FormatNumberStringWithCommas(number, panel.nPoints, nullptr);
        snprintf(panel.sPoints, sizeof panel.sPoints, "%s points", number);
        panel.rcPoints = { left, top + pointsDrop, right, bottom + pointsDrop };
        panel.nPointsSize = pointsSize;
        panel.nShadowOffset = 1;
    }
}

void CLetterChain::PaintPanel(const LetterChainPanel_struct& panel)
{
    Mode_EraseCurrentWord();
    if (!panel.sWord[0])
        return;
    tagRECT word = panel.rcWord;
    Utils_DrawQorTextToPages(panel.sWord, &word, "Primary", 0, panel.nWordSize, 0x0FFFFFFF, 255, 2, 2, 0x222222,
        128, 0, 1024, 75);
    if (!panel.sPoints[0])
        return;
    tagRECT points = panel.rcPoints;
    Utils_DrawQorTextToPages(panel.sPoints, &points, "Primary", 0, panel.nPointsSize, 0x0FFFFFFF, 255,
        panel.nShadowOffset, panel.nShadowOffset, 0x222222, 128, 0, 1024, 75);
}

void CLetterChain::Draw()
{
    DrawPanel(g_nPlayMode == PLAYMODE_PARTY);
}

void CLetterChain::DrawParty()
{
    DrawPanel(true);
}

void CLetterChain::DrawPanel(bool party)
{
    LetterChainPanel_struct panel;
    HideButtonSprite();
    BuildPanel(panel, party);
    if (s_pfnDrawPanel)
        s_pfnDrawPanel(panel);
    else
        PaintPanel(panel);
    // A party word shown from the round's record cannot be submitted again.
    if (panel.nPoints > 0 && m_nNumLinks > 0)
        ShowButtonSprite();
    m_bDirty = false;
}

void CLetterChain::ShowButtonSprite()
{
    if (Shell_IsKezValid())
        if (CSprite* glow = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_SUBMITGLOW))
            glow->ClearDrawFlag(1);
}

void CLetterChain::HideButtonSprite()
{
    if (Shell_IsKezValid())
        if (CSprite* glow = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_SUBMITGLOW))
            glow->SetDrawFlag(1);
}

unsigned char* CLetterChain::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    for (int i = 0; i < MAX_LINKS; i++)
        out = m_aLinks[i].Save(out);
    out = PutInt32(out, m_nNumLinks);
    out = PutBool(out, m_bDirty);
    out = PutText(out, m_sBestWord, WORD_SIZE);
    out = PutInt32(out, m_nBestWordPoints);
    out = PutText(out, s_sBestGameWord, WORD_SIZE);
    return PutInt32(out, s_nBestGameWordPoints);
}

unsigned char* CLetterChain::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    CLetterLink saved[MAX_LINKS];
    for (int i = 0; i < MAX_LINKS; i++)
        in = saved[i].Load(in);
    int count = GetInt32(in);
    m_bDirty = GetBool(in + 4);
    in += 8;
    in = const_cast<unsigned char*>(GetText(in, m_sBestWord, WORD_SIZE));
    m_nBestWordPoints = GetInt32(in);
    in = const_cast<unsigned char*>(GetText(in + 4, s_sBestGameWord, WORD_SIZE));
    s_nBestGameWordPoints = GetInt32(in);
    in += 4;
    if (count < 0 || count > MAX_LINKS)
        return nullptr;
    // The chain is rebuilt through the grid, so only tiles that really neighbour come back.
    for (int i = 0; i < count; i++) {
        if (!g_GridMgr.GetGridLetterAtCow(saved[i].GetCol(), saved[i].GetRow()))
            return nullptr;
        CGridLetter* cell = g_GridMgr.GetGridLetterAtCoord(
            g_GridMgr.GetItemDrawX(saved[i].GetCol()), g_GridMgr.GetItemDrawY(saved[i].GetRow()));
        if (!cell || !AddLetter(cell))
            return nullptr;
        cell->SetSpriteLogicState(GRIDTILE_SELECT);
    }
    m_bDirty = true;
    return in;
}
