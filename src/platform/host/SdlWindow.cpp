// Full screen uses the desktop's own mode and scales the picture, so switching never changes the
// screen's resolution and a crash never leaves the desktop at 1024 x 768.
#include "platform/host/SdlWindow.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/HostGL.h"
#include "platform/host/QuitSignals.h"

namespace host {

namespace {

    // SDL's video and the GL driver are started once and kept for the rest of the run: closing and
    // reopening the window (a full-screen rebuild, the tests) then does not reload Mesa, and leak
    // checks at exit can still name the driver's own allocations.
    // Loading the GL library on X makes a trial context. A driver that cannot come up (one that
    // cannot be mapped into a limited address space, say) makes that request fail with an X error,
    // and Xlib's default handler would end the program with only the protocol's words; the load
    // runs under a handler that notes the error instead, so the failure is said plainly.
    using XErrorHandlerFn = int (*)(void*, void*);
    using XSetErrorHandlerFn = XErrorHandlerFn (*)(XErrorHandlerFn);
    bool s_bLoadFailed = false;
    int NoteLoadError(void*, void*)
    {
        s_bLoadFailed = true;
        return 0;
    }

    bool StartVideo()
    {
        static bool s_bVideoUp = false;
        static bool s_bVideoRefused = false;
        if (s_bVideoUp)
            return true;
        if (s_bVideoRefused)
            return false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            fprintf(stderr, "host: cannot start SDL video (driver '%s'): %s\n",
                getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "default", SDL_GetError());
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        auto setHandler = driver && strcmp(driver, "x11") == 0
            ? (XSetErrorHandlerFn)dlsym(RTLD_DEFAULT, "XSetErrorHandler")
            : nullptr;
        s_bLoadFailed = false;
        XErrorHandlerFn before = setHandler ? setHandler(NoteLoadError) : nullptr;
        int loaded = SDL_GL_LoadLibrary(nullptr);
        if (setHandler)
            setHandler(before);
        if (loaded == 0 && s_bLoadFailed) {
            fprintf(stderr, "host: the OpenGL driver cannot make a context on this display (its own messages "
                            "above say why; too little memory is one cause): the game cannot draw\n");
            SDL_GL_UnloadLibrary();
            s_bVideoRefused = true;
            loaded = -1;
        } else if (loaded != 0)
            fprintf(stderr, "host: cannot load the OpenGL library: %s\n", SDL_GetError());
        if (loaded != 0) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        if (driver && strcmp(driver, "x11") == 0)
            WatchDisplayLoss();
        s_bVideoUp = true;
        return true;
    }

    // The GLX calls of a partial present, fetched by name so that no X header is needed: X11
    // displays and drawables pass as pointers and numbers.
    using GetDisplayFn = void* (*)();
    using GetDrawableFn = unsigned long (*)();
    using GetContextFn = void* (*)();
    using QueryContextFn = int (*)(void*, void*, int, int*);
    using QueryExtensionsFn = const char* (*)(void*, int);
    using CopySubBufferFn = void (*)(void*, unsigned long, int, int, int, int);
    using ErrorHandlerFn = int (*)(void*, void*);
    using SetErrorHandlerFn = ErrorHandlerFn (*)(ErrorHandlerFn);
    using SyncFn = int (*)(void*, int);
    constexpr int kGlxScreen = 0x800C;

    // A partial present copies from the driver's back buffer, which follows a window's new size only
    // some frames after the window has it (going full screen, say): a copy of the new size from the
    // old buffer is an X protocol error, which Xlib's default handler answers by ending the program.
    // So each copy runs under a handler of its own that only notes the error, and the caller then
    // presents the whole picture instead.
    bool s_bCopyFailed = false;
    int NoteCopyError(void*, void*)
    {
        s_bCopyFailed = true;
        return 0;
    }
    SetErrorHandlerFn s_pSetErrorHandler = nullptr;
    SyncFn s_pSync = nullptr;
    GetDisplayFn s_pCurrentDisplay = nullptr; // the context's display and drawable at each present
    GetDrawableFn s_pCurrentDrawable = nullptr;

