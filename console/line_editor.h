#pragma once
// Line editor (first cut): a line typed at the cursor, echoed into the screen.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

class LineEditor {
public:
    explicit LineEditor(Screen& screen);
    bool press(std::uint8_t code, std::uint8_t scan_code = 0);
    std::string_view finish();
    std::string_view text() const { return text_; }
    bool empty() const { return text_.empty(); }

private:
    void show();
    Screen& screen_;
    Screen before_;
    std::string text_;
    std::size_t position_ = 0;
};
