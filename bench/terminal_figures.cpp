// ============================================================================
// Figures at a terminal: keystrokes, redraws, a slow terminal, a paste
// ============================================================================
//   terminal_figures APPGEN KEY_FLOOR [ROUNDS]
// appgen at its first answer's line beside the key floor (raw mode, a read
// and a write a key) and, where they are installed, dialog's and
// whiptail's input boxes, each on a pseudo-terminal of its own: what a
// keystroke costs in instructions (callgrind, the difference between runs
// of few and many keys) and in system calls (strace), the time to its
// echo (interleaved, a key to each program in turn) and the echo's bytes;
// Ctrl-L read many at once; Escape at the title while the terminal reads a
// hundred bytes a second; a paste of 100 KB.  Nothing here passes or fails.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pseudo_terminal.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bench::Clock;
using bench::Command;
using bench::median;
using bench::PseudoTerminal;
using bench::read_file;

// A program that reads a line, and how it is brought to its line and out.
struct Program {
    std::string name;
    Command command;
    std::vector<std::string> to_the_line;  // typed a wait at a time
    std::string out;                       // typed at the line to end it
    bool waits_seen;                       // waits without a time limit, which /proc shows
};

constexpr std::size_t few_keys = 5, many_keys = 25;

bool installed(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// After a key: until the program waits again, or for one that is not seen
// to wait, until its output has come and stopped.
bool settle(PseudoTerminal& terminal, const Program& program, std::chrono::milliseconds quiet) {
    return program.waits_seen ? terminal.wait_for_input() : terminal.wait_for_quiet(quiet);
}

// The program on a terminal of its own, at its line; none where it did not
// get there.
std::unique_ptr<PseudoTerminal> at_the_line(const Program& program, const Command& wrapper, const fs::path& folder,
                                            std::chrono::milliseconds quiet) {
    Command command = wrapper;
    command.insert(command.end(), program.command.begin(), program.command.end());
    auto terminal = std::make_unique<PseudoTerminal>(command, folder);
    if (!settle(*terminal, program, quiet)) return nullptr;
    for (const std::string& step : program.to_the_line) {
        terminal->type(step);
        if (!settle(*terminal, program, quiet)) return nullptr;
    }
    return terminal;
}

// So many keys typed at the line, each once the echo of the last came, and
// the program ended: whether it all went so.
bool type_keys(const Program& program, const Command& wrapper, std::size_t keys, const fs::path& folder,
               std::chrono::milliseconds quiet) {
    const auto terminal = at_the_line(program, wrapper, folder, quiet);
    if (!terminal) return false;
    for (std::size_t i = 0; i < keys; ++i) {
        terminal->type("a");
        if (!settle(*terminal, program, quiet)) return false;
    }
    terminal->type(program.out);
    return terminal->wait_for_exit();
}

// callgrind's count of the instructions the program ran.
std::optional<double> instructions(const fs::path& out) {
    std::istringstream lines(read_file(out));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("summary: ") || line.starts_with("totals: ")) return std::stod(line.substr(line.find(' ')));
    return std::nullopt;
}

// strace -c's count of the calls of the process and its children.
std::optional<double> system_calls(const fs::path& out) {
    std::istringstream lines(read_file(out));
    for (std::string line; std::getline(lines, line);) {
        if (!line.ends_with(" total")) continue;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) fields.push_back(word);
        if (fields.size() >= 5) return std::stod(fields[3]);
    }
    return std::nullopt;
}

// What a key costs: the difference between runs of few and many keys.
template <typename Count>
std::optional<double> per_key(const Program& program, const Command& tool, const fs::path& out, Count count,
                              const fs::path& folder, std::chrono::milliseconds quiet) {
    std::optional<double> totals[2];
    for (int run = 0; run < 2; ++run) {
        fs::remove(out);
        if (!type_keys(program, tool, run == 0 ? few_keys : many_keys, folder, quiet)) return std::nullopt;
        totals[run] = count(out);
        if (!totals[run]) return std::nullopt;
    }
    return (*totals[1] - *totals[0]) / static_cast<double>(many_keys - few_keys);
}

std::string number(std::optional<double> value, const char* format, std::string_view unit = "") {
    if (!value) return "-";
    std::array<char, 48> text;
    std::snprintf(text.data(), text.size(), format, *value);
    return std::string(text.data()) + std::string(unit);
}

// The bytes the terminal gets for a key, once the program has shown it.
std::optional<double> echo_bytes(PseudoTerminal& terminal, const Program& program, std::string_view key) {
    const std::size_t before = terminal.received();
    terminal.type(key);
    if (!settle(terminal, program, 30ms)) return std::nullopt;
    return static_cast<double>(terminal.received() - before);
}

