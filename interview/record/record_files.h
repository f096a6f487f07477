#pragma once
// ============================================================================
// Record files: every call the application record makes on the file system
// ============================================================================
// Each returns 0 or the errno of what failed, so that another system needs
// only these anew: posix/record_files.cpp, and windows/record_files.cpp for
// Windows, which gives its errors as the errno values that say the same.
// How a record is saved is the system's to choose: POSIX writes it to an
// unnamed file where it can, and writes in place what a rename would not
// replace as it stands; Windows writes a new file beside the name and
// renames it over the name.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace record_files {

struct NameStatus {
    enum class Kind { missing, regular, directory, other };
    Kind kind = Kind::missing;
    bool owner_may_write = false;  // its owner's write permission; this process's is checked as it is looked up
    mode_t mode = 0;               // its permission bits
    // A symbolic link on the way that another user planted in a sticky
    // directory that all may write (a shared /tmp): followed, it would take
    // the record wherever that user chose.
    bool others_link = false;
    bool program_stream = false;  // the very file of the program's standard input, output or error
    // The path at the end of the name's symbolic links, which exists or not:
    // the file there is replaced and the links stay links.
    std::string target;
};

int look_up(const std::string& name, NameStatus& status);

// The permission bits of a file that the record makes anew; Windows has none.
mode_t new_file_mode();

// What the record is written to until the close.
struct NewFile {
    int fd = -1;  // on Windows the C runtime's, over the file's handle
    // POSIX: the target's directory, in which the new file is named,
    // renamed and flushed.
    int directory = -1;
    std::string name;  // the new file's name once it has one: a path on Windows, a name in `directory` on POSIX
    std::string held;  // written in place: the record, kept back until the close
    bool in_place = false;  // the target itself, cut and written only at the close
    bool exclusive = false;  // a name made for the record alone, and kept at the close
    bool owner_set = false;  // POSIX: given the replaced file's owner and group
    bool cut = false;        // written in place, and cut before all of it was written
};

// Opens what the record is written to for the status's target: a new file
// only its owner may read, which a fatal signal leaves nowhere (unnamed, or
// removed while the handlers stand), or the target itself, kept as it is
// until the close.
int start(const NameStatus& status, NewFile& file);

// The name itself, in the current directory, made for the record alone
// (EEXIST when anything has the name): no file is replaced, and of two runs
// that make one name, one gets it.  Only its owner may read it until the
// close gives it its mode, and a fatal signal removes it until then.
int start_exclusive(const std::string& name, NewFile& file);

int write_out(NewFile& file, std::string_view bytes);

// Everything written is on the disk.
int finish(NewFile& file);

// The new file under the target's name in `mode`, the name's directory on
// the disk, the file closed.  When it cannot take the name, `kept_in`
// names the file that holds the answers, readable by this user alone.
int put_in_place(NewFile& file, const std::string& target, mode_t mode, std::string& kept_in);

// The new file closed, if open, and gone; a target written in place is
// only closed.
void discard(NewFile& file);

// A file that kept the answers once, now saved under another name.
void remove_kept(const std::string& path);

}  // namespace record_files
