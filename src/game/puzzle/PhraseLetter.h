// One cell of the hidden phrase on the phrase board: its sprite shows the cell blank, plays the
// reveal animation and then shows the letter for good, and carries the cell on a ballistic flight
// into the board at the start of a level and out of it at the end.
#pragma once
#include "platform/win/WinTypes.h"

class CDynamic;
class CSprite;

// The cell sprite's id, Z order and logic.
enum { PHRASELETTER_SPRITE_ID = 401, PHRASELETTER_Z = 100 };

// The create-phrase screen's id (the shell's STATE_CREATE), where the board previews the phrase
// being typed and its cells take the typed letters at once.
enum { STATEID_CREATEPHRASE = 20 };
#define PHRASELETTER_LOGIC_NAME "PhraseLetterLogic"

// The states of the cell sprite's logic.
enum {
    PLSTATE_NEW = 0,
    PLSTATE_SHOWBLANK = 20001,
    PLSTATE_HIDDEN = 20002,
    PLSTATE_REVEALPENDING = 20003,
    PLSTATE_REVEALING = 20004,
    PLSTATE_SHOWLETTER = 20005,
    PLSTATE_LETTERSHOWN = 20006,
    PLSTATE_FLYINGIN = 90014,
    PLSTATE_FLYINGOUT = 90015,
};

// How long a reveal animation runs.
const DWORD PHRASELETTER_REVEAL_MS = 400;
// The saved block of one cell.
const int PHRASELETTER_SAVE_SIZE = 20;

class CPhraseLetter {
public:
    CPhraseLetter();
    ~CPhraseLetter();
    CPhraseLetter(const CPhraseLetter&) = delete;
    CPhraseLetter& operator=(const CPhraseLetter&) = delete;

    // False when the engine could not add the sprite.
    bool Init(int x, int y, int code);
    // Forgets the sprite without touching it.
    void Clear();
    void Term();

    bool IsValid() const { return m_pSprite != nullptr; }
    CSprite* GetSprite() const { return m_pSprite; }
    int GetCoordX() const;
    int GetCoordY() const;
    int GetLetter() const { return m_nLetter; }
    bool IsDisplayed() const { return m_bDisplayed; }
    bool IsNonAlpha() const;
    bool IsRevealing() const;
    bool IsFlying() const;

    // Starts the reveal at game time start; a cell is revealed once.
    bool SetDisplayed(DWORD start);
    void SetFlyIn(DWORD start, DWORD end);
    void SetFlyOut(DWORD start, DWORD end);

    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

private:
    DWORD GetState() const;
    void SetFlight(DWORD start, DWORD end, int fromX, int fromY, int toX, int toY, int apexY, DWORD state);

    CSprite* m_pSprite; // owned: Term removes it
    int m_nLetter;
    bool m_bDisplayed;
};

// The cell sprite's logic; the shell registers it under PHRASELETTER_LOGIC_NAME. Always 1.
int PhraseLetterLogic(CDynamic* object);
