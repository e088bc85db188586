// The rules that change with the level: the turns a Classic level starts with and the token prices
// of the Strategy actions, read from one fixed table per mode in which a zero takes the value of the
// nearest earlier level that has one.
#pragma once

enum { LEVEL_TABLE_ROWS = 51, LEVEL_TABLE_COLS = 8 };
typedef int LevelRow_t[LEVEL_TABLE_COLS];

class CLevelMgr {
public:
    enum { SAVE_SIZE = 40 };

    CLevelMgr() { Clear(); }
    ~CLevelMgr() { Term(); }

    bool Init(int level, int mode);
    void Term() { Clear(); }
    void Clear();
    void SetLevel(int level, int mode);

    int GetLevel() const { return m_nLevel; }
    int GetMode() const { return m_nMode; }
    int GetStartTurns() const { return m_aRow[1]; }
    int GetSubmitWordTokenCost() const { return m_aRow[3]; }
    int GetShuffleTokenCost() const { return m_aRow[4]; }
    int GetBuyVowelTokenCost() const { return m_aRow[5]; }
    int GetBigWordTokenCost() const { return m_aRow[6]; }
    int GetPhraseHintTokenCost() const { return m_aRow[7]; }
    static int GetLastCustomLevel(int mode);
    // The mode's table of 51 rows (row 0 unused): Strategy, Party, or Classic for any other mode.
    static const LevelRow_t* GetCustomLevelData(int mode);

    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

private:
    void SetDefaultValues();

    int m_nLevel;
    int m_nMode;
    // The table row: level number, start turns, reserved, then the five token costs.
    int m_aRow[LEVEL_TABLE_COLS];
};

extern CLevelMgr g_LevelMgr;