    // glXCopySubBufferMESA when the window's context is a GLX one whose screen offers it: then a
    // few changed pixels reach the window without the whole picture going through the driver.
    // Null elsewhere (EGL, Wayland, the offscreen driver), where every present is a swap.
    CopySubBufferFn FindCopySubBuffer()
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || strcmp(driver, "x11") != 0 || SDL_GetHintBoolean("SDL_VIDEO_X11_FORCE_EGL", SDL_FALSE))
            return nullptr;
        auto display = (GetDisplayFn)SDL_GL_GetProcAddress("glXGetCurrentDisplay");
        auto context = (GetContextFn)SDL_GL_GetProcAddress("glXGetCurrentContext");
        auto query = (QueryContextFn)SDL_GL_GetProcAddress("glXQueryContext");
        auto extensions = (QueryExtensionsFn)SDL_GL_GetProcAddress("glXQueryExtensionsString");
        auto copy = (CopySubBufferFn)SDL_GL_GetProcAddress("glXCopySubBufferMESA");
        s_pSetErrorHandler = (SetErrorHandlerFn)dlsym(RTLD_DEFAULT, "XSetErrorHandler");
        s_pSync = (SyncFn)dlsym(RTLD_DEFAULT, "XSync");
        s_pCurrentDisplay = display;
        s_pCurrentDrawable = (GetDrawableFn)SDL_GL_GetProcAddress("glXGetCurrentDrawable");
        if (!display || !context || !query || !extensions || !copy || !s_pSetErrorHandler || !s_pSync)
            return nullptr;
        void* dpy = display();
        void* ctx = context();
        int screen = 0;
        if (!dpy || !ctx || query(dpy, ctx, kGlxScreen, &screen) != 0)
            return nullptr;
        const char* list = extensions(dpy, screen);
        const char* name = "GLX_MESA_copy_sub_buffer";
        for (const char* at = list; at && (at = strstr(at, name)) != nullptr; at += strlen(name)) {
            char after = at[strlen(name)];
            if ((at == list || at[-1] == ' ') && (after == ' ' || after == 0))
                return copy;
        }
        return nullptr;
    }

    // The Xlib calls that ask the X server whether a window manager runs, fetched by name as
    // the partial present's are; atoms and windows pass as numbers.
    using OpenDisplayFn = void* (*)(const char*);
    using CloseDisplayFn = int (*)(void*);
    using InternAtomFn = unsigned long (*)(void*, const char*, int);
    using DefaultRootFn = unsigned long (*)(void*);
    using GetPropertyFn = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long,
        unsigned long*, int*, unsigned long*, unsigned long*, unsigned char**);
    using FreeFn = int (*)(void*);
    constexpr unsigned long kXaAtom = 4, kXaWindow = 33;

    // A window property of 32-bit items (atoms, windows) as numbers; empty when it is not there,
    // or when the window is gone (noted by the handler, not fatal).
    std::vector<unsigned long> WindowProperty(void* dpy, unsigned long window, const char* name, unsigned long type)
    {
        std::vector<unsigned long> items;
        auto intern = (InternAtomFn)dlsym(RTLD_DEFAULT, "XInternAtom");
        auto get = (GetPropertyFn)dlsym(RTLD_DEFAULT, "XGetWindowProperty");
        auto release = (FreeFn)dlsym(RTLD_DEFAULT, "XFree");
        auto setHandler = (SetErrorHandlerFn)dlsym(RTLD_DEFAULT, "XSetErrorHandler");
        auto sync = (SyncFn)dlsym(RTLD_DEFAULT, "XSync");
        if (!intern || !get || !release || !setHandler || !sync)
            return items;
        unsigned long atom = intern(dpy, name, 1);
        if (!atom)
            return items;
        unsigned long actual = 0, count = 0, after = 0;
        int format = 0;
        unsigned char* data = nullptr;
        sync(dpy, 0);
        s_bCopyFailed = false;
        ErrorHandlerFn before = setHandler(NoteCopyError);
        int status = get(dpy, window, atom, 0, 1024, 0, type, &actual, &format, &count, &after, &data);
        sync(dpy, 0);
        setHandler(before);
        if (status == 0 && !s_bCopyFailed && actual == type && format == 32 && data)
            items.assign((unsigned long*)data, (unsigned long*)data + count);
        if (data)
            release(data);
        return items;
    }

    // Whether a window manager runs that puts a window in full screen when asked: it names its
    // own window on the root window and on that window (EWMH's check, which a manager that has
    // gone fails) and supports the full-screen state. Without one SDL's desktop full screen only
    // changes SDL's idea of the window's size: the X window keeps its own, and the picture drawn
    // for the display's size is cut off with the clicks landing beside it. Other drivers than
    // X11 grant full screen themselves.
    bool WindowManagerGivesFullScreen()
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || strcmp(driver, "x11") != 0)
            return true;
        auto open = (OpenDisplayFn)dlsym(RTLD_DEFAULT, "XOpenDisplay");
        auto close = (CloseDisplayFn)dlsym(RTLD_DEFAULT, "XCloseDisplay");
        auto root = (DefaultRootFn)dlsym(RTLD_DEFAULT, "XDefaultRootWindow");
        auto intern = (InternAtomFn)dlsym(RTLD_DEFAULT, "XInternAtom");
        if (!open || !close || !root || !intern)
            return true;
        void* dpy = open(nullptr);
        if (!dpy)
            return true;
        bool grants = false;
        std::vector<unsigned long> check = WindowProperty(dpy, root(dpy), "_NET_SUPPORTING_WM_CHECK", kXaWindow);
        if (check.size() == 1) {
            std::vector<unsigned long> own = WindowProperty(dpy, check[0], "_NET_SUPPORTING_WM_CHECK", kXaWindow);
            std::vector<unsigned long> supported = WindowProperty(dpy, root(dpy), "_NET_SUPPORTED", kXaAtom);
            unsigned long fullScreen = intern(dpy, "_NET_WM_STATE_FULLSCREEN", 1);
            grants = own.size() == 1 && own[0] == check[0] && fullScreen
                && std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
        }
        close(dpy);
        return grants;
    }

} // namespace

