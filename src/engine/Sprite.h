// The dynamic object with a picture: it shows one frame of an image set at its position, steps
// through the set's frames and can run an animation on them. Nearly every moving thing in the game (letters,
// buttons, signs, score digits, fireworks) is a sprite.
#pragma once
#include "engine/AniProg.h"
#include "engine/Dynamic.h"

class CAni;
class CImage;
class CImageSet;
class CSound;

class CSprite : public CDynamic {
public:
    CSprite(CKez* kez, DWORD id, DWORD flags);
    ~CSprite() override;

    void Term() override;
    int GetType() override { return KEZTYPE_SPRITE; }
    using CDynamic::Init;
    int Init(int x, int y, int z, CLogic* logicTemplate) override;
    void Draw(CVirtPage* page) override;
    void Erase(CVirtPage* work, CVirtPage* back) override;
    void Swap(CViewPage* view, CVirtPage* work, CVirtPage* back) override;
    void SwapSafe(CViewPage* view, CVirtPage* work, CVirtPage* back) override;
    // The sprite's part of the engine state file (phase 4 saves, 7 loads), then the dynamic part.
    int Archive(CArchiver* archiver, int phase, DWORD a, LONG b) override;

    // Frames. Every operation but the set-taking SetImage forms does nothing without a set.
    void SetImage(int frame);
    void SetImage(CImageSet* set, int frame);
    void SetImage(CImageSet* set);
    // The set is stored even when the name is unknown; then frame and picture stay as they were.
    void SetImage(const char* setName, int frame);
    void SetImage(const char* setName);
    void SetFirstImage();
    void SetLastImage();
    void IncImage();
    void DecImage();
    void AddImage(int n);
    void SubImage(int n);
    int UnloadCurrentImage();
    CImage* GetImage() const { return m_pImage; }
    int GetImageIndex() const { return m_nImage; }
    CImageSet* GetImageSet() const { return m_pImageSet; }

    void SetSound(CSound* sound) { m_pSound = sound; }
    // 0 when the sound manager knows no sound of that name.
    int SetSound(const char* soundName);
    CSound* GetSound() const { return m_pSound; }
    // Starts the animation of that name at its first command, and with runNow runs that command at
    // once; 0 when the animation manager knows no such name.
    int SetAni(const char* aniName, int runNow);
    int SetAni(CAni* ani, int runNow);
    // Advances the animation by the frame time; a sprite's logic calls it once a frame. The user
    // value of the command in force, -1 without an animation.
    int UpdateAni() { return m_AniProg.Update(CKezObj::s_timeDelta); }
    bool HasAni() const { return m_AniProg.HasAni(); }
    bool IsAniFinished() const { return m_AniProg.IsFinished(); }

    // Whether the current picture, centred on the position, overlaps the view page.
    bool IsImageRectVisible() const;

private:
    int SaveSprite(CArchiver* archiver);
    int LoadSprite(CArchiver* archiver);
    // Shows one of the two areas a dirty-rectangle swap presents.
    void ShowSwapAreas(CViewPage* view, CVirtPage* work, bool safe);

    int m_nImage; // -1 when none
    CImageSet* m_pImageSet; // not owned
    CImage* m_pImage; // not owned; what Draw shows
    CSound* m_pSound; // not owned; kept with the sprite, never played by it
    CAniProg m_AniProg;
};
