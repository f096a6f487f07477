#pragma once
// ============================================================================
// Wait hooks: what the console does at a wait for input
// ============================================================================
// Whatever waits for input (a byte queue, a Windows console's key events)
// calls them, so that the screen is shown before every wait and drawn whole
// at the next wait once the terminal lost it.

#include <functional>

struct WaitHooks {
    std::function<void()> before_wait;  // shows the screen
    std::function<void()> redraw;       // the terminal lost its screen: draw it whole at the next wait
};
