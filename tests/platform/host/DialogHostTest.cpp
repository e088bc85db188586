// The dialog host: the built-in definitions, the picture a dialog draws (text from the DejaVu fonts,
// control states), and the real modal window on SDL's offscreen driver driven by queued input.
#include <gtest/gtest.h>

#include <csignal>

#include <SDL2/SDL.h>
#include <set>
#include <string>
#include <vector>

#include "platform/host/DialogCanvas.h"
#include "platform/host/DialogHost.h"
#include "platform/host/QuitSignals.h"

using namespace host;

namespace {

// Counts the pixels of a rectangle that are darker than the dialog's grey.
int DarkPixels(const CDialogCanvas& c, int x, int y, int w, int h)
{
    int n = 0;
    for (int yy = y; yy < y + h; yy++) {
        for (int xx = x; xx < x + w; xx++) {
            if ((c.GetPixel(xx, yy) & 0xFF) < 0x80)
                n++;
        }
    }
    return n;
}

const DialogControlDef& DefOf(const DialogDef* d, int id)
{
    for (int i = 0; i < d->nControls; i++) {
        if (d->pControls[i].nID == id)
            return d->pControls[i];
    }
    static DialogControlDef none = {};
    return none;
}

} // namespace

TEST(DialogDefs, TheGamesDialogsHaveTheControlsTheirProceduresUse)
{
    EXPECT_EQ(FindDialogDef("GET_NUMBER"), nullptr); // nothing until loaded
    LoadDialogDefs();
    struct {
        const char* pszName;
        std::vector<int> ids;
    } kWant[] = {
        { "STARTUP_OPTIONS", { 1, 2, 1002, 1004, 1006, 1008, 1009, 1010, 1011, 1012, 1013, 1014 } },
        { "GET_NUMBER", { 1, 2, 1001, 1002 } },
        { "GET_STRING", { 1, 2, 1001, 1021 } },
    };
    for (const auto& w : kWant) {
        const DialogDef* d = FindDialogDef(w.pszName);
        ASSERT_NE(d, nullptr) << w.pszName;
        std::set<int> ids;
        int nDefaults = 0;
        for (int i = 0; i < d->nControls; i++) {
            const DialogControlDef& c = d->pControls[i];
            if (c.nID) {
                EXPECT_TRUE(ids.insert(c.nID).second) << w.pszName << " repeats " << c.nID;
            }
            nDefaults += c.bDefault;
            // Every control lies inside the window.
            EXPECT_GE(c.nX, 0);
            EXPECT_GE(c.nY, 0);
            EXPECT_LE(c.nX + c.nW, d->nWidth) << c.nID;
            EXPECT_LE(c.nY + c.nH, d->nHeight) << c.nID;
        }
        EXPECT_EQ(ids, std::set<int>(w.ids.begin(), w.ids.end())) << w.pszName;
        EXPECT_EQ(nDefaults, 1) << w.pszName;
        EXPECT_TRUE(DefOf(d, 1).bDefault);
    }
    const DialogDef* s = FindDialogDef("STARTUP_OPTIONS");
    EXPECT_EQ(DefOf(s, 1002).nKind, kCtlRadio);
    EXPECT_EQ(DefOf(s, 1002).nGroup, DefOf(s, 1004).nGroup);
    EXPECT_EQ(DefOf(s, 1014).nKind, kCtlButton);
    EXPECT_EQ(FindDialogDef("NOPE"), nullptr);
}

TEST(DialogCanvas, DrawsTextInTheFontAndShowsEachControlsState)
{
    LoadDialogDefs();
    const DialogDef* def = FindDialogDef("STARTUP_OPTIONS");
    CDialogWindow dlg;
    dlg.Init(def);
    CDialogCanvas canvas;
    ASSERT_TRUE(canvas.Init(def->nWidth, def->nHeight));
    EXPECT_GT(canvas.TextWidth("Start", false), 20);
    EXPECT_GT(canvas.TextWidth("Start", true), canvas.TextWidth("Start", false));
    EXPECT_EQ(canvas.TextWidth("", false), 0);

    dlg.FindControlById(1008)->nValue = 1;
    dlg.FindControlById(1009)->nValue = 2;
    DrawDialog(&dlg, &canvas, 0);
    EXPECT_FALSE(dlg.m_bDirty);
    EXPECT_EQ(canvas.GetPixel(2, 2), 0xFFECECECu);
    // The OK button's label is drawn, and the outline of the default button is blue.
    const DialogControlDef& ok = DefOf(def, 1);
    EXPECT_GT(DarkPixels(canvas, ok.nX + 4, ok.nY + 4, ok.nW - 8, ok.nH - 8), 20);
    EXPECT_EQ(canvas.GetPixel(ok.nX, ok.nY), 0xFF2060C0u);
    // Check boxes: filled when on, a bar when mixed, white when off.
    auto boxCentre = [&](int id) {
        const DialogControlDef& d = DefOf(def, id);
        return canvas.GetPixel(d.nX + 6, d.nY + d.nH / 2);
    };
    EXPECT_EQ(boxCentre(1008), 0xFF101010u);
    EXPECT_EQ(boxCentre(1011), 0xFFFFFFFFu);
    const DialogControlDef& mixed = DefOf(def, 1009);
    EXPECT_EQ(canvas.GetPixel(mixed.nX + 6, mixed.nY + (mixed.nH - 13) / 2 + 3), 0xFFFFFFFFu);
    // A disabled control is drawn in grey: no dark pixels in its label.
    const DialogControlDef& blits = DefOf(def, 1006);
    EXPECT_GT(DarkPixels(canvas, blits.nX + 19, blits.nY, blits.nW - 19, blits.nH), 20);
    dlg.FindControlById(1006)->bEnabled = false;
    DrawDialog(&dlg, &canvas, 0);
    EXPECT_EQ(DarkPixels(canvas, blits.nX + 19, blits.nY, blits.nW - 19, blits.nH), 0);
}

