// The platform layer on Windows: UTF-8 names and texts over the UTF-16 Win32 calls.
#include "platform/platform.h"

#include "platform/console_win32.h"
#include "platform/send_all.h"
#include "platform/wildcard_match.h"

#include <algorithm>
#include <bit>
#include <cwchar>
#include <map>
#include <mutex>
#include <windows.h>
#include <winioctl.h>

namespace platform {

namespace {

// The UTF-16 form of a UTF-8 text. Bytes that are not UTF-8 become U+FFFD, so a
// name in another encoding names no file.
std::wstring widen(std::string_view text)
{
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(std::wstring_view text)
{
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// The name in the \\?\ form, which lifts the MAX_PATH limit. That form skips the
// usual clean-up of a name, so the full path is made first; device names such as
// NUL stay as given.
std::wstring long_path(const std::wstring& name)
{
    const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return name;
    std::wstring full(size, L'\0');
    full.resize(GetFullPathNameW(name.c_str(), size, full.data(), nullptr));
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\"))
        return name;
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

HANDLE as_handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

std::uint64_t high_and_low(DWORD high, DWORD low)
{
    return (std::uint64_t{high} << 32) | low;
}

bool same_file(HANDLE one, HANDLE other)
{
    BY_HANDLE_FILE_INFORMATION a, b;
    return GetFileInformationByHandle(one, &a) && GetFileInformationByHandle(other, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Text mode, every LF sent as CR LF and no other byte changed, through a buffer of
// its own, so that even the out-of-memory line needs no memory. Each piece ends on
// a whole UTF-8 character.
template <typename Send>
int write_text(std::string_view text, Send send)
{
    constexpr std::size_t piece_size = 512;
    char piece[2 * piece_size];
    while (!text.empty()) {
        std::size_t cut = std::min(text.size(), piece_size);
        while (cut > 0 && cut < text.size() && is_continuation_byte(text[cut]))
            --cut;
        if (cut == 0)  // no character boundary: not UTF-8 anyway
            cut = std::min(text.size(), piece_size);
        std::size_t used = 0;
        for (char c : text.substr(0, cut)) {
            if (c == '\n')
                piece[used++] = '\r';
            piece[used++] = c;
        }
        if (const int error = send(std::string_view(piece, used)))
            return error;
        text.remove_prefix(cut);
    }
    return 0;
}

int send_bytes(HANDLE file, std::string_view bytes)
{
    const auto write_file = [file](std::string_view rest) {
        DWORD put = 0;
        if (!WriteFile(file, rest.data(), static_cast<DWORD>(rest.size()), &put, nullptr))
            return sent{0, static_cast<int>(GetLastError())};
        return sent{put, 0};
    };
    return send_all(bytes, write_file, ERROR_WRITE_FAULT);
}

}  // namespace

// A console shows UTF-16, so non-ASCII names appear as they are.
int send_to_console(HANDLE console, std::string_view bytes)
{
    wchar_t wide[1024];  // a UTF-8 byte never gives more than one UTF-16 unit
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide,
                                           static_cast<int>(std::size(wide)));
    if (length == 0)
        return static_cast<int>(GetLastError());
    const auto write_console = [console](std::wstring_view rest) {
        DWORD put = 0;
        if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &put, nullptr))
            return sent{0, static_cast<int>(GetLastError())};
        return sent{put, 0};
    };
    return send_all(std::wstring_view(wide, static_cast<std::size_t>(length)), write_console,
                    ERROR_WRITE_FAULT);
}

int command_code(int system_error)
{
    switch (system_error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_OPEN_FAILED:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:  // a loop of links
        return error_not_found;
    case ERROR_ACCESS_DENIED:  // also a directory opened as a file
    case ERROR_SHARING_VIOLATION:
        return error_access;
    default:
        return error_other;
    }
}

bool out_of_handles(int system_error)
{
    return system_error == ERROR_TOO_MANY_OPEN_FILES || system_error == ERROR_NO_SYSTEM_RESOURCES;
}

bool out_of_memory(int system_error)
{
    return system_error == ERROR_NOT_ENOUGH_MEMORY || system_error == ERROR_OUTOFMEMORY;
}

std::string describe(int system_error)
{
    wchar_t text[512];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(system_error), 0, text, std::size(text), nullptr);
    std::string message = narrow({text, length});
    message.erase(message.find_last_not_of(" \r\n") + 1);  // the system's texts end with CR LF
    return message.empty() ? "error " + std::to_string(system_error) : message;
}

input_file::~input_file()
{
    close();
}

bool input_file::open(const char* name)
{
    close();
    const HANDLE file = CreateFileW(long_path(widen(name)).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        last_error = static_cast<int>(GetLastError());
        return false;
    }
    take(reinterpret_cast<std::intptr_t>(file));
    return true;
}

bool input_file::open_standard_input()
{
    close();
    HANDLE own = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        last_error = static_cast<int>(GetLastError());
        return false;
    }
    take(reinterpret_cast<std::intptr_t>(own));
    return true;
}

bool input_file::open_same(const input_file& other)
{
    close();
    if (other.handle == -1) {  // as a HANDLE, -1 would be this process
        last_error = ERROR_INVALID_HANDLE;
        return false;
    }
    // A new open of the file behind the handle, with a position of its own. Wine opens the
    // name again instead, which may be another file by now: that is no second handle.
    const HANDLE file = ReOpenFile(as_handle(other.handle), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (file == INVALID_HANDLE_VALUE) {
        last_error = static_cast<int>(GetLastError());
        return false;
    }
    if (!same_file(file, as_handle(other.handle))) {
        CloseHandle(file);
        last_error = ERROR_FILE_INVALID;
        return false;
    }
    take(reinterpret_cast<std::intptr_t>(file));
    return true;
}

void input_file::take(std::intptr_t new_handle)
{
    handle = new_handle;  // opened with FILE_FLAG_SEQUENTIAL_SCAN, so no read needs to tell
}

std::ptrdiff_t input_file::read(void* buffer, std::size_t size)
{
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (ReadFile(as_handle(handle), buffer, want, &got, nullptr))
        return got;
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        return 0;  // the writer of a pipe has finished
    last_error = static_cast<int>(error);
    return -1;
}

std::ptrdiff_t input_file::read_at(void* buffer, std::size_t size, std::uint64_t offset)
{
    const HANDLE file = as_handle(handle);
    // A read at an offset moves the position of a handle opened for plain reads, so it is put back.
    // A pipe or a console has no position, and so no offsets: that fails here.
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
        last_error = static_cast<int>(GetLastError());
        return -1;
    }
    auto* const bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file, bytes + done, want, &got, &at)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            last_error = static_cast<int>(error);
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    return static_cast<std::ptrdiff_t>(done);
}

