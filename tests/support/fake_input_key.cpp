// Presses and releases the Escape key through KWin's fake-input protocol, as a person at the
// keyboard would (KWin grants it with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1).
#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

namespace {

// Stays null until onGlobal binds it, which main reads as the compositor not offering the
// interface.
org_kde_kwin_fake_input* fakeInput = nullptr;

void onGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    // Key requests need version 4, so an offer of 3 is skipped, while an offer of 5 is still bound
    // as 4.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

// Does nothing, but libwayland needs a handler for each event in the listener.
void onGlobalRemove(void*, wl_registry*, uint32_t)
{
}

}  // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "fake_input_key: no compositor\n");
        return 1;
    }
    const wl_registry_listener listener{onGlobal, onGlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, nullptr);
    // Returns once the compositor has announced its globals, so onGlobal has already run when
    // fakeInput is tested.
    wl_display_roundtrip(display);
    if (!fakeInput) {
        std::fprintf(stderr, "fake_input_key: the compositor has no org_kde_kwin_fake_input version 4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "saverhost tests", "to press a key as the user");
    org_kde_kwin_fake_input_keyboard_key(fakeInput, KEY_ESC, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(fakeInput, KEY_ESC, WL_KEYBOARD_KEY_STATE_RELEASED);
    // The requests above are only queued; this round trip flushes them and waits until the
    // compositor has handled them, so disconnecting cannot lose the key. A negative result means
    // the connection failed, giving exit code 1.
    const bool sent = wl_display_roundtrip(display) >= 0;
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return sent ? 0 : 1;
}
