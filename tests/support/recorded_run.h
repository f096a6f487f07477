#pragma once
// The recording of a redirected run of the example, with the echo that a
// terminal shows of each typed line put in where it is typed, and where in
// it a typed run waits: at the title, the name, each answer, the notice and
// the credits.  Each wait's screen is what an applicant sees there, on a
// terminal or as a door's caller.

#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"

struct RecordedRun {
    std::string recording;  // as the redirected run wrote it
    std::string text;
    std::vector<std::size_t> waits;

    Screen at_wait(std::size_t wait) const {
        Screen screen;
        screen.write(std::string_view(text).substr(0, waits[wait]));
        return screen;
    }
};

// appgen's example, saved as "app".
RecordedRun recorded_example();
