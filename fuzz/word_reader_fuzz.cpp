// Any bytes as a redirected input: a title key, then words until the input
// has ended.  Each word must be the start of the next run of word bytes in
// the input, cut to its room, and the input must end where the words do.
// The first, a file name, must be said to be cut exactly where it was.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/input/descriptor_bytes.h"
#include "console/input/redirected_input.h"

namespace {

int input_file = -1;

void check(bool condition) {
    if (!condition) std::abort();
}

bool is_white_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    input_file = memfd_create("input", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ftruncate(input_file, 0);
    if (size > 0 && pwrite(input_file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    lseek(input_file, 0, SEEK_SET);

    // The input as far as a byte 26, which ends it; as the title key it is
    // just a key.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view words_part = input.substr(0, input.find('\x1a', 1));

    // The keyboard of a redirected run, on the descriptor passed in.
    RedirectedInput keyboard(std::make_unique<DescriptorBytes>(input_file), {.before_wait = [] {}, .redraw = [] {}});
    std::size_t position = 1;  // after the title key
    keyboard.read_key();
    for (std::size_t read = 0;; ++read) {
        // Exactly the room of a file name or an answer, so that a byte too
        // many is out of bounds.
        std::vector<char> destination(read == 0 ? 14 : 20, '\x55');
        const Input::HeldWord name = read == 0 ? keyboard.read_held_word(destination, Input::EmptyLines::taken_back) : Input::HeldWord{};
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
    return 0;
}