CSdlWindow::CSdlWindow()
    : m_pWindow(nullptr)
    , m_pContext(nullptr)
    , m_bVideoInit(false)
    , m_bFullScreen(false)
    , m_bCoverByHand(false)
    , m_bCentred(false)
    , m_pBusyCursor(nullptr)
    , m_nPictureWidth(0)
    , m_nPictureHeight(0)
    , m_pCopySubBuffer(nullptr)
    , m_nPartialPresent(0)
    , m_bResized(false)
{
}

CSdlWindow::~CSdlWindow()
{
    Close();
}

bool CSdlWindow::Open(const WindowDesc& desc)
{
    Close();
    if (desc.nWidth <= 0 || desc.nHeight <= 0) {
        fprintf(stderr, "host: cannot open a window of %d x %d\n", desc.nWidth, desc.nHeight);
        return false;
    }
    if (!StartVideo())
        return false;
    m_bVideoInit = true;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | (desc.bHidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    bool byHand = desc.bFullScreen && !WindowManagerGivesFullScreen();
    if (desc.bFullScreen && !byHand)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int pos = desc.bCentred ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
    m_pWindow
        = SDL_CreateWindow(desc.szTitle ? desc.szTitle : "", pos, pos, desc.nWidth, desc.nHeight, flags);
    if (!m_pWindow) {
        fprintf(stderr, "host: cannot create the %d x %d window: %s\n", desc.nWidth, desc.nHeight,
            SDL_GetError());
        Close();
        return false;
    }
    m_pContext = SDL_GL_CreateContext(m_pWindow);
    if (!m_pContext) {
        fprintf(stderr, "host: cannot create the OpenGL 2.1 context: %s\n", SDL_GetError());
        Close();
        return false;
    }
    if (SDL_GL_MakeCurrent(m_pWindow, (SDL_GLContext)m_pContext) != 0) {
        fprintf(stderr, "host: cannot make the OpenGL context current: %s\n", SDL_GetError());
        Close();
        return false;
    }
    const char* version = (const char*)glGetString(GL_VERSION);
    int major = 0, minor = 0;
    if (!version || sscanf(version, "%d.%d", &major, &minor) != 2 || major * 10 + minor < 21) {
        fprintf(stderr, "host: OpenGL 2.1 is needed, the driver gives '%s'\n", version ? version : "(none)");
        Close();
        return false;
    }
    // The frame timer paces the game; waiting for the display's refresh in the swap would stall it.
    SDL_GL_SetSwapInterval(0);
    m_bFullScreen = desc.bFullScreen;
    m_bCoverByHand = false;
    m_bCentred = desc.bCentred;
    m_nPictureWidth = desc.nWidth;
    m_nPictureHeight = desc.nHeight;
    m_bResized = false;
    if (byHand)
        CoverDisplay();
    // A desktop smaller than the picture (or than the picture and the window's frame) gets a
    // smaller window rather than one cut off at the screen's edge.
    if (!desc.bHidden)
        FitOnDesktop(desc.nWidth, desc.nHeight, desc.bCentred);
    return true;
}

void CSdlWindow::Close()
{
    if (m_pBusyCursor) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor((SDL_Cursor*)m_pBusyCursor);
        m_pBusyCursor = nullptr;
    }
    if (m_pContext) {
        SDL_GL_MakeCurrent(m_pWindow, nullptr);
        SDL_GL_DeleteContext((SDL_GLContext)m_pContext);
        m_pContext = nullptr;
    }
    if (m_pWindow) {
        SDL_DestroyWindow(m_pWindow);
        m_pWindow = nullptr;
    }
    m_bFullScreen = false;
    m_bCoverByHand = false;
    m_pCopySubBuffer = nullptr;
    m_nPartialPresent = 0;
}

