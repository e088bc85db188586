// The options dialog: sound and music volumes that act while the sliders move, check boxes for full
// screen, game tips, no contact with the high-score server and the two phrase-download choices, a
// button that clears the local high-score tables, and OK and Cancel. OK applies the boxes to the
// options and the profile; Cancel puts back the volumes the dialog found.
#pragma once
#include "game/shell/MessageBoxState.h"

class COptionsState : public CMessageBoxState {
public:
    COptionsState();
    static void Do(bool darken);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnRePaint(bool fromDialog) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;
    void GetGameSettings(bool displayModeOnly);
    void SetGameSettings();

    CMessageBoxRadioCtrl* GetFullScreenBox() const { return m_pFullScreen; }
    CMessageBoxRadioCtrl* GetTipsBox() const { return m_pTips; }
    CMessageBoxRadioCtrl* GetNoServerBox() const { return m_pNoServer; }
    CMessageBoxRadioCtrl* GetAlwaysDownloadBox() const { return m_pAlwaysDownload; }
    CMessageBoxRadioCtrl* GetNeverDownloadBox() const { return m_pNeverDownload; }
    CMessageBoxSliderCtrl* GetSoundSlider() const { return m_pSoundSlider; }
    CMessageBoxSliderCtrl* GetMusicSlider() const { return m_pMusicSlider; }

private:
    void Close(int command);

    CMessageBoxRadioCtrl* m_pFullScreen; // all owned by the dialog's GUI manager
    CMessageBoxRadioCtrl* m_pTips;
    CMessageBoxRadioCtrl* m_pNoServer; // null when the build forbids online high scores
    CMessageBoxRadioCtrl* m_pAlwaysDownload;
    CMessageBoxRadioCtrl* m_pNeverDownload;
    CMessageBoxSliderCtrl* m_pMusicSlider;
    CMessageBoxSliderCtrl* m_pSoundSlider;
    int m_nSoundVolume, m_nMusicVolume;
    int m_nInitialSoundVolume, m_nInitialMusicVolume;
    bool m_bNoServer;
    bool m_bFullScreen;
    bool m_bInitialFullScreen;
    bool m_bTips;
    bool m_bAlwaysDownload, m_bNeverDownload;
};
