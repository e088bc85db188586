// The dialog window on SDL: a plain window drawn through its window surface (no GL, so it works
// beside the game's context and on any video driver), a modal loop that takes the dialog's own
// input, and the click tracking of buttons (a click counts when the button is released over it).
#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>

#include "platform/host/DialogCanvas.h"
#include "platform/host/DialogHost.h"
#include "platform/host/QuitSignals.h"

namespace host {

namespace {

    bool s_bVideoUp = false;

    DialogControl* ControlAt(CDialogWindow* pDialog, int x, int y)
    {
        for (int i = 0; i < pDialog->GetControlCount(); i++) {
            DialogControl* c = pDialog->GetControl(i);
            const DialogControlDef& d = *c->pDef;
            if (x >= d.nX && x < d.nX + d.nW && y >= d.nY && y < d.nY + d.nH)
                return c;
        }
        return nullptr;
    }

    DialogControl* DefaultButton(CDialogWindow* pDialog)
    {
        for (int i = 0; i < pDialog->GetControlCount(); i++) {
            DialogControl* c = pDialog->GetControl(i);
            if (c->pDef->nKind == kCtlButton && c->pDef->bDefault)
                return c;
        }
        return nullptr;
    }

    // Escape and the close box: the Cancel button when there is one, else the default button.
    DialogControl* CancelButton(CDialogWindow* pDialog)
    {
        DialogControl* c = pDialog->FindControlById(2);
        return c && c->pDef->nKind == kCtlButton ? c : DefaultButton(pDialog);
    }

    void Present(CDialogWindow* pDialog, CDialogCanvas* pCanvas, int nPressedID)
    {
        SDL_Window* win = (SDL_Window*)pDialog->m_pWindow;
        DrawDialog(pDialog, pCanvas, nPressedID);
        SDL_Surface* dst = SDL_GetWindowSurface(win);
        if (!dst) {
            fprintf(stderr, "dialog: SDL_GetWindowSurface failed: %s\n", SDL_GetError());
            return;
        }
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom((void*)pCanvas->GetPixels(),
            pCanvas->GetWidth(), pCanvas->GetHeight(), 32, pCanvas->GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (src) {
            SDL_BlitSurface(src, nullptr, dst, nullptr);
            SDL_FreeSurface(src);
        }
        SDL_UpdateWindowSurface(win);
    }

    // Removes the last character (a whole UTF-8 sequence) of a field's text.
    void EraseLastChar(std::string* s)
    {
        if (s->empty())
            return;
        size_t i = s->size() - 1;
        while (i > 0 && ((unsigned char)(*s)[i] & 0xC0) == 0x80)
            i--;
        s->erase(i);
    }

    bool IsOurs(CDialogWindow* pDialog, Uint32 windowID)
    {
        // Input pushed without a window (tests, some drivers) belongs to the modal dialog too.
        return windowID == 0 || windowID == pDialog->m_nWindowID;
    }

} // namespace

bool SdlDialogOpen(CDialogWindow* pDialog)
{
    if (!s_bVideoUp) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            fprintf(stderr, "dialog: cannot start SDL video (driver '%s'): %s\n",
                getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "default", SDL_GetError());
            return false;
        }
        s_bVideoUp = true;
    }
    // The driver's own framebuffer, not one behind a GL renderer: the dialog then never loads or
    // unloads a GL driver of its own beside the game's context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const DialogDef* def = pDialog->GetDef();
    SDL_Window* win = SDL_CreateWindow(pDialog->m_sTitle.c_str(), SDL_WINDOWPOS_CENTERED,
        SDL_WINDOWPOS_CENTERED, def->nWidth, def->nHeight, SDL_WINDOW_HIDDEN);
    if (!win) {
        fprintf(stderr, "dialog: cannot create the window of the dialog '%s': %s\n", def->pszName,
            SDL_GetError());
        return false;
    }
    pDialog->m_pWindow = win;
    pDialog->m_nWindowID = SDL_GetWindowID(win);
    return true;
}

void SdlDialogClose(CDialogWindow* pDialog)
{
    if (pDialog->m_pWindow)
        SDL_DestroyWindow((SDL_Window*)pDialog->m_pWindow);
    pDialog->m_pWindow = nullptr;
    pDialog->m_nWindowID = 0;
}

