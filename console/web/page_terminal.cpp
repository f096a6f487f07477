#include "console/web/page_terminal.h"

#include <emscripten.h>
#include <fcntl.h>

namespace {

constexpr char output_path[] = "/dev/page-terminal";

// The bytes are copied, as bytes (the runtime hands a write its memory as
// signed ones): the terminal parses them later, and the memory they lie in
// is the program's.
EM_JS(void, page_terminal_make_output, (const char* path), {
    const device = FS.makedev(64, 0);
    FS.registerDevice(device, {
        write : (stream, buffer, offset, length) => {
            Module.pageTerminal.write(new Uint8Array(buffer.subarray(offset, offset + length)));
            return length;
        },
    });
    FS.mkdev(UTF8ToString(path), device);
});
EM_JS(int, page_terminal_columns, (), { return Module.pageTerminal.columns(); });
EM_JS(int, page_terminal_rows, (), { return Module.pageTerminal.rows(); });
EM_ASYNC_JS(int, page_terminal_wait, (int limit_ms), { return await Module.pageTerminal.wait(limit_ms); });
EM_JS(int, page_terminal_take, (char* into, int room), {
    return Module.pageTerminal.take(HEAPU8.subarray(into, into + room));
});

}  // namespace

namespace page_terminal {

int open_output() {
    page_terminal_make_output(output_path);
    return open(output_path, O_WRONLY | O_CLOEXEC);
}

Size size() { return {page_terminal_columns(), page_terminal_rows()}; }

Wait wait(int limit_ms) { return static_cast<Wait>(page_terminal_wait(limit_ms)); }

std::size_t take(char* into, std::size_t room) {
    return static_cast<std::size_t>(page_terminal_take(into, static_cast<int>(room)));
}

}  // namespace page_terminal
