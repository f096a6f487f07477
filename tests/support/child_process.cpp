#include "support/child_process.h"

#include <sys/resource.h>

#include <cstdlib>
#include <unistd.h>

#include "support/program_emulator.h"

CommandLine::CommandLine(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& wrapper)
    : words_(wrapper) {
    words_.insert(words_.end(), program_emulator().begin(), program_emulator().end());
    words_.push_back(program.string());
    words_.insert(words_.end(), arguments.begin(), arguments.end());
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
}

void start_in(const std::filesystem::path& directory, const Environment& environment, const CommandLine& command) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    // The signals that dump a core end runs here too, and no core file is
    // to land in the test's directory.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (const auto& [name, value] : environment) {
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
    execvp(command.argv()[0], command.argv());
    _exit(127);
}
