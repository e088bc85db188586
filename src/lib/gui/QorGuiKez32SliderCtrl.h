// The sliders the options screen shows, drawn by the engine from one image set: frame 2 the track
// and frame 1 the thumb, painted as fixed tiles when the slider changes, or, without a painted
// track, the thumb as a sprite that follows the value.
#pragma once
#include "lib/gui/QorGuiSliderCtrl.h"

class CImageSet;
class CKez;
class CSprite;

class CQorGuiKez32SliderCtrl : public CQorGuiSliderCtrl {
public:
    CQorGuiKez32SliderCtrl();
    ~CQorGuiKez32SliderCtrl() override;

    void Term() override;
    void Clear() override;
    bool Draw() override;
    bool PlayGuiSound() override;

    using CQorGuiSliderCtrl::Init;
    // The thumb is the set's first picture; the rectangle is the track grown by half the thumb. The
    // track picture is drawn centred on (trackX, trackY) when drawTrack is set.
    virtual bool Init(int id, int pressCommand, int changeCommand, int releaseCommand, CKez* kez,
        CImageSet* set, int x1, int y1, int x2, int y2, int min, int max, int value, int trackX, int trackY,
        bool drawTrack, HWND wnd, int sound, int flags);
    virtual bool Init(int id, int pressCommand, int changeCommand, int releaseCommand, CKez* kez,
        const char* setName, int x1, int y1, int x2, int y2, int min, int max, int value, int trackX,
        int trackY, bool drawTrack, HWND wnd, int sound, int flags);

    // The thumb sprite, null until the first draw without a track or once the engine deleted it.
    CSprite* GetThumbSprite();

protected:
    CKez* m_pKez;
    CImageSet* m_pImageSet;
    CSprite* m_pThumbSprite; // reached again only through its brand
    int m_nThumbSpriteBrand;
    int m_nTrackX, m_nTrackY;
    bool m_bDrawTrack;
};
