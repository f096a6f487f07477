#include "console/colour_tracker.h"

void ColourTracker::apply_sgr(std::string_view parameters) {
    int value = 0;
    auto apply = [this](int parameter) {
        if (parameter == 0) colour_ = normal_colour;
        else if (parameter == 1) colour_.bright = true;
        else if (parameter >= 30 && parameter <= 37) colour_.foreground = parameter - 30;
        else if (parameter >= 40 && parameter <= 47) colour_.background = parameter - 40;
    };
    for (char c : parameters) {
        if (c == ';') {
            apply(value);
            value = 0;
        } else if (c >= '0' && c <= '9' && value < 1000) {
            value = value * 10 + (c - '0');
        }
    }
    apply(value);
}

std::string ColourTracker::pc_sgr() const {
    std::string sgr = "\033[0";
    if (colour_.bright) sgr += ";1";
    sgr += ";3" + std::to_string(colour_.foreground);
    sgr += ";4" + std::to_string(colour_.background);
    return sgr + "m";
}

std::string ColourTracker::terminal_sgr() const {
    const int foreground = (colour_.bright ? 90 : 30) + colour_.foreground;
    return "\033[0;" + std::to_string(foreground) + ";" +
           std::to_string(40 + colour_.background) + "m";
}
