#include <saverkit/Screen.h>

#include <saverkit/host/HostServices.h>

#include <deque>

namespace saverkit {

namespace {
// Every screen ever registered stays alive (reused by screen number), so that a window or view
// holding a Screen* never dangles when the host re-reads the monitor list.
std::deque<Screen>& allScreens()
{
    static std::deque<Screen> screens;
    return screens;
}

std::vector<Screen*>& currentScreens()
{
    static std::vector<Screen*> screens;
    return screens;
}
}  // namespace

Screen* Screen::mainScreen()
{
    const auto& screens = currentScreens();
    return screens.empty() ? nullptr : screens.front();
}

const std::vector<Screen*>& Screen::screens()
{
    return currentScreens();
}

void HostServices::setScreens(std::vector<Screen> screens)
{
    auto& all = allScreens();
    std::vector<Screen*> current;
    for (const Screen& screen : screens) {
        Screen* slot = nullptr;
        for (Screen& known : all)
            if (known.screenNumber() == screen.screenNumber())
                slot = &known;
        if (slot)
            *slot = screen;
        else
            slot = &all.emplace_back(screen);
        current.push_back(slot);
    }
    currentScreens() = std::move(current);
}

}  // namespace saverkit