// The program waits for keys, though the terminal took nothing of what it
// wrote for a while: Ctrl-L asks for the whole screen again and again,
// until the terminal takes no more.
bool fill_the_terminal(PseudoTerminal& terminal) {
    long written = -1;
    for (int same = 0, presses = 0; same < 10; ++presses) {
        if (presses == 500) return false;
        terminal.type("\x0c");
        bool waits = false;
        for (int i = 0; i < 400 && !(waits = terminal.waits_for_input()); ++i) std::this_thread::sleep_for(5ms);
        if (!waits) return false;
        const long now = terminal.bytes_written();
        same = now == written ? same + 1 : 0;
        written = now;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: terminal_figures APPGEN KEY_FLOOR [ROUNDS]\n");
        return 2;
    }
    const std::string appgen = fs::absolute(argv[1]), key_floor = fs::absolute(argv[2]);
    const int rounds = argc > 3 ? std::max(20, std::atoi(argv[3])) : 100;
    const fs::path scratch = fs::temp_directory_path() / ("appgen-terminal-figures-" + std::to_string(getpid()));
    fs::create_directories(scratch);

    // Ctrl-D on the empty line after: the answers left are empty, and a
    // key for each closing screen.
    std::vector<Program> programs = {
        {"appgen", {appgen}, {"x", "app\r"}, "\r\x04nc", true},
        {"floor", {key_floor}, {}, "\r", true},
    };
    for (const char* peer : {"dialog", "whiptail"})
        if (installed(peer)) programs.push_back({peer, {peer, "--inputbox", "Name", "8", "40"}, {}, "\r", false});

    std::vector<std::string> keystroke_instructions, keystroke_calls, latencies, typed_bytes, backspace_bytes,
        one_redraw, sixty_redraws, pastes;
    const bool callgrind = installed("valgrind"), strace = installed("strace");
    for (const Program& program : programs) {
        const fs::path folder = scratch / program.name;
        fs::create_directories(folder);
        const fs::path out = scratch / (program.name + ".out");
        keystroke_instructions.push_back(
            callgrind ? number(per_key(program, {"valgrind", "-q", "--tool=callgrind", "--callgrind-out-file=" + out.string()},
                                       out, instructions, folder, 300ms),
                               "%.0f")
                      : "-");
        keystroke_calls.push_back(strace ? number(per_key(program, {"strace", "-f", "-qq", "-c", "-o", out.string()}, out,
                                                          system_calls, folder, 100ms),
                                                  "%.1f")
                                         : "-");

        const auto terminal = at_the_line(program, {}, folder, 30ms);
        std::optional<double> typed, backspace;
        if (terminal) {
            echo_bytes(*terminal, program, "ab");
            typed = echo_bytes(*terminal, program, "c");
            backspace = echo_bytes(*terminal, program, "\x7f");
        }
        typed_bytes.push_back(number(typed, "%.0f"));
        backspace_bytes.push_back(number(backspace, "%.0f"));

        std::optional<double> one, sixty, paste;
        if (program.name != "floor" && terminal) {
            one = echo_bytes(*terminal, program, "\x0c");
            sixty = echo_bytes(*terminal, program, std::string(60, '\x0c'));
            // A line holds so much, and the rest of a paste is refused: a
            // peer that refuses it may echo nothing.
            const auto start = Clock::now();
            terminal->type(std::string(100'000, 'a'));
            if (program.waits_seen ? terminal->wait_for_input() : terminal->wait_for_quiet(100ms, false))
                paste = std::chrono::duration<double, std::milli>(Clock::now() - start).count() -
                        (program.waits_seen ? 0 : 100);
        }
        one_redraw.push_back(number(one, "%.0f", " B"));
        sixty_redraws.push_back(number(sixty, "%.0f", " B"));
        pastes.push_back(number(paste, "%.1f", " ms"));
    }

    // Each program at its line, a key to each in turn.
    std::vector<std::unique_ptr<PseudoTerminal>> terminals;
    for (const Program& program : programs) terminals.push_back(at_the_line(program, {}, scratch / program.name, 30ms));
    std::vector<std::vector<double>> echo_times(programs.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t p = 0; p < programs.size(); ++p) {
            if (!terminals[p]) continue;
            echo_times[p].push_back(terminals[p]->milliseconds_to_echo_of(round % 2 ? "\x7f" : "a"));
            settle(*terminals[p], programs[p], 20ms);
        }
    terminals.clear();
    for (const auto& times : echo_times)
        latencies.push_back(times.empty() ? "-" : number(median(times), "%.3f", " ms"));

    // Escape at appgen's title while the terminal reads a hundred bytes a
    // second, once it took nothing for a while.
    std::optional<double> escape;
    {
        PseudoTerminal terminal({appgen}, scratch / "appgen");
        if (terminal.wait_for_input() && fill_the_terminal(terminal)) {
            const auto start = Clock::now();
            terminal.type("\033");
            while (!terminal.has_exited() && Clock::now() - start < 10s) {
                terminal.read_at_most(1);
                std::this_thread::sleep_for(10ms);
            }
            if (terminal.has_exited()) escape = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }

    std::string heading = "| figure |", rule = "|---|";
    for (const Program& program : programs) {
        heading += " " + program.name + " |";
        rule += "---|";
    }
    std::puts(heading.c_str());
    std::puts(rule.c_str());
    auto line = [](std::string_view figure, const std::vector<std::string>& cells) {
        std::string text = "| " + std::string(figure) + " |";
        for (const std::string& cell : cells) text += " " + cell + " |";
        std::puts(text.c_str());
    };
    line("a keystroke at a line wait: instructions (callgrind)", keystroke_instructions);
    line("a keystroke at a line wait: system calls (strace -f)", keystroke_calls);
    line("a keystroke to its echo, median of " + std::to_string(rounds) + " interleaved", latencies);
    line("bytes of a typed character's echo", typed_bytes);
    line("bytes of a Backspace's echo", backspace_bytes);
    line("Ctrl-L at the line: bytes sent", one_redraw);
    line("60 Ctrl-L read together: bytes sent", sixty_redraws);
    line("a paste of 100 KB at the line, to the next wait", pastes);
    std::vector<std::string> escape_cells(programs.size(), "");
    escape_cells[0] = number(escape, "%.1f", " ms");
    escape_cells[1] = "20 ms (its wait)";
    line("Escape at the title, the terminal full and read at 100 B/s, to the end", escape_cells);
    fs::remove_all(scratch);
    return 0;
}