bool CSdlWindow::MakeCurrent()
{
    if (!m_pContext)
        return false;
    if (SDL_GL_MakeCurrent(m_pWindow, (SDL_GLContext)m_pContext) != 0) {
        fprintf(stderr, "host: cannot make the OpenGL context current: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void CSdlWindow::Swap()
{
    if (m_pWindow)
        SDL_GL_SwapWindow(m_pWindow);
}

bool CSdlWindow::SwapParts(const int* xywh, int count)
{
    if (!m_pContext)
        return false;
    if (m_nPartialPresent == 0) {
        m_pCopySubBuffer = (void*)FindCopySubBuffer();
        m_nPartialPresent = m_pCopySubBuffer ? 1 : -1;
    }
    if (m_nPartialPresent < 0)
        return false;
    if (count <= 0 || !xywh)
        return true;
    int dw, dh;
    GetDrawableSize(&dw, &dh);
    void* dpy = s_pCurrentDisplay ? s_pCurrentDisplay() : nullptr;
    unsigned long d = s_pCurrentDrawable ? s_pCurrentDrawable() : 0;
    if (!dpy || !d)
        return false;
    glFlush();
    // Earlier requests' errors still go to the handler they were made under. All the parts of
    // one present share one handler and one wait for the server's answer.
    s_pSync(dpy, 0);
    s_bCopyFailed = false;
    ErrorHandlerFn before = s_pSetErrorHandler(NoteCopyError);
    for (int i = 0; i < count; i++) {
        int x = std::max(xywh[4 * i], 0), y = std::max(xywh[4 * i + 1], 0);
        int w = std::min(xywh[4 * i + 2] - (x - xywh[4 * i]), dw - x);
        int h = std::min(xywh[4 * i + 3] - (y - xywh[4 * i + 1]), dh - y);
        if (w <= 0 || h <= 0)
            continue;
        // GLX counts rows from the bottom.
        ((CopySubBufferFn)m_pCopySubBuffer)(dpy, d, x, dh - y - h, w, h);
    }
    s_pSync(dpy, 0);
    s_pSetErrorHandler(before);
    return !s_bCopyFailed;
}

bool CSdlWindow::KeepsBackBuffer()
{
    // Partial presents copy from the back buffer and leave it as it was; only a new size (which
    // the driver follows some frames later, making the back buffer again) loses it.
    if (m_bResized || m_bFullScreen || !SwapParts(nullptr, 0))
        return false;
    int dw, dh;
    GetDrawableSize(&dw, &dh);
    return dw == m_nPictureWidth && dh == m_nPictureHeight;
}

bool CSdlWindow::ReadPixels(int x, int y, int w, int h, BYTE* rgba)
{
    int dw, dh;
    GetDrawableSize(&dw, &dh);
    if (!m_pContext || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > dw || y + h > dh) {
        fprintf(
            stderr, "host: cannot read %d x %d pixels at (%d, %d) of a %d x %d window\n", w, h, x, y, dw, dh);
        return false;
    }
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    PFNGLBINDFRAMEBUFFERPROC bind = (PFNGLBINDFRAMEBUFFERPROC)GetGLProc("glBindFramebuffer");
    if (fbo && bind)
        bind(GL_FRAMEBUFFER, 0);
    GLint readBuffer = GL_BACK, packAlign = 4;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlign);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom.
    std::vector<BYTE> rows((size_t)w * h * 4);
    glReadPixels(x, dh - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    size_t pitch = (size_t)w * 4;
    for (int r = 0; r < h; r++)
        std::copy(rows.begin() + (h - 1 - r) * pitch, rows.begin() + (h - r) * pitch, rgba + r * pitch);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlign);
    glReadBuffer(readBuffer);
    if (fbo && bind)
        bind(GL_FRAMEBUFFER, (GLuint)fbo);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        fprintf(stderr, "host: reading the window's pixels failed with GL error 0x%04X\n", err);
        return false;
    }
    return true;
}

void* CSdlWindow::GetGLProc(const char* name)
{
    return m_pContext ? SDL_GL_GetProcAddress(name) : nullptr;
}

void CSdlWindow::GetDrawableSize(int* w, int* h) const
{
    *w = *h = 0;
    if (m_pWindow)
        SDL_GL_GetDrawableSize(m_pWindow, w, h);
}

void CSdlWindow::GetPictureSize(int* w, int* h) const
{
    *w = m_nPictureWidth;
    *h = m_nPictureHeight;
}

void CSdlWindow::GetViewport(int* x, int* y, int* w, int* h) const
{
    int dw, dh;
    GetDrawableSize(&dw, &dh);
    FitPicture(dw, dh, m_nPictureWidth, m_nPictureHeight, x, y, w, h);
}

void CSdlWindow::WindowToPicture(int wx, int wy, int* x, int* y) const
{
    *x = wx;
    *y = wy;
    if (!m_pWindow)
        return;
    int ww, wh, dw, dh;
    SDL_GetWindowSize(m_pWindow, &ww, &wh);
    GetDrawableSize(&dw, &dh);
    int vx, vy, vw, vh;
    GetViewport(&vx, &vy, &vw, &vh);
    if (ww <= 0 || wh <= 0 || vw <= 0 || vh <= 0)
        return;
    // Window points to drawable pixels (they differ on high-density screens), then into the picture.
    long long px = (long long)wx * dw / ww - vx;
    long long py = (long long)wy * dh / wh - vy;
    *x = (int)(px * m_nPictureWidth / vw);
    *y = (int)(py * m_nPictureHeight / vh);
}

bool CSdlWindow::SetFullScreen(bool on)
{
    if (!m_pWindow)
        return false;
    if (on == m_bFullScreen)
        return true;
    if (on && !WindowManagerGivesFullScreen()) {
        m_bFullScreen = true;
        m_bResized = true;
        CoverDisplay();
        return true;
    }
    if (!m_bCoverByHand && SDL_SetWindowFullscreen(m_pWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        fprintf(stderr, "host: cannot switch the window %s: %s\n", on ? "to full screen" : "to a window",
            SDL_GetError());
        return false;
    }
    m_bFullScreen = on;
    m_bCoverByHand = false;
    m_bResized = true;
    if (!on)
        FitOnDesktop(m_nPictureWidth, m_nPictureHeight, m_bCentred);
    return true;
}

void CSdlWindow::CoverDisplay()
{
    int display = SDL_GetWindowDisplayIndex(m_pWindow);
    SDL_Rect all;
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &all) != 0) {
        fprintf(stderr, "host: cannot read the display's bounds for full screen: %s\n", SDL_GetError());
        return;
    }
    m_bCoverByHand = true;
    SDL_SetWindowPosition(m_pWindow, all.x, all.y);
    SDL_SetWindowSize(m_pWindow, all.w, all.h);
    SDL_RaiseWindow(m_pWindow);
}