bool input_file::read_memory_only()
{
    return false;  // no read here can be told to take only what is in memory
}

bool input_file::would_wait_for_disk() const
{
    return false;
}

std::optional<std::uint64_t> input_file::regular_size() const
{
    LARGE_INTEGER size;
    if (GetFileType(as_handle(handle)) != FILE_TYPE_DISK || !GetFileSizeEx(as_handle(handle), &size))
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<file_version> input_file::version() const
{
    const HANDLE file = as_handle(handle);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info))
        return std::nullopt;
    const std::uint64_t size = high_and_low(info.nFileSizeHigh, info.nFileSizeLow);
    if (size == 0)
        return std::nullopt;
    // A file system that keeps no change time leaves it 0 both times: the other fields decide.
    FILE_BASIC_INFO basic{};
    GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    return file_version{info.dwVolumeSerialNumber, high_and_low(info.nFileIndexHigh, info.nFileIndexLow),
                        size,
                        high_and_low(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime),
                        static_cast<std::uint64_t>(basic.ChangeTime.QuadPart)};
}

void input_file::close()
{
    if (handle != -1)
        CloseHandle(as_handle(handle));
    handle = -1;
}

namespace {

bool ask_seek_penalty(const std::wstring& mount_point)
{
    wchar_t volume[MAX_PATH];
    if (!GetVolumeNameForVolumeMountPointW(mount_point.c_str(), volume, MAX_PATH))
        return false;  // a network share, say
    std::wstring device = volume;
    device.pop_back();  // \\?\Volume{...} names the volume's device without the final backslash
    const HANDLE disk = CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (disk == INVALID_HANDLE_VALUE)
        return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR answer{};
    DWORD got = 0;
    const bool told = DeviceIoControl(disk, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &answer,
                                      sizeof answer, &got, nullptr) &&
                      got >= sizeof answer;
    CloseHandle(disk);
    return told && answer.IncursSeekPenalty;
}

// Asked once for each volume: false where the volume cannot tell, as for a network share.
bool on_seek_penalty_volume(const std::wstring& path, disk_kinds& disks)
{
    std::wstring mount_point(path.size() + 1, L'\0');
    if (!GetVolumePathNameW(path.c_str(), mount_point.data(), static_cast<DWORD>(mount_point.size())))
        return false;
    mount_point.resize(wcslen(mount_point.c_str()));
    return disks.rotational(narrow(mount_point), [&mount_point] { return ask_seek_penalty(mount_point); });
}

}  // namespace

std::optional<name_facts> regular_file_facts(const char* name, disk_kinds& disks, bool* missing)
{
    if (missing)
        *missing = false;  // not told here: every name that is no plain file waits for its turn
    // Device names (NUL, CON, \\.\pipe\...) keep their own form: they are no files.
    const std::wstring path = long_path(widen(name));
    if (!path.starts_with(L"\\\\?\\"))
        return std::nullopt;
    // Following a link, or reading a file whose data lives elsewhere (a cloud placeholder,
    // an offline file), would need an open or a fetch: those wait for their turn.
    constexpr DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_OFFLINE;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & not_plain))
        return std::nullopt;
    const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return name_facts{size, on_seek_penalty_volume(path, disks), std::nullopt};
}

