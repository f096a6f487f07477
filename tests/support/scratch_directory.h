#pragma once
// A fresh directory for one test, removed with everything in it afterwards.

#include <sys/types.h>

#include <filesystem>
#include <string>

class ScratchDirectory {
public:
    ScratchDirectory();
    // One that every user may reach, for a program run as another user:
    // 0755, in a folder that others may pass through from the root down,
    // which a TMPDIR of the user's own (libpam-tmpdir's) is not.
    static ScratchDirectory reachable_by_all();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The whole content of a file in it; empty when there is none.
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& content) const;
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
    std::size_t entry_count() const;

private:
    ScratchDirectory(const std::filesystem::path& in, mode_t mode);

    std::filesystem::path path_;
};
