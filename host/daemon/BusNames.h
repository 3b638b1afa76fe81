#pragma once

// Where the daemon answers on the session bus. The freedesktop name is what applications
// call; the daemon's own name reaches it even where a desktop owns the freedesktop one.
namespace BusNames {
inline constexpr const char* screenSaverService = "org.freedesktop.ScreenSaver";
inline constexpr const char* screenSaverInterface = "org.freedesktop.ScreenSaver";
inline constexpr const char* screenSaverPath = "/org/freedesktop/ScreenSaver";
inline constexpr const char* screenSaverShortPath = "/ScreenSaver";
inline constexpr const char* daemonService = "org.saverhost.Daemon";
inline constexpr const char* daemonInterface = "org.saverhost.Daemon";
}  // namespace BusNames