unsigned usable_cpus()
{
    // A process may span processor groups of up to 64 CPUs each; its affinity mask speaks
    // only of its first group.
    const HANDLE self = GetCurrentProcess();
    USHORT groups[64];
    USHORT group_count = std::size(groups);
    if (GetProcessGroupAffinity(self, &group_count, groups) && group_count > 1) {
        unsigned cpus = 0;
        for (USHORT i = 0; i < group_count; ++i)
            cpus += GetActiveProcessorCount(groups[i]);
        return std::max(cpus, 1u);
    }
    DWORD_PTR mask = 0, system_mask = 0;
    if (!GetProcessAffinityMask(self, &mask, &system_mask))
        return 1;
    return std::max(static_cast<unsigned>(std::popcount(mask)), 1u);
}

void settle_before_threads()
{
}

int write(console stream, std::string_view text)
{
    const HANDLE target = GetStdHandle(stream == console::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (target == nullptr || target == INVALID_HANDLE_VALUE)
        return ERROR_INVALID_HANDLE;
    DWORD mode;
    if (GetConsoleMode(target, &mode))
        return write_text(text, [target](std::string_view piece) { return send_to_console(target, piece); });
    return write_text(text, [target](std::string_view piece) { return send_bytes(target, piece); });
}

bool error_terminal_in_use()
{
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::size_t error_terminal_width()
{
    // Lines wrap at the width of the screen buffer, not of the window.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) || info.dwSize.X <= 0)
        return 0;
    return static_cast<std::size_t>(info.dwSize.X);
}

namespace {

// All that the control handler needs. It runs on a thread of its own, so the lock
// keeps it from coming between a write and its eraser.
struct {
    SRWLOCK lock = SRWLOCK_INIT;
    const std::string* eraser = nullptr;  // the live object's own
} interrupt;

BOOL WINAPI erase_and_end(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;  // the console is closing: nothing is left to show the text
    // Kept locked: nothing more is drawn before the process ends.
    AcquireSRWLockExclusive(&interrupt.lock);
    if (interrupt.eraser)
        write(console::err, *interrupt.eraser);
    ExitProcess(STATUS_CONTROL_C_EXIT);  // as the default handler ends it, also under wine
}

}  // namespace

erase_on_interrupt::erase_on_interrupt()
{
    interrupt.eraser = &standing_eraser;
    SetConsoleCtrlHandler(erase_and_end, TRUE);
}

erase_on_interrupt::~erase_on_interrupt()
{
    SetConsoleCtrlHandler(erase_and_end, FALSE);
    AcquireSRWLockExclusive(&interrupt.lock);
    interrupt.eraser = nullptr;
    ReleaseSRWLockExclusive(&interrupt.lock);
}

int erase_on_interrupt::write(std::string_view text, std::string_view eraser)
{
    AcquireSRWLockExclusive(&interrupt.lock);
    const int error = platform::write(console::err, text);
    standing_eraser.assign(error == 0 ? eraser : std::string_view());
    ReleaseSRWLockExclusive(&interrupt.lock);
    return error;
}

void with_interrupts_held_off(const std::function<void()>& start_threads)
{
    start_threads();  // a console control handler runs on a thread of its own anyway
}

bool is_switch_char(char c)
{
    return c == '-' || c == '/';
}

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

int find_files(std::string_view entry, std::size_t prefix_length, found_file found, void* context,
               pattern_matches wanted)
{
    const std::string_view typed_pattern = entry.substr(prefix_length);
    if (typed_pattern.find_first_of("\\/") != std::string_view::npos)
        return 0;  // wildcards in a directory part match no directory
    // The directory is searched whole and each long name matched here: Windows would also
    // match 8.3 short names (*.htm finding page.html), and its '?' takes one UTF-16 unit,
    // half of a character beyond the first 65,536.
    const std::string pattern = folded(widen(typed_pattern));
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
            !command_prompt_match(pattern, folded(data.cFileName)))
            continue;
        const std::string name = narrow(data.cFileName);
        // A directory, or a link to one, is walked as the user named it.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || leads_to_file(data, directory + name))
            found(context, name.c_str());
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

std::optional<raw_command_line> command_line()
{
    const std::string line = narrow(GetCommandLineW());
    // The program name is a quoted first token, or runs up to the first blank or tab.
    if (line.starts_with('"')) {
        const std::size_t end = line.find('"', 1);
        if (end == std::string::npos)
            return raw_command_line{line.substr(1), {}};
        return raw_command_line{line.substr(1, end - 1), line.substr(end + 1)};
    }
    const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
    return raw_command_line{line.substr(0, end), line.substr(end)};
}

}  // namespace platform
