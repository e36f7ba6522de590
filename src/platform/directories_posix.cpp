// Directory searches and listings, on POSIX.
#include "platform/directories.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"

#include "long_names_posix.h"

namespace platform {

std::optional<std::size_t> wildcard_prefix(std::string_view entry, std::size_t first_wildcard)
{
    // A backslash or a colon is an ordinary byte of a name here: only '/' ends a directory.
    const std::size_t slash = entry.substr(0, first_wildcard).rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

match_rule search_match_rule()
{
    return match_rule::plain;
}

std::string compared_form(std::string_view text)
{
    return std::string(text);  // names are bytes here, and case tells them apart
}

namespace {

bool is_dot_or_dot_dot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// True for a regular file, or a symbolic link that leads to one; where they are wanted,
// for a directory or a link to one too, but for "." and "..".
bool is_wanted(int directory, const dirent& found, pattern_matches wanted)
{
    const bool directories =
        wanted == pattern_matches::files_and_directories && !is_dot_or_dot_dot(found.d_name);
    if (found.d_type == DT_REG || (directories && found.d_type == DT_DIR))
        return true;
    if (found.d_type != DT_LNK && found.d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return fstatat(directory, found.d_name, &status, 0) == 0 &&
           (S_ISREG(status.st_mode) || (directories && S_ISDIR(status.st_mode)));
}

// A name starting with '.' is hidden from a pattern, as in the shells, unless the
// pattern itself starts with '.'.
bool shown_to(std::string_view pattern, const char* name)
{
    return name[0] != '.' || pattern.starts_with('.');
}

// The listing of a directory, reached one part at a time when its name is too long
// to open whole, as a file's is.
DIR* open_listing(const std::string& directory)
{
    DIR* const listing = opendir(directory.c_str());
    if (listing || !too_long_whole(directory.c_str()))
        return listing;
    const int fd = open_long_name(directory.c_str());
    if (fd < 0)
        return nullptr;
    DIR* const walked_to = fdopendir(fd);
    if (!walked_to)
        close_quietly(fd);
    return walked_to;
}

}  // namespace

int find_files(std::string_view entry, std::size_t prefix_length, search_results& results,
               pattern_matches wanted)
{
    const std::string_view pattern = entry.substr(prefix_length);
    if (pattern.find('/') != std::string_view::npos)
        return 0;  // wildcards in a directory part match no directory
    const std::string directory = prefix_length ? std::string(entry.substr(0, prefix_length)) : ".";
    DIR* const listing = open_listing(directory);
    if (!listing)  // a directory that does not exist is no failure: it holds no match
        return command_code(errno) == error_not_found ? 0 : errno;
    // Only a changed errno tells the end of a listing from a failure.
    errno = 0;
    while (const dirent* e = readdir(listing)) {
        if (shown_to(pattern, e->d_name) && results.keeps(e->d_name) && is_wanted(dirfd(listing), *e, wanted))
            results.found(e->d_name);
        errno = 0;
    }
    const int error = errno;
    closedir(listing);
    return error;
}

namespace {

enum class walk_kind { directory, file, none };

// A link is checked as what it leads to. Where it leads nowhere, or round in a loop,
// it is checked all the same, so that its check reports it.
walk_kind followed_link(int directory, const char* name)
{
    struct stat status;
    if (fstatat(directory, name, &status, 0) != 0)
        return walk_kind::file;
    return S_ISREG(status.st_mode) ? walk_kind::file : walk_kind::none;
}

walk_kind kind_in_walk(int directory, const dirent& found)
{
    switch (found.d_type) {
    case DT_DIR:
        return walk_kind::directory;
    case DT_REG:
        return walk_kind::file;
    case DT_LNK:
        return followed_link(directory, found.d_name);
    case DT_UNKNOWN:
        break;  // the file system does not tell: ask
    default:
        return walk_kind::none;
    }
    struct stat status;
    if (fstatat(directory, found.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return walk_kind::file;  // gone since the listing: its check reports it
    if (S_ISLNK(status.st_mode))
        return followed_link(directory, found.d_name);
    return S_ISDIR(status.st_mode)   ? walk_kind::directory
           : S_ISREG(status.st_mode) ? walk_kind::file
                                     : walk_kind::none;
}

}  // namespace

int list_directory(const std::string& directory, std::vector<walk_entry>& entries)
{
    int fd = open_for_reading(AT_FDCWD, directory.c_str(), O_DIRECTORY);
    if (fd < 0 && too_long_whole(directory.c_str()))
        fd = open_long_name(directory.c_str());
    if (fd < 0)
        return errno;
    DIR* const listing = fdopendir(fd);
    if (!listing) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // Only a changed errno tells the end of a listing from a failure.
    errno = 0;
    while (const dirent* e = readdir(listing)) {
        if (!is_dot_or_dot_dot(e->d_name)) {
            const walk_kind kind = kind_in_walk(dirfd(listing), *e);
            if (kind != walk_kind::none)
                entries.push_back({e->d_name, kind == walk_kind::directory});
        }
        errno = 0;
    }
    const int error = errno;
    closedir(listing);
    return error;
}

std::string entry_prefix(std::string_view directory)
{
    return std::string(directory) + (directory.ends_with('/') ? "" : "/");
}

bool is_directory(const char* name, int* error)
{
    struct stat status;
    const bool found = status_of(name, true, status);
    if (error)
        *error = found ? 0 : errno;
    return found && S_ISDIR(status.st_mode);
}

bool is_existing_entry(const char* name)
{
    struct stat status;
    return status_of(name, false, status);
}

}  // namespace platform
