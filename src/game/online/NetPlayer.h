// One seat of a party game: the player's identity, that player's figures in the round being played,
// and two sets of statistics, one for this session and one for the player's life. Also the update
// message every client broadcasts after each word (what its player found), which the other clients
// replay on their own boards: letter reveals, a star from the player's avatar, the word on its panel.
#pragma once
#include <cstdint>

#include "core/party/PartyWire.h"

// Whether the mute button of a display slot exists on the play screen and is on.
bool Party_IsMuteButtonOn(int slot);

class CNetPlayer {
public:
    CNetPlayer() { Clear(); }
    ~CNetPlayer() { Term(); }

    bool Init(const char* name, int avatar, int slot, int serverIndex, int64_t uniqueId, const CNetPlayerStats* lifeStats);
    void Term() { Clear(); }
    void Clear();
    void Copy(const CNetPlayer& other);

    bool IsValid() const { return m_bValid; }
    bool IsLocalPlayer() const { return m_bValid && m_nGoIndex == 0; }
    bool IsRemotePlayer() const { return m_bValid && m_nGoIndex != 0; }
    bool IsDirty() const { return m_bValid && m_bDirty; }
    void SetDirty() { m_bDirty = true; }
    void ClearDirty() { m_bDirty = false; }
    bool IsMuted() const;

    const char* GetName() const { return m_sName; }
    void SetName(const char* name);
    const char* GetCurWord() const { return m_sCurWord; }
    int GetCurWordPoints() const { return m_nCurWordPoints; }
    void SetCurWord(const char* word, int points);
    const char* GetBestWord() const { return m_sBestWord; }
    int GetBestWordPoints() const { return m_nBestWordPoints; }
    int GetNumPhraseLetters() const { return m_nPhraseLetters; }
    int GetNumWords() const { return m_nWords; }
    int GetPoints() const { return m_nPoints; }
    int GetAvatarIndex() const { return m_nAvatarIndex; }
    bool SetAvatarIndex(int avatar);
    void IncAvatarIndex() { m_nAvatarIndex = m_nAvatarIndex >= 39 ? 0 : m_nAvatarIndex + 1; }
    void DecAvatarIndex() { m_nAvatarIndex = m_nAvatarIndex <= 0 ? 39 : m_nAvatarIndex - 1; }
    int GetGoIndex() const { return m_nGoIndex; }
    void SetGoIndex(int slot) { m_nGoIndex = slot; }
    int GetBoIndex() const { return m_nBoIndex; }
    int64_t GetUnique() const { return m_nUnique; }
    CNetPlayerStats& GetGameStats() { return m_GameStats; }
    CNetPlayerStats& GetLifeStats() { return m_LifeStats; }
    int GetNumRevealLetters() const { return m_nNumRevealLetters; }
    int GetNumTriedLetters() const { return m_nNumTriedLetters; }
    bool HasPendingUpdate() const { return m_bPendingUpdate; }
    uint32_t GetHoverTime() const { return m_dwHoverTime; }

    void ResetLevelStats();
    void ResetRevealLetters() { m_nNumRevealLetters = 0; }
    void ResetTriedLetters() { m_nNumTriedLetters = 0; }
    void AddRevealLetter(char ch);
    void AddTriedLetter(char ch);
    void UpdateStatsWithNewWord(const char* word, int points, int phraseLetters);

    bool FillUpdateStructure(PartyMsg_Update_struct* message) const;
    bool SendGameMessage_Update();
    bool SendServerMessage_FinalStats();
    bool SendGameMessage_FastChat(int id);
    bool SendGameMessage_Chat(const char* text, int flag);
    void SetNewUpdate(const PartyMsg_Update_struct& message);
    bool TakeUpdateStructureFromServer(const PartyMsg_Update_struct& message);

    // The panel's per-frame work: the local score, the pending update once the board is idle, and
    // the hover or click that opens the life-statistics pop-up.
    void Update();
    // The seat's panel on the left of the play screen, and its parts.
    void Draw();
    void DrawLocalScore();
    bool DisplayLifeStats();
    bool DrawLifeStats();
    void RemoveLifeStats();
    bool ExistLifeStats() const;

private:
    bool SendUpdate(bool roundEnd);
    void UpdateHover();

    bool m_bValid;
    bool m_bDirty;
    char m_sName[32];
    char m_sCurWord[16];
    int m_nCurWordPoints;
    int m_nAvatarIndex;
    int m_nGoIndex;
    int m_nBoIndex;
    int64_t m_nUnique;
    CNetPlayerStats m_GameStats;
    CNetPlayerStats m_LifeStats;
    char m_sBestWord[16];
    int m_nBestWordPoints;
    int m_nPhraseLetters;
    int m_nWords;
    int m_nPoints;
    char m_sRevealLetters[8];
    int m_nNumRevealLetters;
    char m_sTriedLetters[8];
    int m_nNumTriedLetters;
    bool m_bPendingUpdate;
    PartyMsg_Update_struct m_PendingUpdate;
    uint32_t m_dwHoverTime;
};
