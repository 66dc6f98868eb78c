/*
 * Learns of the loss of an X window in two ways: from a `DestroyNotify` event given to
 * `IsDestroyedBy`, or from an X error that names the window. Both set one flag, which `IsLost`
 * reads. The state is shared by the process, as is Xlib's error handler, so one window can be
 * watched at a time.
 */
#include "engine/platform/window_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "core/engine_log.h"
#include "core/global.h"

namespace Brask::Engine::WindowWatch {
namespace {

struct Watch {
    ::Window Window = 0;
    bool IsLost = false;
    XErrorHandler Previous = nullptr;
    bool IsInstalled = false;
};

int OnError(Display* display, XErrorEvent* error) {
    Watch& watch = Global<Watch>::Get();
    if (error->resourceid == watch.Window) watch.IsLost = true;
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    EngineLog::Warning(fmt::format("The display refused a request ({}, opcode {})", text, error->request_code));
    return 0;
}

}  // namespace

void Begin(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL fills in the structure only if it states the version that it was compiled for.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Watch& watch = Global<Watch>::Get();
    watch = {.Window = info.info.x11.window, .Previous = XSetErrorHandler(&OnError), .IsInstalled = true};
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, watch.Window, &attributes)) {  // Adds to what SDL listens for.
        // The call replaces this client's whole mask, so without the old bits SDL would stop
        // getting input from the window.
        XSelectInput(info.info.x11.display, watch.Window, attributes.your_event_mask | StructureNotifyMask);
    }
    // SDL does not queue raw window system events unless they are enabled.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool IsDestroyedBy(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    Watch& watch = Global<Watch>::Get();
    if (x.type == DestroyNotify && x.xdestroywindow.window == watch.Window) watch.IsLost = true;
    return watch.IsLost;
}

bool IsLost() {
    const Watch* watch = Global<Watch>::TryGet();
    return watch && watch->IsLost;
}

void End() {
    Watch* watch = Global<Watch>::TryGet();
    // Without an installed handler there is none to put back, and passing null would reset Xlib to
    // its default one.
    if (!watch || !watch->IsInstalled) return;
    XSetErrorHandler(watch->Previous);
    *watch = {};
}

}  // namespace Brask::Engine::WindowWatch
