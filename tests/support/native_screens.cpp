// ============================================================================
// native_screens: a program's screens in a pseudo-terminal, step by step
// ============================================================================
//   native_screens PROGRAM OUTPUT < STEPS
// Runs PROGRAM in a pseudo-terminal of 80 x 25 read through libvterm, in a
// directory of its own, and writes to OUTPUT, as a line of JSON each, the
// screen at its first wait and after every step, once it waits for a key
// again or has ended; then how it ended and the files it left.  A step is a
// line of STEPS:
//   keys HEX             those bytes typed
//   resize COLUMNS ROWS  the window takes that size
//   written HEX          those bytes written to the terminal by another
//                        program
// A screen: {"columns":C,"rows":R,"cursor":[column,row],"cells":[[code
// point,foreground,background],...]}, row by row, colours as palette
// indexes (-1 the terminal's default).  The end: {"status":S} or
// {"signal":N}, and "files":[{"name":HEX,"bytes":HEX}].

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "support/terminal_session.h"

namespace {

std::string hex(std::string_view bytes) {
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string from_hex(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) bytes += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    return bytes;
}

void write_screen(std::ostream& out, const TerminalSession& session, int columns, int rows) {
    out << R"({"columns":)" << columns << R"(,"rows":)" << rows << R"(,"cursor":[)" << session.cursor_column() << ','
        << session.cursor_row() << R"(],"cells":[)";
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) {
            const ScreenCell cell = session.cell(column, row);
            if (row > 1 || column > 1) out << ',';
            out << '[' << static_cast<std::uint32_t>(cell.character) << ',' << cell.foreground << ',' << cell.background
                << ']';
        }
    out << "]}\n";
}

// Until the program waits for a key with all it wrote on the screen, or has
// ended.
void settle(TerminalSession& session) {
    session.wait_until([&] { return session.has_exited() || session.waits_for_input(); });
    if (!session.has_exited()) session.wait_for_input();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: native_screens PROGRAM OUTPUT < STEPS\n";
        return 2;
    }
    std::ofstream out(argv[2]);
    const ScratchDirectory directory;
    TerminalSession::Options options;
    options.program = std::filesystem::absolute(argv[1]);
    options.directory = directory.path();
    TerminalSession session(options);
    int columns = 80, rows = 25;

    settle(session);
    write_screen(out, session, columns, rows);
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream step(line);
        std::string kind;
        step >> kind;
        if (kind == "keys") {
            std::string bytes;
            step >> bytes;
            if (!session.has_exited()) session.type(from_hex(bytes));
        } else if (kind == "written") {
            std::string bytes;
            step >> bytes;
            session.written_by_another(from_hex(bytes));
        } else if (kind == "resize") {
            step >> columns >> rows;
            session.resize(columns, rows);
        } else {
            std::cerr << "native_screens: no such step: " << line << '\n';
            return 2;
        }
        settle(session);
        write_screen(out, session, columns, rows);
    }

    const int status = session.wait_for_exit();
    out << '{';
    if (WIFSIGNALED(status)) out << R"("signal":)" << WTERMSIG(status);
    else out << R"("status":)" << WEXITSTATUS(status);
    out << R"(,"files":[)";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].filename().string();
        out << (i > 0 ? "," : "") << R"({"name":")" << hex(name) << R"(","bytes":")" << hex(directory.read(name))
            << R"("})";
    }
    out << "]}\n";
    return out ? 0 : 1;
}
