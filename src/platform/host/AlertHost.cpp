// The default button answers Return and the cancel button Escape. The box has no parent window, so
// it is centred on the screen.
#include "platform/host/AlertHost.h"

#include <SDL.h>
#include <cstdio>

namespace host {
namespace {

    AlertHost::ResponderFn s_pfnResponder = nullptr;
    void* s_pResponderCtx = nullptr;

    const char* KindName(AlertKind nKind)
    {
        switch (nKind) {
        case kAlertPlain:
            return "alert";
        case kAlertNote:
            return "note";
        case kAlertCaution:
            return "caution";
        case kAlertStop:
            return "stop";
        }
        return "alert";
    }

} // namespace

void AlertHost::SetResponder(ResponderFn fn, void* ctx)
{
    s_pfnResponder = fn;
    s_pResponderCtx = fn ? ctx : nullptr;
}

int AlertHost::CancelAnswer(AlertButtons nButtons)
{
    switch (nButtons) {
    case kAlertOk:
        return kAlertIdOk;
    case kAlertOkCancel:
        return kAlertIdCancel;
    case kAlertYesNo:
        return kAlertIdNo;
    }
    return kAlertIdOk;
}

int AlertHost::Show(const AlertRequest& req)
{
    if (s_pfnResponder)
        return s_pfnResponder(s_pResponderCtx, req);

    Uint32 dwFlags = 0;
    switch (req.m_nKind) {
    case kAlertPlain:
        break;
    case kAlertNote:
        dwFlags = SDL_MESSAGEBOX_INFORMATION;
        break;
    case kAlertCaution:
        dwFlags = SDL_MESSAGEBOX_WARNING;
        break;
    case kAlertStop:
        dwFlags = SDL_MESSAGEBOX_ERROR;
        break;
    }
    // Laid out left to right in array order, so the default button stands last, on the right.
    SDL_MessageBoxButtonData buttons[2];
    int nButtons = 0;
    if (req.m_nButtons != kAlertOk) {
        bool bYesNo = req.m_nButtons == kAlertYesNo;
        buttons[nButtons++] = { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, bYesNo ? kAlertIdNo : kAlertIdCancel,
            bYesNo ? "No" : "Cancel" };
        buttons[nButtons++] = { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, bYesNo ? kAlertIdYes : kAlertIdOk,
            bYesNo ? "Yes" : "OK" };
    } else {
        buttons[nButtons++]
            = { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAlertIdOk,
                  "OK" };
    }
    std::string sMessage = req.m_sText.empty() ? req.m_sCaption : req.m_sCaption + "\n\n" + req.m_sText;
    SDL_MessageBoxData data;
    SDL_zero(data);
    data.flags = dwFlags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr;
    data.title = req.m_sCaption.c_str();
    data.message = sMessage.c_str();
    data.numbuttons = nButtons;
    data.buttons = buttons;
    int nPressed = -1;
    if (SDL_ShowMessageBox(&data, &nPressed) != 0) {
        fprintf(stderr, "alert: SDL_ShowMessageBox failed (%s); the %s was: %s\n", SDL_GetError(),
            KindName(req.m_nKind), sMessage.c_str());
        return CancelAnswer(req.m_nButtons);
    }
    return nPressed < 0 ? CancelAnswer(req.m_nButtons) : nPressed;
}

} // namespace host
