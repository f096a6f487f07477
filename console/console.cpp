#include "console/console.h"

#include "console/crlf.h"
#include "console/device.h"
#include "console/key_decoder.h"
#include "system/fd_io.h"

static_assert(Console::escape_key == keys::escape);

namespace {

// A recording clears as the PC's texts do, so that an ANSI viewer replays
// it: the colour reset, the whole screen erased, the cursor home.
constexpr std::string_view recorded_clear = "\033[0m\033[2J\033[H";

// The current colour as the PC's texts say it: "\033[0;1;31;41m".
std::string pc_sgr(std::uint8_t attribute) {
    using namespace pc_colour;
    std::string sgr = "\033[0";
    if (foreground(attribute) & bright) sgr += ";1";
    sgr += ";3" + std::to_string(to_ansi[foreground(attribute) & 0x07]);
    sgr += ";4" + std::to_string(to_ansi[background(attribute)]);
    return sgr + "m";
}

}  // namespace

bool Device::send(std::string_view bytes) { return write_all(output_fd, bytes) == bytes.size(); }

// ---------------------------------------------------------------------------
// Set-up and end
// ---------------------------------------------------------------------------

Console::Console() : Console(open_standard_device) {}

Console::Console(const DeviceOpener& open)
    : device_(open(screen_, output_buffer_, {.before_wait = [this] { show(); }, .redraw = [this] { redraw(); }})),
      screen_drawn_(device_->renderer != nullptr),
      output_is_device_(device_->output_is_device) {}

Console::~Console() {
    if (device_->renderer) {
        show();
        device_->renderer->finish();
    }
    send_buffered();
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

// Before each wait and at the end: a terminal gets what changed on its
// screen, a recording what it holds so far.
void Console::show() {
    if (device_->renderer) device_->renderer->update(screen_);
    send_buffered();
}

void Console::redraw() {
    if (device_->renderer) device_->renderer->forget_what_is_shown();
    show();
}

void Console::send_buffered() {
    if (!output_failed_ && !output_buffer_.empty())
        output_failed_ = !device_->send(output_buffer_);
    output_buffer_.clear();
}

void Console::write_text(std::string_view text) {
    screen_.write(text);
    if (screen_drawn_) return;
    append_with_crlf(output_buffer_, text);
    if (!output_is_device_ && output_buffer_.size() >= recording_buffer_size) send_buffered();
}

void Console::clear_screen() {
    screen_.clear(pc_colour::normal);
    if (screen_drawn_) return;
    output_buffer_ += recorded_clear;
    output_buffer_ += pc_sgr(screen_.attribute());
}

void Console::move_cursor(std::int16_t column, std::int16_t row) {
    if (column < 1 || column > Screen::width || row < 1 || row > Screen::height) return;
    screen_.move_cursor(column, row);
    if (screen_drawn_) return;
    output_buffer_ += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

std::uint8_t Console::read_key() { return device_->input->read_key(); }

std::size_t Console::read_word(std::span<char> destination) { return device_->input->read_word(destination); }

bool Console::input_is_terminal() const { return device_->input_is_terminal; }

bool Console::time_is_up() const { return device_->time_is_up(); }

std::string Console::as_typed(std::string_view word) const {
    if (!device_->names_typed_in) return std::string(word);
    std::string typed;
    for (char c : word) {
        const auto character = static_cast<unsigned char>(c);
        if (character < 128) typed += c;
        else typed += device_->names_typed_in->encode(character);
    }
    return typed;
}
