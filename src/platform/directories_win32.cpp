// Directory searches and listings, on Windows.
#include "platform/directories.h"

#include <windows.h>

#include "platform/errors.h"

#include "names_win32.h"

namespace platform {

std::optional<std::size_t> wildcard_prefix(std::string_view entry, std::size_t first_wildcard)
{
    const std::size_t separator = entry.substr(0, first_wildcard).find_last_of("\\/:");
    if (separator == std::string_view::npos)
        return 0;
    if (entry[separator] == ':' && separator != 1)
        return std::nullopt;  // only the colon of a drive letter ends a directory
    return separator + 1;
}

namespace {

// A name in the form in which the file system compares names: each UTF-16 unit
// upper-cased by the invariant table, as FindFirstFileExW folds them, not only ASCII.
std::string folded(std::wstring_view text)
{
    std::wstring upper(text.size(), L'\0');
    const int size = static_cast<int>(text.size());
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), size, upper.data(), size, nullptr,
                      nullptr, 0) != size)
        return narrow(text);  // empty, or the mapping failed: compared unfolded
    return narrow(upper);
}

}  // namespace

match_rule search_match_rule()
{
    return match_rule::command_prompt;
}

std::string compared_form(std::string_view text)
{
    return folded(widen(text));
}

namespace {

bool is_dot_or_dot_dot(std::wstring_view name)
{
    return name == L"." || name == L"..";
}

// No value when path cannot be opened, as a link that leads nowhere cannot.
std::optional<bool> opens_as_directory(const std::string& path)
{
    const HANDLE target = CreateFileW(long_path(widen(path)).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool told = GetFileInformationByHandle(target, &info);
    CloseHandle(target);
    if (!told)
        return std::nullopt;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A reparse point, such as a symbolic link, counts only when it leads to an existing
// file that is no directory: a dangling link would otherwise pass as a file.
bool leads_to_file(const WIN32_FIND_DATAW& found, const std::string& path)
{
    return !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || opens_as_directory(path) == false;
}

}  // namespace

int find_files(std::string_view entry, std::size_t prefix_length, search_results& results,
               pattern_matches wanted)
{
    if (entry.substr(prefix_length).find_first_of("\\/") != std::string_view::npos)
        return 0;  // wildcards in a directory part match no directory
    // The directory is listed whole and each long name offered: Windows would also match
    // 8.3 short names (*.htm finding page.html), and its '?' takes one UTF-16 unit, half
    // of a character beyond the first 65,536.
    const std::string directory(entry.substr(0, prefix_length));
    const bool directories = wanted == pattern_matches::files_and_directories;
    const DWORD skipped =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | (directories ? 0 : FILE_ATTRIBUTE_DIRECTORY);
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileExW(long_path(widen(directory + "*")).c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        // No match, or a directory that does not exist, is no failure.
        const int error = static_cast<int>(GetLastError());
        return command_code(error) == error_not_found ? 0 : error;
    }
    do {
        if (data.dwFileAttributes & skipped || is_dot_or_dot_dot(data.cFileName) ||
            !results.keeps(folded(data.cFileName)))
            continue;
        const std::string name = narrow(data.cFileName);
        // A directory, or a link to one, is walked as the user named it.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || leads_to_file(data, directory + name))
            results.found(name.c_str());
    } while (FindNextFileW(search, &data));
    const DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

std::string entry_prefix(std::string_view directory)
{
    const bool drive_alone = directory.size() == 2 && directory[1] == ':';  // C:a is a name on C:
    const bool ends_in_separator = directory.ends_with('\\') || directory.ends_with('/');
    return std::string(directory) + (drive_alone || ends_in_separator ? "" : "\\");
}

namespace {

enum class walk_kind { directory, file, none };

// A symbolic link or a junction, as opposed to a reparse point that only says where
// the data lives (a file in the cloud, a deduplicated one): the first kind is a link.
bool is_link(const WIN32_FIND_DATAW& found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           IsReparseTagNameSurrogate(found.dwReserved0);
}

walk_kind kind_in_walk(const WIN32_FIND_DATAW& found, const std::string& path)
{
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return walk_kind::none;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return is_link(found) ? walk_kind::none : walk_kind::directory;
    // A file link is checked as what it leads to, and where it leads nowhere all the
    // same, so that its check reports it.
    if (is_link(found) && opens_as_directory(path) == true)
        return walk_kind::none;
    return walk_kind::file;
}

}  // namespace

int list_directory(const std::string& directory, std::vector<walk_entry>& entries)
{
    const std::string prefix = entry_prefix(directory);
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileExW(long_path(widen(prefix + "*")).c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return static_cast<int>(GetLastError());
    do {
        if (is_dot_or_dot_dot(data.cFileName))
            continue;
        std::string name = narrow(data.cFileName);
        const walk_kind kind = kind_in_walk(data, prefix + name);
        if (kind != walk_kind::none)
            entries.push_back({std::move(name), kind == walk_kind::directory});
    } while (FindNextFileW(search, &data));
    const DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

bool is_directory(const char* name, int* error)
{
    const DWORD attributes = GetFileAttributesW(long_path(widen(name)).c_str());
    if (error)
        *error = attributes == INVALID_FILE_ATTRIBUTES ? static_cast<int>(GetLastError()) : 0;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_existing_entry(const char*)
{
    return false;  // no name here holds '*' or '?', so every one of them is a pattern
}

}  // namespace platform
