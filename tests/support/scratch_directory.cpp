#include "support/scratch_directory.h"

#include <sys/stat.h>
#include <unistd.h>  // mkdtemp, which macOS declares here and not in <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// Whether others may pass through each folder from the root down to this one.
bool others_may_reach(const fs::path& folder) {
    std::error_code error;
    fs::path step = fs::canonical(folder, error);
    if (error) return false;
    for (;; step = step.parent_path()) {
        struct stat facts {};
        if (stat(step.c_str(), &facts) != 0 || (facts.st_mode & S_IXOTH) == 0) return false;
        if (step == step.root_path()) return true;
    }
}

}  // namespace

ScratchDirectory::ScratchDirectory() : ScratchDirectory(fs::temp_directory_path(), 0700) {}

ScratchDirectory::ScratchDirectory(const fs::path& in, mode_t mode) {
    std::string pattern = (in / "appgen-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + in.string());
    path_ = pattern;
    chmod(path_.c_str(), mode);
}

ScratchDirectory ScratchDirectory::reachable_by_all() {
    for (const fs::path& in : {fs::temp_directory_path(), fs::path("/dev/shm"), fs::path("/tmp"), fs::path("/var/tmp")}) {
        if (others_may_reach(in) && access(in.c_str(), W_OK | X_OK) == 0) return ScratchDirectory(in, 0755);
    }
    throw std::runtime_error("no folder for temporary files that other users may reach");
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ScratchDirectory::write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
}

std::size_t ScratchDirectory::entry_count() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
}
