#pragma once

#include <saverkit/OpenGLView.h>
#include <saverkit/Screen.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace saverkit {

class GraphicsContext;

// Every hook a host installs into the kit, in one place. Only a host (and the tests that play
// one) includes this; the modules read what it sets through the public headers
// (GraphicsContext::currentContext(), Screen::screens(), Clock::now(), their defaults, beep()).
// Each service keeps its state in its own source file.
struct HostServices {
    // The current graphics context, which the drawing calls go to. The host makes a view's
    // context current around each frame; null outside a frame.
    static void setCurrentContext(GraphicsContext* context);

    // How OpenGL contexts are made. The default is headless (EGL on Mesa's surfaceless
    // platform): a compatibility-profile context rendering into an off-screen buffer, needing no
    // display, in which fixed-function GL 1.1 and GLU work. The on-screen host installs its own,
    // and an empty factory restores the default. The factory sees the view's frame; a factory
    // that returns null gets a headless context.
    using ContextFactory
        = std::function<std::unique_ptr<OpenGLContext>(OpenGLView& view, const OpenGLPixelFormat& format)>;
    static void setContextFactory(ContextFactory factory);

    // The screens: replaces the list; the first entry is the main screen.
    static void setScreens(std::vector<Screen> screens);

    // The bell that beep() sounds: the host's ringer; null means headless, where a beep is
    // counted and logged as "beep".
    using Ringer = void (*)();
    static void setRinger(Ringer ringer);

    // The clock Clock::now() reads: time() in a live host; a frame-driven virtual clock under
    // `saverhost render`, reading 1,000,000,000 + floor(n / fps) during frame n.
    static void useLiveClock();
    static void useVirtualClock(double framesPerSecond);  // frame 0 until setClockFrame()
    static void setClockFrame(long frame);

    // Where the settings stores live. Takes effect for stores made afterwards.
    static void setConfigDirectory(const std::string& directory);
    static std::string configDirectory();
    // Whether a settings store logs a save that fails (it does by default). A host that reports
    // each failed save itself, as the command line does in its one error line, turns it off.
    static void setSaveFailuresLogged(bool logged);
    // While held, a store's synchronize() keeps its changes in memory and succeeds: for a host
    // that lets a module's first run fill a store and only then decides whether to save at all.
    static void setSavesHeld(bool held);
};

}  // namespace saverkit