void CSdlWindow::GetContentBounds(int* x, int* y, int* w, int* h) const
{
    *x = *y = *w = *h = 0;
    if (!m_pWindow)
        return;
    SDL_GetWindowPosition(m_pWindow, x, y);
    SDL_GetWindowSize(m_pWindow, w, h);
}

void CSdlWindow::SetContentBounds(int x, int y, int w, int h)
{
    // SDL's desktop full screen places the window itself; a size given now would only become the
    // size of the next windowed spell.
    if (!m_pWindow || m_bFullScreen || w <= 0 || h <= 0)
        return;
    SDL_SetWindowPosition(m_pWindow, x, y);
    FitOnDesktop(w, h, false);
}

void CSdlWindow::CentreOnScreen()
{
    if (!m_pWindow || m_bFullScreen)
        return;
    int w, h;
    SDL_GetWindowSize(m_pWindow, &w, &h);
    FitOnDesktop(w, h, true);
}

void CSdlWindow::FitOnDesktop(int wantW, int wantH, bool centre)
{
    if (!m_pWindow || m_bFullScreen)
        return;
    // The frame's size arrives from the window manager as a property of the shown window.
    SDL_PumpEvents();
    int display = SDL_GetWindowDisplayIndex(m_pWindow);
    SDL_Rect free;
    if (display < 0
        || (SDL_GetDisplayUsableBounds(display, &free) != 0 && SDL_GetDisplayBounds(display, &free) != 0))
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_pWindow, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    ScreenRect fit = FitWindow(ScreenRect { free.x, free.y, free.w, free.h }, left, top, right, bottom, wantW, wantH);
    int w = 0, h = 0;
    SDL_GetWindowSize(m_pWindow, &w, &h);
    if (fit.w != w || fit.h != h) {
        SDL_SetWindowSize(m_pWindow, fit.w, fit.h);
        m_bResized = true;
    }
    // Where a window had to shrink, the place asked for is no longer one it fits in.
    if (centre || fit.w != wantW || fit.h != wantH)
        SDL_SetWindowPosition(m_pWindow, fit.x, fit.y);
}

