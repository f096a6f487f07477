#include "console/web/page_terminal.h"

#include <emscripten.h>

namespace {

// The bytes are copied: the terminal parses them later, and the memory they
// lie in is the program's.
EM_JS(void, page_terminal_write, (const char* bytes, int length), {
    Module.pageTerminal.write(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, page_terminal_say, (const char* words, int length), {
    Module.pageTerminal.say(HEAPU8.slice(words, words + length));
});
EM_JS(int, page_terminal_columns, (), { return Module.pageTerminal.columns(); });
EM_JS(int, page_terminal_rows, (), { return Module.pageTerminal.rows(); });
EM_ASYNC_JS(int, page_terminal_wait, (int limit_ms), { return await Module.pageTerminal.wait(limit_ms); });
EM_JS(int, page_terminal_take, (char* into, int room), {
    return Module.pageTerminal.take(HEAPU8.subarray(into, into + room));
});

}  // namespace

namespace page_terminal {

void write(std::string_view bytes) { page_terminal_write(bytes.data(), static_cast<int>(bytes.size())); }

void say(std::string_view words) { page_terminal_say(words.data(), static_cast<int>(words.size())); }

WindowSize size() { return {page_terminal_columns(), page_terminal_rows()}; }

Wait wait(int limit_ms) { return static_cast<Wait>(page_terminal_wait(limit_ms)); }

std::size_t take(char* into, std::size_t room) {
    return static_cast<std::size_t>(page_terminal_take(into, static_cast<int>(room)));
}

}  // namespace page_terminal
