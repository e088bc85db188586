// The guess meter of Classic mode: a vertical gauge at the right of the play screen that the
// points of every found word fill. When it is full it flashes, a gold star flies to the turns
// counter for an extra turn, and the meter drains and starts again. It does nothing in the other
// modes.
#pragma once

class CDynamic;
class CImageSet;

// Sprite ids of the meter.
enum {
    SPRITEID_METERFLASH = 801,
    SPRITEID_METERLABEL = 803,
    SPRITEID_METERBACK = 804,
    SPRITEID_METERCOVER = 805,
    SPRITEID_METERFRAME = 806,
};

class CGuessMeter {
public:
    enum { SAVE_SIZE = 16, MAX_LINE = 397 };

    CGuessMeter() { Clear(); }
    ~CGuessMeter();

    bool Init(int x, int y, int total);
    bool ReInit(int total);
    void Term();
    void Clear();

    void SetTotal(int n);
    void SetCurrent(int n);
    void AddCurrent(int n);
    int GetTotal() const { return m_nTotal; }
    int GetCurrent() const { return m_nCurrent; }
    bool IsFull() const { return m_nCurrent >= m_nTotal; }
    bool IsRising() const { return m_nCurrentLine != m_nTargetLine; }
    bool IsRisingToTop() const { return IsRising() && IsFull(); }
    // The window y of the top of the fill, where a word's flying score aims.
    int GetMeterY() const { return m_nY - m_nCurrentLine + 197; }
    int GetCurrentLine() const { return m_nCurrentLine; }
    int GetTargetLine() const { return m_nTargetLine; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty() { m_bDirty = true; }
    // The meter is all sprites: nothing to paint or erase.
    void Draw(bool) { }
    void Erase() { }

    void ResetForFall();
    void Update();

    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

    // The next flash plays the sound of a full meter.
    static bool s_bTopFlashSound;

private:
    void MoveTowardsTarget();
    void UpdateCoverSprite();

    int m_nTotal;
    int m_nCurrent;
    int m_nTargetLine;
    int m_nCurrentLine;
    int m_nX;
    int m_nY;
    CImageSet* m_pImageSet;
    bool m_bDirty;
};

extern CGuessMeter g_GuessMeter;

// "GuessMeterPreAddFlash": a short flash that posts its command (a word's points for the meter,
// or none) as it goes.
int GuessMeterPreAddFlash(CDynamic* object);
// "GuessMeterLabel" and "GuessMeterTopFlash" do nothing.
int GuessMeterLabel(CDynamic* object);
int GuessMeterTopFlash(CDynamic* object);
