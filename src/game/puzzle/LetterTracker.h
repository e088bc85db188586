// The alphabet strip of the play screen that marks every letter tried in the current level: first
// letters of words, vowels from power-ups and purchases, and in Party mode the other players' tries.
// Hovering over a letter of the strip, or clicking it, makes every grid tile holding it glow.
#pragma once

class CDynamic;

// Sprite ids of the tracker: the hidden logic sprite and the glows it puts on tiles.
enum { SPRITEID_TRACKER = 308, SPRITEID_TRACKERGLOW = 309 };
// States of the tracker logic (0 new, 5 idle).
enum { TRACKER_IDLE = 5, TRACKER_GLOWING = 15, TRACKER_HOVERING = 28001 };

class CLetterTracker {
public:
    enum { NUM_FLAGS = 256, SAVE_SIZE = NUM_FLAGS * 4 };

    CLetterTracker() { Clear(); }
    void Clear();
    bool Init(int x, int y);
    void Term() { Clear(); }
    void Reset();
    void AddLetterUsed(int code);
    bool IsLetterUsed(int code) const;
    int GetNumLettersUsed() const;
    int GetNumVowelsUsed() const;
    void SetDirty() { m_bDirty = true; }
    bool IsDirty() const { return m_bDirty; }
    void ClearDirty() { m_bDirty = false; }
    void Update();
    void Erase();
    void Draw();
    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

    // The letter 1..26 whose hover area holds (x, y), A first; 0 for none.
    static int GetLetterRect(int x, int y);
    // A glow on every tile holding the letter; returns how many were added.
    static int AddTrackerGlowsForLetter(int code);

private:
    int m_nX;
    int m_nY;
    bool m_bDirty;
    bool m_aUsed[NUM_FLAGS];
};

extern CLetterTracker g_LetterTracker;

// The logic "LetterTrackerLogic" of the tracker's hidden sprite: user word 0 holds the letter under
// the pointer, user word 1 how long it has hovered there.
int LetterTrackerLogic(CDynamic* object);
