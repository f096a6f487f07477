// Any bytes as a redirected input, its keys bytes or UTF-8 characters: a
// title key, then words until the input has ended.  Each word must be the
// start of the next run of word bytes in the input, cut to its room, and
// the input must end where the words do.  The first, a file name, must be
// said to be cut exactly where it was.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/input/descriptor_bytes.h"
#include "console/input/redirected_input.h"
#include "system/cp437.h"

namespace {

int input_file = -1;

void check(bool condition) {
    if (!condition) std::abort();
}

bool is_white_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The bytes of the title key at the start of the words' input: a byte, or
// where the keys are UTF-8 a whole UTF-8 character.
std::size_t key_length(std::string_view input, bool keys_in_utf8) {
    if (input.empty()) return 0;
    if (!keys_in_utf8) return 1;
    const cp437::Utf8Character key = cp437::first_utf8_character(input);
    return key.status == cp437::Utf8Character::Status::whole ? key.length : 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    input_file = memfd_create("input", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    for (const bool keys_in_utf8 : {false, true}) {
        ftruncate(input_file, 0);
        if (size > 0 && pwrite(input_file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
        lseek(input_file, 0, SEEK_SET);

        // A byte-order mark is none of the input; then the title key, and the
        // input as far as a byte 26, which ends it (as the title key it is just
        // a key).
        const std::string_view input = whole.starts_with("\xef\xbb\xbf") ? whole.substr(3) : whole;
        const std::size_t key = key_length(input, keys_in_utf8);
        const std::string_view words_part = input.substr(0, input.find('\x1a', key));

        // The keyboard of a redirected run, on the descriptor passed in.
        RedirectedInput keyboard(std::make_unique<DescriptorBytes>(input_file), {.before_wait = [] {}, .redraw = [] {}},
                                 [keys_in_utf8] { return keys_in_utf8; });
        std::size_t position = key;  // after the title key
        keyboard.read_key();
        for (std::size_t read = 0;; ++read) {
            // Exactly the room of a file name or an answer, so that a byte too
            // many is out of bounds.
            std::vector<char> destination(read == 0 ? 14 : 20, '\x55');
            const Input::HeldWord name =
                read == 0 ? keyboard.read_held_word(destination, Input::EmptyLines::taken_back) : Input::HeldWord{};
            const std::size_t length = read == 0 ? name.length : keyboard.read_word(destination);
            check(length < destination.size() && destination[length] == '\0');
            const std::string_view word(destination.data(), length);

            while (position < words_part.size() && is_white_space(words_part[position])) ++position;
            if (word.empty()) {
                check(position >= words_part.size());  // only the end of the input gives no word
                break;
            }
            std::size_t run_end = position;
            while (run_end < words_part.size() && !is_white_space(words_part[run_end])) ++run_end;
            const std::string_view run = words_part.substr(position, run_end - position);
            // Every byte of the word as it came, zero bytes included.
            check(word == run.substr(0, destination.size() - 1));
            check(name.cut == (read == 0 && run.size() >= destination.size()));
            position = run_end;
        }
    }
    return 0;
}
