#pragma once
// ============================================================================
// Record files: every call the application record makes on the file system
// ============================================================================
// Each returns 0 or the errno of what failed, so that another system needs
// only these anew: posix/record_files.cpp, and windows/record_files.cpp for
// Windows, which gives its errors as the errno values that say the same.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace record_files {

struct NameStatus {
    enum class Kind { missing, regular, directory, other };
    Kind kind = Kind::missing;
    bool writable = false;  // by its owner and by this process
    mode_t mode = 0;        // its permission bits
};

int look_up(const std::string& name, NameStatus& status);

// The path at the end of the name's symbolic links, which exists or not:
// the file there is replaced and the links stay links.
int follow_links(const std::string& name, std::string& target);

// The permission bits of a file that the record makes anew; Windows has none.
mode_t new_file_mode();

// A new file beside the target, made exclusively (on POSIX readable by its
// owner alone); a fatal signal removes it until it is renamed or discarded.
// `fd` is a descriptor: on Windows the C runtime's, over the file's handle.
int create_beside(const std::string& target, std::string& path, int& fd);

// The name itself, made exclusively (EEXIST when anything has it) and
// readable by its owner alone until finish() gives it its mode; a fatal
// signal removes it until it is kept or discarded.
int create_new(const std::string& name, int& fd);

int write_out(int fd, std::string_view bytes);

// On the disk, in its final mode, and closed.
int finish(int fd, mode_t mode);

// The new file under the target's name.
int put_in_place(const std::string& path, const std::string& target);

// The file made by create_new is finished and stays: no signal removes it.
void keep();

// The new file closed, if open, and gone.
void discard(int fd, const std::string& path);

}  // namespace record_files
