// Directories: the searches that wildcard entries make, and the listings of a walk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How many leading bytes of a wildcard entry name its directory, given where its
// first '*' or '?' is: every name that a search returns keeps that prefix as typed.
// No value when the entry is not to be searched at all.
std::optional<std::size_t> wildcard_prefix(std::string_view entry, std::size_t first_wildcard);

// What a pattern matches: files, or directories as well, which a walk then goes through.
enum class pattern_matches { files, files_and_directories };

// How a search here compares its pattern with a name.
enum class match_rule {
    plain,           // '*' and '?' alone
    command_prompt,  // as the Windows command prompt: "a.*" also matches "a"
};
match_rule search_match_rule();

// The form in which a search here compares a pattern with a name: each character
// upper-cased as the file system folds it where names ignore case (Windows), and
// elsewhere the bytes as they are.
std::string compared_form(std::string_view text);

// The caller's half of a search: which of the names listed it keeps, and where they go.
class search_results {
public:
    // Whether the entry whose name, in compared form, is compared is one to keep; asked
    // before anything more is looked up about the entry.
    virtual bool keeps(std::string_view compared) = 0;
    // Receives the bare name of one entry that was kept and is of the wanted kind.
    virtual void found(const char* name) = 0;

protected:
    ~search_results() = default;
};

// Lists the directory that the first prefix_length bytes of the wildcard entry name, and
// offers results each regular, non-hidden file in it, and with wanted so each such
// directory but "." and "..", in the directory's own order; a link counts as what it
// leads to. The rest of entry is the pattern: one that holds a separator finds nothing,
// and on POSIX a name that starts with '.' is hidden unless the pattern starts so too. A
// search that cannot be made (missing directory, bad name) finds nothing and returns 0.
// Otherwise returns 0, or the platform's error number when the directory could not be
// opened or its listing broke off after the names found so far.
int find_files(std::string_view entry, std::size_t prefix_length, search_results& results,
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

}  // namespace platform