TEST(DialogCanvas, LongTextsWrapInsideTheirRectangleAndFieldsShowTheirEnd)
{
    LoadDialogDefs();
    const DialogDef* def = FindDialogDef("GET_STRING");
    CDialogWindow dlg;
    dlg.Init(def);
    CDialogCanvas canvas;
    ASSERT_TRUE(canvas.Init(def->nWidth, def->nHeight));
    const DialogControlDef& prompt = DefOf(def, 1001);
    dlg.SetText(
        dlg.FindControlById(1001), "A prompt long enough to need a second line when it is drawn in this box");
    dlg.SetText(dlg.FindControlById(1021), std::string(200, 'W') + "end");
    EXPECT_EQ(dlg.FindControlById(1021)->sText.size(), 203u);
    DrawDialog(&dlg, &canvas, 0);
    int firstLine = DarkPixels(canvas, prompt.nX, prompt.nY, prompt.nW, canvas.LineHeight());
    int secondLine
        = DarkPixels(canvas, prompt.nX, prompt.nY + canvas.LineHeight(), prompt.nW, canvas.LineHeight());
    EXPECT_GT(firstLine, 50);
    EXPECT_GT(secondLine, 20);
    // Nothing spills past the prompt's right edge.
    EXPECT_EQ(
        DarkPixels(canvas, prompt.nX + prompt.nW, prompt.nY, def->nWidth - prompt.nX - prompt.nW, prompt.nH),
        0);
    // The field has the focus (blue outline) and the caret sits near its right end.
    const DialogControlDef& field = DefOf(def, 1021);
    EXPECT_EQ(canvas.GetPixel(field.nX, field.nY + 5), 0xFF2060C0u);
    EXPECT_GT(DarkPixels(canvas, field.nX + field.nW - 40, field.nY + 3, 36, field.nH - 6), 10);
    // Texts are held to the control limit.
    dlg.SetText(dlg.FindControlById(1021), std::string(400, 'x'));
    EXPECT_EQ(dlg.FindControlById(1021)->sText.size(), (size_t)kDialogTextMax);
}

namespace {

class CHitLog : public CDialogHandler {
public:
    bool OnControlHit(CDialogWindow*, DialogControl* c, int nPart) override
    {
        m_hits.push_back(c->pDef->nID);
        m_parts.push_back(nPart);
        return c->pDef->nID == m_nEndOn;
    }
    bool OnCommand(CDialogWindow*, DWORD) override { return false; }
    std::vector<int> m_hits;
    std::vector<int> m_parts;
    int m_nEndOn = 1;
};

void PushKey(SDL_Keycode key, Uint32 windowID)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = windowID;
    ev.key.keysym.sym = key;
    SDL_PushEvent(&ev);
}

void PushClick(int x, int y, Uint32 windowID)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_MOUSEBUTTONDOWN;
    ev.button.windowID = windowID;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = x;
    ev.button.y = y;
    SDL_PushEvent(&ev);
    ev.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&ev);
}

void PushText(const char* text, Uint32 windowID)
{
    SDL_Event ev;
    SDL_zero(ev);
    ev.type = SDL_TEXTINPUT;
    ev.text.windowID = windowID;
    SDL_strlcpy(ev.text.text, text, sizeof(ev.text.text));
    SDL_PushEvent(&ev);
}

} // namespace

TEST(SdlDialog, TheModalWindowTakesClicksTypingAndKeys)
{
    LoadDialogDefs();
    const DialogDef* def = FindDialogDef("GET_NUMBER");
    CDialogWindow dlg;
    dlg.Init(def);
    ASSERT_TRUE(DialogHost::Open(&dlg)) << SDL_GetError();
    ASSERT_NE(dlg.m_nWindowID, 0u);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    Uint32 id = dlg.m_nWindowID;
    const DialogControlDef& cancel = DefOf(def, 2);
    PushText("12", id);
    PushText("3", id);
    PushKey(SDLK_BACKSPACE, id);
    PushClick(cancel.nX + 5, cancel.nY + 5, id); // Cancel: not ending
    PushClick(cancel.nX + 5, cancel.nY + 5, id + 100); // another window's click: ignored
    PushKey(SDLK_ESCAPE, id); // Cancel again
    PushKey(SDLK_RETURN, 0); // the default button: ends
    CHitLog log;
    DialogHost::RunModal(&dlg, &log);
    EXPECT_EQ(log.m_hits, (std::vector<int> { 2, 2, 1 }));
    EXPECT_EQ(log.m_parts, (std::vector<int> { kPartButton, kPartButton, kPartButton }));
    EXPECT_EQ(dlg.FindControlById(1002)->sText, "12");

    // A quit while the dialog is up presses Cancel and reaches the game afterwards.
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    log.m_nEndOn = 2;
    DialogHost::RunModal(&dlg, &log);
    EXPECT_EQ(log.m_hits.back(), 2);
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // So does the session's signal, and the dialog ends even where its handler keeps it open
    // after Cancel.
    log.m_nEndOn = 1;
    log.m_hits.clear();
    SetQuitSignalled(SIGTERM);
    DialogHost::RunModal(&dlg, &log);
    SetQuitSignalled(0);
    EXPECT_EQ(log.m_hits, (std::vector<int> { 2 }));
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    DialogHost::Close(&dlg);
    EXPECT_EQ(dlg.m_pWindow, nullptr);
}
