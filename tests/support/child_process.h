#pragma once
// ============================================================================
// What every run of a program under test does in its child
// ============================================================================
// The pseudo-terminal runs and the redirected runs differ in what they put
// on the child's descriptors; the command line and the last steps before
// the exec are the same for both.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The program with its arguments, run through the emulator of its
// processor where there is one, and behind a wrapper command (strace)
// where one is given.
class CommandLine {
public:
    CommandLine(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                const std::vector<std::string>& wrapper = {});
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    char* const* argv() const { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// Variables set for the program; an empty value removes one.
using Environment = std::vector<std::pair<std::string, std::string>>;

// In the child, once its descriptors are in place: into the directory,
// the environment as given, and the command.  Never returns: 126 when the
// directory cannot be entered, 127 when the command cannot be started.
[[noreturn]] void start_in(const std::filesystem::path& directory, const Environment& environment,
                           const CommandLine& command);