void SdlDialogRun(CDialogWindow* pDialog, CDialogHandler* pHandler)
{
    SDL_Window* win = (SDL_Window*)pDialog->m_pWindow;
    if (!win)
        return;
    CDialogCanvas canvas;
    canvas.Init(pDialog->GetDef()->nWidth, pDialog->GetDef()->nHeight);
    SDL_SetWindowTitle(win, pDialog->m_sTitle.c_str());
    SDL_ShowWindow(win);
    SDL_RaiseWindow(win);
    SDL_StartTextInput();
    std::string sShownTitle = pDialog->m_sTitle;
    DialogControl* pPressed = nullptr; // the button the mouse went down on
    bool bPressedInside = false;
    bool bQuitSeen = false;
    bool bDone = false;
    Present(pDialog, &canvas, 0);
    while (!bDone) {
        SDL_Event ev;
        if (QuitSignalled()) {
            // The session is ending (see QuitSignals.h): the dialog is cancelled and closes
            // whatever its handler makes of that.
            if (DialogControl* pCancel = CancelButton(pDialog))
                if (int nPart = pDialog->Click(pCancel))
                    pHandler->OnControlHit(pDialog, pCancel, nPart);
            bQuitSeen = true;
            break;
        }
        if (!SDL_WaitEventTimeout(&ev, 100)) {
            if (pDialog->m_bDirty)
                Present(pDialog, &canvas, pPressed && bPressedInside ? pPressed->pDef->nID : 0);
            continue;
        }
        DialogControl* pHit = nullptr;
        switch (ev.type) {
        case SDL_QUIT:
            // The session is ending: leave the dialog as its close box would, and let the game see
            // the quit afterwards.
            bQuitSeen = true;
            pHit = CancelButton(pDialog);
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.windowID != pDialog->m_nWindowID)
                break;
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE)
                pHit = CancelButton(pDialog);
            else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED)
                pDialog->m_bDirty = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (!IsOurs(pDialog, ev.button.windowID) || ev.button.button != SDL_BUTTON_LEFT)
                break;
            {
                DialogControl* c = ControlAt(pDialog, ev.button.x, ev.button.y);
                if (c && c->bEnabled && c->pDef->nKind == kCtlEdit) {
                    pDialog->SetFocus(c);
                } else if (c && c->bEnabled && c->pDef->nKind != kCtlText) {
                    pPressed = c;
                    bPressedInside = true;
                    pDialog->m_bDirty = true;
                }
            }
            break;
        case SDL_MOUSEMOTION:
            if (pPressed && IsOurs(pDialog, ev.motion.windowID)) {
                bool bInside = ControlAt(pDialog, ev.motion.x, ev.motion.y) == pPressed;
                if (bInside != bPressedInside) {
                    bPressedInside = bInside;
                    pDialog->m_bDirty = true;
                }
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (pPressed && ev.button.button == SDL_BUTTON_LEFT) {
                if (IsOurs(pDialog, ev.button.windowID)
                    && ControlAt(pDialog, ev.button.x, ev.button.y) == pPressed)
                    pHit = pPressed;
                pPressed = nullptr;
                pDialog->m_bDirty = true;
            }
            break;
        case SDL_KEYDOWN:
            if (!IsOurs(pDialog, ev.key.windowID))
                break;
            switch (ev.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                pHit = DefaultButton(pDialog);
                break;
            case SDLK_ESCAPE:
                pHit = CancelButton(pDialog);
                break;
            case SDLK_TAB:
                pDialog->FocusNext();
                break;
            case SDLK_BACKSPACE:
                if (DialogControl* f = pDialog->GetFocus()) {
                    EraseLastChar(&f->sText);
                    pDialog->m_bDirty = true;
                }
                break;
            default:
                break;
            }
            break;
        case SDL_TEXTINPUT:
            if (!IsOurs(pDialog, ev.text.windowID))
                break;
            if (DialogControl* f = pDialog->GetFocus()) {
                std::string s = f->sText + ev.text.text;
                if (s.size() <= kDialogTextMax)
                    pDialog->SetText(f, s);
            }
            break;
        default:
            break;
        }
        if (pHit) {
            int nPart = pDialog->Click(pHit);
            if (nPart && pHandler->OnControlHit(pDialog, pHit, nPart))
                bDone = true;
        }
        if (pDialog->m_sTitle != sShownTitle) {
            sShownTitle = pDialog->m_sTitle;
            SDL_SetWindowTitle(win, sShownTitle.c_str());
        }
        if (!bDone && pDialog->m_bDirty)
            Present(pDialog, &canvas, pPressed && bPressedInside ? pPressed->pDef->nID : 0);
    }
    SDL_StopTextInput();
    SDL_HideWindow(win);
    if (bQuitSeen) {
        SDL_Event quit;
        SDL_zero(quit);
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

} // namespace host
