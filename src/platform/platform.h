// Every call into the operating system goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The command's own error codes, the same on every platform.
constexpr int error_not_found = 23;  // no such file, missing directory, bad name
constexpr int error_access = 24;     // exists but may not be read (or is a directory)
constexpr int error_other = 60;      // anything else the platform reports

// Sorts a platform error number into the command's three codes.
int command_code(int system_error);

// True when the error says that no handle was left to open a file with, in this process
// or in the system: a handle that another thread closes makes the same open succeed.
bool out_of_handles(int system_error);

// True when the error says that memory ran short, which work that ends may give back.
bool out_of_memory(int system_error);

// The platform's wording of one of its error numbers.
std::string describe(int system_error);

// What tells one version of a regular file from another: the file itself (its device and
// its number there) and its size and times of last modification and last change, in the
// platform's own units. The kernel keeps those times coarsely: a write of the same size
// within a few milliseconds of the last one may leave them as they were.
struct file_version {
    std::uint64_t device, file, size, modified, changed;
    bool operator==(const file_version&) const = default;
};

// A file opened for sequential binary reading, shared with every other opener.
class input_file {
public:
    input_file() = default;
    ~input_file();
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    // Returns true on success; otherwise system_error() tells why.
    bool open(const char* name);
    // Standard input, through a handle of its own.
    bool open_standard_input();
    // Returns the number of bytes read, 0 at the end of the data, or -1 on failure. A read
    // that fills the buffer tells the platform to expect the rest in order.
    std::ptrdiff_t read(void* buffer, std::size_t size);
    void close();

    // The size of the open file when it is a regular file whose size is what reading it
    // gives; no value for a FIFO, a device, or a file that the kernel makes up as it is
    // read (/proc, /sys and their kind).
    std::optional<std::uint64_t> regular_size() const;
    // The version of the open file now, where regular_size() has a value other than 0; no
    // value otherwise, since a size of 0 may only mean that it is not known.
    std::optional<file_version> version() const;
    // Takes a handle of its own on the very file that other has open, never looked up by
    // name again, so that another thread can read it at offsets beside other. Fails where
    // the platform cannot make sure that it is the very file.
    bool open_same(const input_file& other);
    // Reads up to size bytes at offset, leaving read()'s position alone; safe beside reads
    // of the same file through other objects on other threads. Returns the count, short
    // only at the end of the file, or -1 with system_error() set.
    std::ptrdiff_t read_at(void* buffer, std::size_t size, std::uint64_t offset);

    // From now on every read takes only what is in memory: one that would wait for a
    // disk fails, and would_wait_for_disk() tells so. False where that cannot be asked.
    bool read_memory_only();
    bool would_wait_for_disk() const;

    int system_error() const { return last_error; }

private:
    void take(std::intptr_t new_handle);

    std::intptr_t handle = -1;  // a descriptor or a HANDLE, -1 when closed
    int last_error = 0;
    bool told_sequential = false;
    bool memory_only = false;
};

// What may be known of a name before its turn, without opening it.
struct name_facts {
    std::uint64_t size;
    bool rotational;  // on a spinning disk, which several readers at once make seek
    // As version() would give it after an open, where the look-up by name tells it all.
    std::optional<file_version> version;
};

// Which disks spin, asked once for each disk and kept for one run; threads share it.
class disk_kinds {
public:
    // Whether the disk that key names spins; ask tells it the first time.
    bool rotational(const std::string& key, const std::function<bool()>& ask);

private:
    std::mutex guard;
    std::map<std::string, bool> known;  // guarded by guard
};

// No value unless the name is a regular file, after links, whose reading has no side
// effect and gives what its size says: not a FIFO, device or directory, nor a file of
// /proc, /sys or another file system that makes its files up as they are read.
// rotational is false wherever the disk cannot be told. missing, where given, tells
// whether the name names nothing (no such file or folder, a dangling link), so that
// opening it would fail as not found too; it stays false where that cannot be told.
std::optional<name_facts> regular_file_facts(const char* name, disk_kinds& disks, bool* missing = nullptr);

// How many CPUs this process may run on, which its affinity can make fewer than the
// machine has; at least 1.
unsigned usable_cpus();

