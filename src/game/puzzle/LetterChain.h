// The word the player is building: a chain of up to twelve neighbouring grid tiles (diagonals
// count). It turns presses and drags on the grid into links, keeps the connectors between the
// tiles, scores words by length and letter values, remembers the best word of the level and of the
// game, fills the current-word panel and saves itself with the game.
#pragma once
#include "core/puzzle/ScoreRules.h"
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

class CGridLetter;

// The local party player's side of a submitted word, which the party code above the puzzle sets
// while a party game runs. Null, or a null HasLocalPlayer, means there is no local player.
struct PartyWordHooks_struct {
    void (*SetLocalWord)(const char* text, int points);
    bool (*HasLocalPlayer)();
    void (*ResetRevealAndTriedLetters)();
    void (*AddRevealLetter)(int ch);
    void (*AddTriedLetter)(int ch);
    // Records the word, sends the player's update message and marks the player dirty.
    void (*WordDone)(const char* text, int total, int newlyRevealed);
    // The window y of the avatar centre of the player shown in that slot (0..3), -1 without one.
    int (*GetAvatarCenterY)(int slot);
    // The local player's last word of the round, shown in the panel while the chain is empty.
    const char* (*GetLocalWord)();
};
extern const PartyWordHooks_struct* g_pPartyWordHooks;
bool Play_HasPartyLocalPlayer();
// The current mode's rules object erases the current-word panel (nothing without one).
void Mode_EraseCurrentWord();

// Sprite ids of the chain.
enum { SPRITEID_CONNECTOR = 303, SPRITEID_FIRSTLETTER = 304, SPRITEID_SUBMITGLOW = 1101 };

class CLetterLink {
public:
    CLetterLink() { Clear(); }
    void Clear() { m_nLetter = m_nCol = m_nRow = 0; }
    void Term() { Clear(); }
    bool Init(int col, int row, int letter);
    int GetLetter() const { return m_nLetter; }
    int GetCol() const { return m_nCol; }
    int GetRow() const { return m_nRow; }
    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

private:
    int m_nLetter;
    int m_nCol;
    int m_nRow;
};

// What the current-word panel shows. The drawer erases the panel and paints both lines on the work
// and back pages in the font "Primary", colour 0x0FFFFFFF at alpha 255, shadow colour 0x222222 at
// alpha 128 (offset 2 for the word, nShadowOffset for the points), format flags 1024, extra value 75.
struct LetterChainPanel_struct {
    char sWord[32]; // upper case
    int nPoints; // 0 for a text the dictionary does not hold
    tagRECT rcWord;
    int nWordSize; // font size in hundredths, as the text renderer takes it
    char sPoints[64]; // "%s points", empty without points
    tagRECT rcPoints;
    int nPointsSize;
    int nShadowOffset; // of the points line; the word's is 2
};

class CLetterChain {
public:
    enum { MAX_LINKS = 12, WORD_SIZE = 128, SAVE_SIZE = 416 };

    CLetterChain();
    ~CLetterChain();

    bool Init();
    void Term();
    void Clear();
    void RemoveLinks();
    void Reset();
    void ResetWordStats();
    static void ResetGameWordStats();

    int GetNumLinks() const { return m_nNumLinks; }
    const CLetterLink& GetLink(int i) const { return m_aLinks[i]; }
    bool GetLastLinkCow(int& col, int& row) const;
    CGridLetter* GetGridLetterFromLinkIndex(int i);
    bool GetWord(char* out) const;
    static bool IsNeighbors(const CLetterLink& a, const CLetterLink& b, bool diagonals);

    bool AddLetter(CGridLetter* cell);
    bool RemoveLastLink();
    void RemoveAllConnectors();

    bool OnLButtonDown(int x, int y);
    bool OnMouseMove(int x, int y);
    bool OnLButtonUp(int x, int y);
    bool OnRButtonDown(int x, int y);

