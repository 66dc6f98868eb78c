#pragma once

struct SDL_Window;
union SDL_Event;

namespace Brask::Engine::WindowWatch {

// Tells when a window on an X display has been destroyed from outside, as happens when it is closed with no window
// manager to ask the game first. X reports what is then done to the window as errors, which would end the process;
// while a window is watched they are logged instead. Elsewhere these do nothing.

void Begin(SDL_Window* window);
/// Whether the event says that the watched window is gone.
bool IsDestroyedBy(const SDL_Event& event);
/// The window is gone, as an event said or an error showed.
bool IsLost();
/// After the window and its display are closed.
void End();

}  // namespace Brask::Engine::WindowWatch
