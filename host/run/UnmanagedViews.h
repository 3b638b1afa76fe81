#pragma once

// Set by the daemon in the environment of its full-screen `run`: the views go up past the
// window manager, since the daemon itself keeps them on top, over its black cover.
inline constexpr char unmanagedViewsVariable[] = "SAVERHOST_UNMANAGED_VIEWS";