    bool AreCurrentLinksValidWord() const;
    static int GetPointsForWord(const char* text);
    // What a word earns from its letters and the power-ups on its tiles (count ids, one a tile, in
    // chain order), worked out without touching the grid, the board or the engine (the rules are in
    // ScoreRules.h).
    using WordScore_struct = ::WordScore_struct;
    static WordScore_struct ScoreWord(const char* text, const int* powerups, int count);
    // Plays the chain as a word: scores it with its tiles' multipliers, uses a turn, reveals its
    // first letter in the phrase, applies its tiles' power-ups and sends its tiles flipping to new
    // letters. False (the chain stays) for two tiles or fewer and for a word the dictionary lacks.
    bool SubmitWord();

    const char* GetBestWordString() const { return m_sBestWord; }
    int GetBestWordPoints() const { return m_nBestWordPoints; }
    static const char* GetBestGameWordString() { return s_sBestGameWord; }
    static int GetBestGameWordPoints() { return s_nBestGameWordPoints; }

    void SetDirty() { m_bDirty = true; }
    bool IsDirty() const { return m_bDirty; }
    void Update();
    void Draw();
    void DrawParty();
    void ShowButtonSprite();
    void HideButtonSprite();

    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

    // Direction from one cell to the next on the numeric keypad; 5 when they are not neighbours.
    static int GetDirection(int fromCol, int fromRow, int toCol, int toRow);
    // Fills the panel record the way Draw shows it (party layout when party is set).
    void BuildPanel(LetterChainPanel_struct& panel, bool party);

    // The panel drawer (null: nothing painted); the play screen sets it.
    // While set, the panel is handed here instead of being painted, which is how tests read it.
    static void (*s_pfnDrawPanel)(const LetterChainPanel_struct& panel);
    static void PaintPanel(const LetterChainPanel_struct& panel);

private:
    // The one drawing of the panel, in the party layout or the single-player one.
    void DrawPanel(bool party);
    // SubmitWord's second step: everything an accepted word does to the game, given its score.
    bool ApplyWord(const char* text, const WordScore_struct& score);
    // ApplyWord's steps, in the order it takes them.
    void AddBigWordAward(int len, bool party);
    void TakeWordScore(const char* text, const WordScore_struct& score, DWORD now);
    // Returns 1 when the first letter was newly revealed; found and wasShown as the phrase answered.
    int RevealFirstLetter(const char* text, DWORD now, int& found, bool& wasShown);
    // The vowel power-ups' reveals, queued from revealTime; returns how many were newly revealed.
    int ApplyVowelPowerups(DWORD revealTime);
    void FlyTokenPowerups(DWORD now);
    void FlipTiles(char firstChar, bool special);
    void CountPowerupUses();
    static void NotePartyLetter(int ch, bool revealed);
    void GetLinkCells(int* cols, int* rows) const;
    // The power-up on the link's tile, as the grid holds it.
    int GetPowerupAtLink(int i) const;
    // The direction (keypad) and the point halfway between the chain's last two tiles.
    void LastConnectorPlace(int& dir, int& x, int& y) const;
    void AddConnector();
    void RemoveConnector();
    void PlaceFirstLetterMarker(CGridLetter* cell);

    CLetterLink m_aLinks[MAX_LINKS];
    int m_nNumLinks;
    bool m_bDirty;
    char m_sBestWord[WORD_SIZE];
    int m_nBestWordPoints;
    CGridLetter* m_pLastTouched;
    bool m_bDragging;
    // The press (g_nLeftPresses) this chain was handed; a drag of any other, such as the click that
    // ended a sign and is still held as the next board comes up, takes no tile.
    unsigned m_nPress = 0;

    static char s_sBestGameWord[WORD_SIZE];
    static int s_nBestGameWordPoints;
};

extern CLetterChain g_LetterChain;
// Accept any word, found in the dictionary or not (a developer switch of the play screen).
extern bool g_bAnyWord;