// Settles, before the first thread of a pool starts, what the C library would otherwise
// look up later by opening a file on whichever thread first needs it, outside any work
// that a run holds off while it waits for descriptors.
void settle_before_threads();

enum class console { out, err };

// Writes every byte in text mode; returns 0 or the platform's error number.
int write(console stream, std::string_view text);

// True when standard error is a terminal on which a long read may show how far it has got.
bool error_terminal_in_use();

// The width of that terminal in columns now; 0 when it cannot be told.
std::size_t error_terminal_width();

// Writes on standard error's terminal what an interrupt must take back. While one of
// these exists, SIGINT, SIGTERM and SIGHUP (Ctrl-C and Ctrl-Break on Windows) first
// write the eraser that came with the last text, then end the process as the signal
// would have. A signal that the process ignores stays ignored. At most one exists at a
// time. POSIX: threads other than the writing one must hold those signals off.
class erase_on_interrupt {
public:
    erase_on_interrupt();
    ~erase_on_interrupt();
    erase_on_interrupt(const erase_on_interrupt&) = delete;
    erase_on_interrupt& operator=(const erase_on_interrupt&) = delete;

    // Writes every byte of text as write() does; an interrupt from now on writes a copy of
    // eraser, or nothing when it is empty or the text could not be written.
    int write(std::string_view text, std::string_view eraser);

private:
    std::string standing_eraser;  // what the handler writes
};

// Runs start_threads so that the threads it starts never take SIGINT, SIGTERM or SIGHUP,
// which are left to the thread that writes what an interrupt must take back.
void with_interrupts_held_off(const std::function<void()>& start_threads);

// True when c introduces a command-line switch on this platform.
bool is_switch_char(char c);

// How many leading bytes of a wildcard entry name its directory, given where its
// first '*' or '?' is: every name that a search returns keeps that prefix as typed.
// No value when the entry is not to be searched at all.
std::optional<std::size_t> wildcard_prefix(std::string_view entry, std::size_t first_wildcard);

// Receives the bare name of one file that a search found.
using found_file = void (*)(void* context, const char* name);

// What a pattern matches: files, or directories as well, which a walk then goes through.
enum class pattern_matches { files, files_and_directories };

// Calls found for each regular, non-hidden file that the wildcard entry names, and with
// wanted so for each such directory but "." and "..", in the directory's own order; a
// link counts as what it leads to. Its first prefix_length bytes are the directory. A
// search that cannot be made (missing directory, bad name) finds nothing and returns 0.
// Otherwise returns 0, or the platform's error number when the directory could not be
// opened or its listing broke off after the names found so far.
int find_files(std::string_view entry, std::size_t prefix_length, found_file found, void* context,
               pattern_matches wanted = pattern_matches::files);

// True when name, as it stands, is an existing directory entry, a dangling link or a
// directory included. Always false where a name cannot hold '*' or '?'.
bool is_existing_entry(const char* name);

// One entry of a directory as a walk through the tree takes it.
struct walk_entry {
    std::string name;   // the bare name
    bool is_directory;  // a directory to walk into; otherwise a name to check
};

// Adds the entries of directory that a walk takes, in the directory's own order and
// without "." and "..": directories to walk into, and, to be checked, regular files,
// links to them and links that lead nowhere, whose checks report them. A link to a
// directory is not followed, so no walk can loop; FIFOs, sockets and devices, whose
// reading may never end, are left out. Returns 0, or the platform's error number
// when the directory could not be listed to its end.
int list_directory(const std::string& directory, std::vector<walk_entry>& entries);

// How the names of directory's entries start: directory and the platform's
// separator, which is not doubled (and on Windows not put after a drive's colon).
std::string entry_prefix(std::string_view directory);

// True when name is a directory, also through a link. error, where given, tells why the
// name could not be looked up, or is 0 where it was.
bool is_directory(const char* name, int* error = nullptr);

// The command line as the process received it in one string: the program name,
// split off by the platform's rule, and the rest, the argument string.
struct raw_command_line {
    std::string program;
    std::string arguments;
};

// No value where the process receives its arguments already split.
std::optional<raw_command_line> command_line();

}  // namespace platform
