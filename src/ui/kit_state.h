// The kit's process-wide state (menus, windows, keys, mouse, the error-box
// observer) in one reset, for tests that start each case on a fresh screen.
#pragma once

namespace ui {

class Backend;

// Forgets running and registered menus, every window and waiting key and
// the error-box observer, and binds a cleared screen to `backend`.
void resetKit(Backend& backend);

}  // namespace ui
