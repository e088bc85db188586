// A fireworks show for the play screen's end: balls, each showing a letter, fly up on projectile
// arcs and burst into sixteen picture pieces; and the piece explosion itself, usable for any
// numbered set of piece pictures. The play screen starts no show at present.
#pragma once
#include "platform/win/WinTypes.h"

class CDynamic;

class CFireworks {
public:
    CFireworks() { Clear(); }
    ~CFireworks() { Term(); }

    // A show of that many seconds (0 = until stopped); fails for a negative length.
    bool Init(double seconds);
    void Term();
    void Start();
    // One launch decision per frame.
    void Update();
    // Ends the show and removes every ball and piece at once; StopNoRemove lets the flights finish.
    void Stop();
    void StopNoRemove();
    // True once the show is stopping and no ball or piece is left.
    bool IsFinished();
    // Launches one ball; false when its sprite or path cannot be made.
    bool MakeFirework();

    // The balls in flight, over all shows.
    static int GetNumFireworks() { return s_nNumFireworks; }
    static int s_nNumFireworks;

private:
    void Clear();

    bool m_bInitialized;
    bool m_bFinished;
    bool m_bStarted;
    bool m_bStopping;
    double m_dSeconds;
    DWORD m_dwRefTime;
    DWORD m_dwStartTime;
};

int FireworksBallLogic(CDynamic* object);
int ExplodeImagePiecesLogic(CDynamic* object);

// Launches the pictures 1 .. count of the named set as pieces of a picture of width x height centred
// on (x, y): each flies sideways on its own arc (up, down and side distances drawn from the ranges)
// for flightMs, starting after startDelayMs, opaque until fadeStartMs and then fading out. 1 after
// launching, 0 for a missing name or offset table, count <= 0, or a max below its min.
int ExplodeImagePieces(const char* setName, const int* xOffsets, const int* yOffsets, int count, int x, int y,
    int z, int width, int height, int upMin, int upMax, int downMin, int downMax, int sideMin, int sideMax,
    int flightMs, int startDelayMs, int fadeStartMs, DWORD spriteID, int xBias, int yBias);
