#pragma once
// ============================================================================
// Record files: every call the application record makes on the file system
// ============================================================================
// Each returns 0 or the errno of what failed, so that another system needs
// only these anew: posix/record_files.cpp, and windows/record_files.cpp for
// Windows, which gives its errors as the errno values that say the same.
// How a record is saved is the system's to choose: POSIX writes it to an
// unnamed file where it can, and writes in place what a rename would not
// replace as it stands, its old bytes in a backup meanwhile; Windows writes
// a new file beside the name and renames it over the name.

#include <string>
#include <string_view>
#include <sys/types.h>

namespace record_files {

struct NameStatus {
    enum class Kind { missing, regular, directory, other };
    Kind kind = Kind::missing;
    bool owner_may_write = false;  // its owner's write permission; this process's is checked as it is looked up
    mode_t mode = 0;               // its permission bits
    // A symbolic link anywhere on the way that another user planted in a
    // sticky directory that all may write (a shared /tmp): followed, it
    // would take the record wherever that user chose.
    bool others_link = false;
    // Another user's file in such a directory, which that user may have
    // made beforehand to be given the record (and keep it readable).
    bool others_file = false;
    // A file of the kernel's (/proc, /sys), which takes a write as a
    // command, not as a file's bytes.
    bool kernel_file = false;
    bool directory_removed = false;  // the name's directory is gone (a removed current directory)
    bool program_stream = false;  // the very file of the program's standard input, output or error
    // Where the name leads, every symbolic link on the way followed (on
    // POSIX a path that holds none), which exists or not: the file there is
    // replaced and the links stay links.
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
    std::string held;  // written in place or under a claim: the record, kept back until the close
    bool in_place = false;  // the target itself, cut and written only at the close
    bool exclusive = false;  // a name made for the record alone, and kept at the close
    bool owner_set = false;  // POSIX: given the replaced file's owner and group
    // POSIX, written in place: the directory where the old bytes go before
    // the cut, and its path with a slash ("" beside the target).
    int backup_directory = -1;
    std::string backup_folder;
    bool no_backup = false;  // written in place, but no backup could be made anywhere: the name is refused
    bool cut = false;        // written in place, and cut before all of it was written
    std::string old_kept_in;  // then the backup that holds the old bytes
};

// Opens what the record is written to for the status's target: a new file
// only its owner may read, which a fatal signal leaves nowhere (unnamed, or
// removed while the handlers stand), or the target itself, kept as it is
// until the close, once it is known that a backup of it can be made.
int start(const NameStatus& status, NewFile& file);

// The name itself, in the current directory, claimed for the record alone
// (EEXIST when anything has the name): no file is replaced, and of two runs
// that claim one name, one gets it.  The claim is an empty file that only
// its owner may read, locked while the run holds it (POSIX: flock; Windows:
// opened to nobody else) and filled in one write at the close, which gives
// it its mode; a fatal signal removes it.  A claim whose holder died
// without a word (SIGKILL, a crash) is no file yet but a lock gone: the
// next run that wants the name takes it over.
int start_exclusive(const std::string& name, NewFile& file);

int write_out(NewFile& file, std::string_view bytes);

// Everything written is on the disk.  Written in place, the old bytes go to
// a backup first, which is on the disk before the target is cut and goes
// once the record is; a failure after the cut puts them back.
int finish(NewFile& file, const std::string& target);

// Whether a file's bytes are a whole record and nothing else.
using RecordCheck = bool (*)(std::string_view bytes);

// The new file under the target's name in `mode`, the name's directory on
// the disk, the file closed.  When it cannot take the name, `kept_in`
// names the file that holds the answers, readable by this user alone.
// Once the record is under the name, the files that a run killed between
// naming its new file and the rename left beside it go: of the target's
// name and six characters, this user's, readable by this user alone, one
// name, and holding a whole record.
int put_in_place(NewFile& file, const std::string& target, mode_t mode, std::string& kept_in, RecordCheck is_record);

// The new file closed, if open, and gone; a target written in place is
// only closed.
void discard(NewFile& file);

// A file that kept the answers once, now saved under another name.
void remove_kept(const std::string& path);

}  // namespace record_files
