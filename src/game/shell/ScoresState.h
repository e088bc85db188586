// The high-score tables on eight tabs: for Classic and Strategy the local, online daily and online
// all-time tables, for Party the online daily and all-time tables. The game just finished is shown
// in a first row of its own with its rank, and its row in the table is highlighted. Menu, Enter,
// Esc or Space return to the title.
#pragma once
#include "game/shell/BaseState.h"

struct tagRECT;
class CDirectSurf;

class CScoresState : public CBaseState {
public:
    enum { NUM_TABS = 8, HIGHLIGHT_SPRITE_ID = 202 };

    CScoresState();
    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnMouseMove(WORD flags, int x, int y) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool OnRePaint(bool fromDialog) override;
    bool OnExit(UINT toId) override;
    bool OnPop(UINT id) override;

    void DisplayScores();
    void SetViewTab1(int tab);
    // The tab under the point (its rectangle grown by 2 pixels, edges included), 0 for none.
    int CheckTab1Pos(int x, int y) const;
    int GetCurTab() const { return m_nCurTab; }
    int GetViewMode() const { return m_nViewMode; }
    // What the last display drew in each row's cells (rank, name, ...), for the tests and the log;
    // an empty rank cell is "".
    const char* GetCellText(int row, int column) const;
    bool IsRowHighlighted(int row) const { return row >= 0 && row <= 20 && m_bRowHighlighted[row]; }
    // The line an empty table shows in place of rows; empty while the table has rows.
    const char* GetEmptyLine() const { return m_sEmptyLine; }

private:
    enum { NUM_ROWS = 21, NUM_COLUMNS = 9, CELL_TEXT = 64 };
    void AddGuiControls();
    void DisplayScoresNormal(CDirectSurf* surface);
    void DisplayScoresParty(CDirectSurf* surface);
    void DrawEmptyLine(CDirectSurf* surface);
    void DrawString(CDirectSurf* surface, int row, int column, const char* text, int left, int top, int right,
        int bottom, unsigned int flags, bool highlighted);
    void DrawNum(CDirectSurf* surface, int row, int column, int value, int left, int top, int right, int bottom,
        unsigned int flags, bool highlighted);
    void DrawNumHundredths(CDirectSurf* surface, int row, int column, int value, int left, int top, int right,
        int bottom, unsigned int flags, bool highlighted);
    void DrawNum64(CDirectSurf* surface, int row, int column, long long value, int left, int top, int right,
        int bottom, unsigned int flags, bool highlighted);

    int m_nCurTab;
    int m_nViewMode;
    char m_sCells[NUM_ROWS][NUM_COLUMNS][CELL_TEXT];
    bool m_bRowHighlighted[NUM_ROWS];
    char m_sEmptyLine[128];
};

// Top-left corner blit of a frame onto the work page and then the back page, with the source colour
// key; nothing when the frame or a page is missing.
void DrawImage(const char* setName, int frame, int x, int y, bool unused);
