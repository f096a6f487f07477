#pragma once
// A terminal without background colour erase (terminfo's bce), as GNU
// screen is, made of libvterm, which always erases in the background
// colour in effect: each erase (ED, EL, ECH) on its way to libvterm goes
// with the default background selected, and the background in effect comes
// back after it.  Bytes may come in pieces cut anywhere.

#include <string>
#include <string_view>
#include <vector>

class EraseWithoutColour {
public:
    // The bytes as libvterm is to take them.
    std::string pass(std::string_view bytes) {
        std::string out;
        for (char c : bytes) {
            if (state_ == State::ground) {
                if (c == '\033') {
                    state_ = State::escape;
                    sequence_ = c;
                } else {
                    out += c;
                }
                continue;
            }
            sequence_ += c;
            if (state_ == State::escape) {
                state_ = c == '[' ? State::control_sequence : State::ground;
                if (state_ == State::ground) out += sequence_;
                continue;
            }
            if (c < 0x40 || c > 0x7E) continue;  // parameters and intermediates
            state_ = State::ground;
            const std::string_view parameters = std::string_view(sequence_).substr(2, sequence_.size() - 3);
            const bool plain = parameters.find_first_not_of("0123456789;") == std::string_view::npos;
            if (plain && (c == 'J' || c == 'K' || c == 'X')) {
                out += "\033[49m" + sequence_;
                if (!background_.empty()) out += "\033[" + background_ + "m";
            } else {
                if (plain && c == 'm') follow_sgr(parameters);
                out += sequence_;
            }
        }
        return out;
    }

private:
    // The SGR parameters that select the background in effect, or "" for
    // the default one.
    void follow_sgr(std::string_view parameters) {
        std::vector<std::string> fields(1);
        for (char c : parameters) {
            if (c == ';') fields.emplace_back();
            else fields.back() += c;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int value = fields[i].empty() ? 0 : std::stoi(fields[i]);
            // 38 and 48 take 5;n or 2;r;g;b.
            const std::size_t taken = (value == 38 || value == 48) && i + 1 < fields.size()
                                          ? (fields[i + 1] == "5" ? 2 : fields[i + 1] == "2" ? 4 : 0)
                                          : 0;
            if (value == 0 || value == 49) background_.clear();
            else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) background_ = fields[i];
            else if (value == 48) {
                background_ = "48";
                for (std::size_t j = 1; j <= taken && i + j < fields.size(); ++j) background_ += ";" + fields[i + j];
            }
            i += taken;
        }
    }

    enum class State { ground, escape, control_sequence };
    State state_ = State::ground;
    std::string sequence_;
    std::string background_;
};
