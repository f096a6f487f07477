#pragma once
// The new file that a process writes a record to while the record is not
// yet under its name: a file beside the name, its name and something more,
// or an unnamed file in that directory (Linux's O_TMPFILE), which only the
// process's descriptor reaches.

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

// The path to read it by; empty when there is none, or more than one.
inline std::filesystem::path unfinished_file(pid_t pid, const std::filesystem::path& directory, const std::string& name) {
    std::filesystem::path found;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string entry_name = entry.path().filename();
        if (entry_name.size() > name.size() + 1 && entry_name.starts_with(name + ".")) {
            found = entry.path();
            ++count;
        }
    }
    // An unnamed file shows in /proc as "DIRECTORY/#INODE (deleted)".
    const std::string unnamed = (directory / "#").string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with(unnamed) && target.ends_with(" (deleted)")) {
            found = entry.path();
            ++count;
        }
    }
    return count == 1 ? found : std::filesystem::path();
}

inline std::filesystem::path unfinished_file(const std::filesystem::path& directory, const std::string& name) {
    return unfinished_file(getpid(), directory, name);
}