void CSdlWindow::SetTitle(const char* title)
{
    if (m_pWindow)
        SDL_SetWindowTitle(m_pWindow, title ? title : "");
}

void CSdlWindow::Show(bool show)
{
    if (!m_pWindow)
        return;
    if (show) {
        SDL_ShowWindow(m_pWindow);
        SDL_RaiseWindow(m_pWindow);
    } else
        SDL_HideWindow(m_pWindow);
}

void CSdlWindow::Minimise()
{
    if (m_pWindow)
        SDL_MinimizeWindow(m_pWindow);
}

void CSdlWindow::ShowCursor(bool show)
{
    if (m_bVideoInit)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void CSdlWindow::SetBusyCursor(bool busy)
{
    if (!m_pWindow)
        return;
    if (busy && !m_pBusyCursor)
        m_pBusyCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    // Without a watch (a driver that has no cursors) the arrow stays.
    SDL_SetCursor(busy && m_pBusyCursor ? (SDL_Cursor*)m_pBusyCursor : SDL_GetDefaultCursor());
}

void CSdlWindow::WarpMouse(int x, int y)
{
    if (!m_pWindow)
        return;
    int ww, wh, dw, dh, vx, vy, vw, vh;
    SDL_GetWindowSize(m_pWindow, &ww, &wh);
    GetDrawableSize(&dw, &dh);
    GetViewport(&vx, &vy, &vw, &vh);
    if (m_nPictureWidth <= 0 || m_nPictureHeight <= 0 || dw <= 0 || dh <= 0)
        return;
    long long px = vx + (long long)x * vw / m_nPictureWidth;
    long long py = vy + (long long)y * vh / m_nPictureHeight;
    SDL_WarpMouseInWindow(m_pWindow, (int)(px * ww / dw), (int)(py * wh / dh));
}

bool CSdlWindow::GetDesktopMode(DisplayMode* mode)
{
    // The screen can be measured before the window opens (to place it).
    if (!m_bVideoInit)
        m_bVideoInit = StartVideo();
    SDL_DisplayMode m;
    if (!m_bVideoInit || SDL_GetDesktopDisplayMode(0, &m) != 0) {
        fprintf(stderr, "host: cannot read the display's mode: %s\n", SDL_GetError());
        return false;
    }
    mode->nWidth = m.w;
    mode->nHeight = m.h;
    mode->nRefresh = m.refresh_rate;
    return true;
}

bool CSdlWindow::GetDisplayModes(std::vector<DisplayMode>* modes)
{
    modes->clear();
    int n = m_bVideoInit ? SDL_GetNumDisplayModes(0) : -1;
    if (n < 0) {
        fprintf(stderr, "host: cannot list the display's modes: %s\n", SDL_GetError());
        return false;
    }
    for (int i = 0; i < n; i++) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0)
            modes->push_back(DisplayMode { m.w, m.h, m.refresh_rate });
    }
    return true;
}

DWORD CSdlWindow::GetWindowId() const
{
    return m_pWindow ? SDL_GetWindowID(m_pWindow) : 0;
}

} // namespace host
