#include "args/wildcard_match.h"
#include "platform/directories.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"

#include "platform/console_win32.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(Platform, ErrorNumbersSortIntoTheCommandCodes)
{
    // The table sorts into three groups: names that lead to no file give 23, refused access and
    // sharing conflicts give 24, and the others listed give 60. A lock violation is in the last
    // group although a sharing violation is in the second.
    const std::pair<int, int> cases[] = {
        {ERROR_FILE_NOT_FOUND, 23},
        {ERROR_PATH_NOT_FOUND, 23},
        {ERROR_OPEN_FAILED, 23},
        {ERROR_INVALID_NAME, 23},
        {ERROR_INVALID_DRIVE, 23},
        {ERROR_BAD_NETPATH, 23},
        {ERROR_BAD_NET_NAME, 23},
        {ERROR_BAD_PATHNAME, 23},
        {ERROR_FILENAME_EXCED_RANGE, 23},
        {ERROR_DIRECTORY, 23},
        {ERROR_CANT_RESOLVE_FILENAME, 23},
        {ERROR_ACCESS_DENIED, 24},
        {ERROR_SHARING_VIOLATION, 24},
        {ERROR_INVALID_FUNCTION, 60},
        {ERROR_INVALID_HANDLE, 60},
        {ERROR_NOT_ENOUGH_MEMORY, 60},
        {ERROR_NOT_READY, 60},
        {ERROR_LOCK_VIOLATION, 60},
        {ERROR_HANDLE_EOF, 60},
        {ERROR_INVALID_PARAMETER, 60},
        {ERROR_CRC, 60},
    };
    for (auto [system_error, code] : cases)
        EXPECT_EQ(platform::command_code(system_error), code) << "Win32 error " << system_error;
}

TEST(Platform, DescriptionsAreOneLine)
{
    // The system's own message texts end in a line break, which would split an error line in two
    // if describe passed it on.
    for (int system_error : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE}) {
        const std::string text = platform::describe(system_error);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    }
}

// Searches compare names as the file system does: without case, beyond ASCII too.
TEST(Platform, ComparedFormFoldsCaseAsTheFileSystemDoes)
{
    // The third pair is "été" in UTF-8: C3 A9 must become C3 89, which folding byte by byte as
    // ASCII would leave alone.
    const std::pair<std::string, std::string> cases[] = {
        {"a.txt", "A.TXT"}, {"Read Me.*", "READ ME.*"}, {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"}, {"", ""}};
    for (const auto& [text, compared] : cases)
        EXPECT_EQ(platform::compared_form(text), compared) << text;
}

// The prefix length counts the separator itself, so entry.substr(0, prefix) can be put straight
// before a found name. In "sub\a*\b?.txt" the first wildcard is at 5 and the last separator before
// it at 3, which gives 4; the separator after the wildcard plays no part.
TEST(Platform, WildcardPrefixEndsAtTheSeparatorBeforeTheFirstWildcard)
{
    const std::pair<std::string_view, std::optional<std::size_t>> cases[] = {
        {"*.txt", 0},
        {"sub\\*.txt", 4},
        {"sub/*.txt", 4},
        {"a/b\\c*", 4},
        {"\\*.txt", 1},
        {"C:*.txt", 2},
        {"C:\\x\\*.txt", 5},
        {"C:sub\\*.txt", 6},
        {"sub\\a*\\b?.txt", 4},
        {"ab:*.txt", std::nullopt},  // only a drive's colon ends a directory
        {":*.txt", std::nullopt},
        {"C:\\a:b\\x:*", std::nullopt},
    };
    for (auto [entry, prefix] : cases)
        EXPECT_EQ(platform::wildcard_prefix(entry, entry.find_first_of("*?")), prefix) << entry;
}

// The NUL device opens for writing like a file but is no console, so a console write to it fails.
// The second case has that same bad handle and yet expects the conversion's error, so the text
// must be converted before the handle is used.
TEST(Platform, ConsoleWriteFailuresAreReported)
{
    const HANDLE file = CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    struct console_case {
        const char* label;
        std::string bytes;
        int error;
    };
    const console_case cases[] = {
        {"a handle that is no console", "abc", ERROR_INVALID_HANDLE},
        {"a piece too long to convert", std::string(1025, 'x'), ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::send_to_console(file, c.bytes), c.error) << c.label;
    // The checks above use EXPECT, which carries on after a failure, so this line is reached and
    // the handle is not leaked.
    CloseHandle(file);
}

// Opens and reads the whole file; the error number when that fails.
struct read_outcome {
    // Holds what arrived before a failure too, so a read that breaks off leaves both some bytes
    // and an error.
    std::string bytes;
    int error = 0;
};
read_outcome read_all(const std::string& name)
{
    platform::input_file file;
    read_outcome outcome;
    if (!file.open(name.c_str())) {
        outcome.error = file.system_error();
        return outcome;
    }
    char buffer[4096];
    std::ptrdiff_t got;
    // A read may give fewer bytes than the buffer holds, so the loop goes on until it gets 0 at
    // the end of the file or a negative number on failure. The error is fetched straight
    // afterwards, while file still holds it.
    while ((got = file.read(buffer, sizeof buffer)) > 0)
        outcome.bytes.append(buffer, static_cast<std::size_t>(got));
    if (got < 0)
        outcome.error = file.system_error();
    return outcome;
}

struct InputFile : ::testing::Test {
    temp_dir dir;
    // Builds the name as UTF-8 text and creates nothing, so tests can name files that do not exist
    // or whose bytes are no valid UTF-8.
    std::string in_dir(const std::string& name) const { return utf8(dir.path()) + "\\" + name; }
};

TEST_F(InputFile, NamesThatCannotBeOpened)
{
    dir.write("abc.txt", "abc");
    fs::create_directory(dir.path() / "sub");
    // Most of these names lead to nothing: a missing file, a missing folder, a path below a plain
    // file, a wildcard, bad UTF-8 and an empty name. The directory does exist, but Windows refuses
    // to open it as a file with access denied, hence 24.
    const std::pair<std::string, int> cases[] = {
        {in_dir("missing"), 23},
        {in_dir("nodir\\x"), 23},
        {in_dir("abc.txt\\x"), 23},
        {in_dir("a*.txt"), 23},
        {in_dir("\xE9t\xE9.txt"), 23},  // Latin-1 bytes, not UTF-8
        {"", 23},
        {in_dir("sub"), 24},
    };
    for (const auto& [name, code] : cases) {
        const read_outcome outcome = read_all(name);
        EXPECT_EQ(platform::command_code(outcome.error), code)
            << "'" << name << "' gave Win32 error " << outcome.error;
    }
}

TEST_F(InputFile, BytesArriveUnchanged)
{
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // A text-mode read would turn \r\n into \n and stop at \x1A, so the two sides differ if either
    // translation happens.
    const std::string bytes("a\r\nb\n\x1A\0z", 8);
    dir.write("data.bin", bytes);
    EXPECT_EQ(read_all(in_dir("data.bin")).bytes, bytes);
}

TEST_F(InputFile, NonAsciiNameIsTakenAsUtf8)
{
    const fs::path name = dir.path() / L"caf\u00e9-\u6f22\u5b57.txt";
    std::ofstream(name, std::ios::binary) << "abc";
    const read_outcome outcome = read_all(utf8(name));
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.bytes, "abc");
}

TEST_F(InputFile, PathsLongerThanMaxPath)
{
    // Made through the \\?\ form, since plain names stop at MAX_PATH.
    std::wstring folder = L"\\\\?\\" + dir.path().wstring();
    // Four folders of 80 letters and a backslash each make 324 characters, and "\long.txt" adds 9.
    // That is 333 before the temporary directory's own path is counted, so the 330 asserted below
    // holds wherever that directory is, well beyond MAX_PATH's 260.
    for (int level = 0; level < 4; ++level) {
        folder += L"\\" + std::wstring(80, static_cast<wchar_t>(L'a' + level));
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    }
    std::ofstream(fs::path(folder + L"\\long.txt"), std::ios::binary) << "abc";

    const std::string plain = utf8(fs::path(folder.substr(4))) + "\\long.txt";
    ASSERT_GT(plain.size(), 330u);
    std::string forward = plain;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    const std::string dotted =
        utf8(fs::path(folder.substr(4))) + "\\..\\" + std::string(80, 'd') + "\\long.txt";
    for (const std::string& name : {plain, forward, dotted}) {
        const read_outcome outcome = read_all(name);
        EXPECT_EQ(outcome.error, 0) << name;
        EXPECT_EQ(outcome.bytes, "abc") << name;
    }
}

// The share flags say what this opener tolerates from handles that are already open. Without
// FILE_SHARE_READ the open would fail on the reader's account, whatever the reader itself shares.
HANDLE open_for_writing(const fs::path& path, DWORD share)
{
    return CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(InputFile, SharesWithEveryOtherOpener)
{
    const fs::path path = dir.write("shared.txt", "abc");
    // Stays open through the write and delete attempts below, which is the point of the test. It
    // is closed before the fixture removes the directory, since locals go before members.
    platform::input_file file;
    ASSERT_TRUE(file.open(utf8(path).c_str()));

    const HANDLE writer = open_for_writing(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "another process could not write the file: " << GetLastError();
    CloseHandle(writer);
    EXPECT_TRUE(DeleteFileW(path.c_str())) << "another process could not delete the file: " << GetLastError();
}

// The server end of a named pipe, which input_file can open as its client.
struct named_pipe {
    // The process number keeps test programs that run side by side from claiming the same name.
    // The pipe is outbound, so its client reads, and the limit of one instance means that it
    // serves one client at a time.
    named_pipe()
        : name("\\\\.\\pipe\\crc24-test-" + std::to_string(GetCurrentProcessId())),
          server(
              CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr))
    {
        EXPECT_NE(server, INVALID_HANDLE_VALUE) << GetLastError();
    }
    ~named_pipe() { CloseHandle(server); }
    // Must stay declared before server, whose initializer uses it: members are built in the order
    // of declaration, not of the initializer list.
    std::string name;
    HANDLE server;
};

TEST_F(InputFile, RegularSizeOnlyForFilesOnADisk)
{
    const named_pipe pipe;
    // An empty file has the size 0, which must stay apart from no size at all: a device or pipe
    // may still deliver data.
    const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
        {utf8(dir.write("empty", "")), 0},
        {utf8(dir.write("some", std::string(5000, 's'))), 5000},
        {"NUL", std::nullopt},
        {pipe.name, std::nullopt},
    };
    for (const auto& [name, size] : cases) {
        platform::input_file input;
        ASSERT_TRUE(input.open(name.c_str())) << name;
        EXPECT_EQ(input.regular_size(), size) << name;
    }
}

TEST_F(InputFile, FactsAheadOfTheTurnOnlyForPlainFiles)
{
    const named_pipe pipe;
    fs::create_directory(dir.path() / "sub");
    const auto hidden_link = dir.path() / "link";
    // Windows may refuse to create symbolic links without developer mode or the privilege. The
    // result is kept, and the check of the link at the end is left out when there is none.
    const bool linked = CreateSymbolicLinkW(hidden_link.c_str(), dir.write("target", "abc").c_str(),
                                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
        {utf8(dir.write("file", std::string(3000, 'f'))), 3000},
        {utf8(dir.write("empty", "")), 0},
        {in_dir("sub\\..\\file"), 3000},
        {in_dir("missing"), std::nullopt},
        {in_dir("sub"), std::nullopt},
        {"NUL", std::nullopt},
        {"CON", std::nullopt},
        {pipe.name, std::nullopt},
        {"", std::nullopt},
    };
    platform::device_facts devices;
    for (const auto& [name, size] : cases) {
        const auto facts = platform::regular_file_facts(name.c_str(), devices);
        EXPECT_EQ(facts.has_value(), size.has_value()) << name;
        // Guards the dereferences. When just one of the two has a value, the check above has
        // already reported it.
        if (facts && size) {
            EXPECT_EQ(facts->size, *size) << name;
        }
    }
    if (linked) {  // a link waits for its turn, when opening it follows it
        EXPECT_FALSE(platform::regular_file_facts(utf8(hidden_link).c_str(), devices));
    }
}

TEST(Platform, ReadAtOnAPipeFails)
{
    const named_pipe pipe;
    platform::input_file input;
    ASSERT_TRUE(input.open(pipe.name.c_str()));
    char buffer[16];
    // Nothing is ever written to this pipe, so the test relies on read_at failing outright instead
    // of waiting for data.
    EXPECT_EQ(input.read_at(buffer, sizeof buffer, 0), -1);
    EXPECT_NE(input.system_error(), 0);
}

// Pinned to fewer CPUs than the machine has, the count follows the process's mask.
TEST(Platform, UsableCpusFollowTheAffinityMask)
{
    const HANDLE self = GetCurrentProcess();
    DWORD_PTR mask = 0, system_mask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(self, &mask, &system_mask));
    EXPECT_EQ(platform::usable_cpus(), static_cast<unsigned>(std::popcount(mask)));
    // Isolates the lowest set bit, as a number and its two's complement share just that one: for a
    // mask of 1100, ~mask + 1 ends in 0100, and the AND leaves 0100. Taking a bit of the present
    // mask keeps to CPUs that the process may use.
    const DWORD_PTR lowest = mask & (~mask + 1);
    ASSERT_TRUE(SetProcessAffinityMask(self, lowest)) << GetLastError();
    const unsigned pinned = platform::usable_cpus();
    // Restored before the result is checked, so that later tests in this process get their CPUs
    // back.
    SetProcessAffinityMask(self, mask);
    EXPECT_EQ(pinned, 1u);
}

}  // namespace

namespace {

// Points this program's import of one kernel32 function elsewhere while it lives, so
// that a test can make the system report what it cannot be made to do on purpose.
class import_patch {
public:
    template <typename Function>
    import_patch(const char* name, Function* replacement, Function*& original) : slot(import_slot(name))
    {
        if (!slot)
            return;
        original = reinterpret_cast<Function*>(*slot);
        saved = *slot;
        put(reinterpret_cast<void*>(replacement));
    }
    ~import_patch()
    {
        if (slot)
            put(saved);
    }
    // A copy would write the saved address back a second time, perhaps while another patch is in
    // place.
    import_patch(const import_patch&) = delete;
    import_patch& operator=(const import_patch&) = delete;

    bool active() const { return slot != nullptr; }

private:
    // Walks the import directory of the running program's image and returns the address of the
    // table entry through which it calls the function, or null when it is not imported by name
    // from kernel32.dll. Calls made from other modules go through their own tables and are not
    // affected.
    static void** import_slot(const char* name)
    {
        auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const auto& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
             dll->Name; ++dll) {
            if (_stricmp(reinterpret_cast<const char*>(base + dll->Name), "kernel32.dll") != 0)
                continue;
            // The two tables run in parallel. The loader overwrites the entries at FirstThunk with
            // function addresses, so the names can be read just from OriginalFirstThunk, and the
            // matching position in the other table is the slot to patch.
            auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                // An import by ordinal has no name, and its value must not be followed as an
                // offset to one.
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                const auto* by_name =
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) == 0)
                    return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
        return nullptr;
    }

    // Import tables usually lie in read-only memory once the program is loaded, so the page is
    // made writable for the one store and then gets its former protection back.
    void put(void* function)
    {
        DWORD protection;
        VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
        *slot = function;
        // The function fails without a place for the old protection, so the variable is used again
        // and what it receives is ignored.
        VirtualProtect(slot, sizeof *slot, protection, &protection);
    }

    // Null when the import was not found; constructor and destructor then change nothing.
    void** slot;
    void* saved = nullptr;
};

using find_first = decltype(FindFirstFileExW);
using find_next = decltype(FindNextFileW);
find_first* real_find_first = nullptr;
find_next* real_find_next = nullptr;

// Keeps what the pattern matches, as the wildcard arguments do.
struct matched_names final : platform::search_results {
    // The pattern is folded once here, not at each match. Inside the initializer, pattern means
    // the parameter, not the member.
    explicit matched_names(std::string_view pattern) : pattern(platform::compared_form(pattern)) {}
    bool keeps(std::string_view compared) override { return args::command_prompt_match(pattern, compared); }
    void found(const char* name) override { names.push_back(name); }

    std::string pattern;
    std::vector<std::string> names;
};

// Splits the entry as the caller would: with "C:\t\*.txt" and a prefix length of 5, find_files
// gets the whole entry and the matcher just "*.txt". Names and error come back side by side, so a
// test can see a partial result. They are sorted because a directory's listing order is not fixed.
std::vector<std::string> found_names(const std::string& entry, std::size_t prefix_length, int& error)
{
    matched_names matched(std::string_view(entry).substr(prefix_length));
    error = platform::find_files(entry, prefix_length, matched);
    std::sort(matched.names.begin(), matched.names.end());
    return matched.names;
}

struct FindFiles : ::testing::Test {
    temp_dir dir;
    // Uses dir, so it must be declared after it.
    std::string prefix = utf8(dir.path()) + "\\";
};

// Lets this many more FindNextFileW calls through, then fails them with a device error.
int next_calls_left;
BOOL WINAPI failing_find_next(HANDLE search, LPWIN32_FIND_DATAW data)
{
    if (next_calls_left-- > 0)
        return real_find_next(search, data);
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

TEST_F(FindFiles, SearchThatBreaksOffIsReportedWithTheNamesFoundSoFar)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        dir.write(name, "abc");
    int error = -1;
    EXPECT_EQ(found_names(prefix + "*.txt", prefix.size(), error).size(), 4u);
    EXPECT_EQ(error, 0) << "the end of a search is no failure";

    // The first call gives "." and the three that pass give ".." and two of the files. The fourth
    // fails, so two names are left.
    next_calls_left = 3;  // the directory is searched whole: "." and ".." come first
    const import_patch patch("FindNextFileW", &failing_find_next, real_find_next);
    ASSERT_TRUE(patch.active());
    EXPECT_EQ(found_names(prefix + "*.txt", prefix.size(), error).size(), 2u);
    EXPECT_EQ(error, ERROR_IO_DEVICE);
}

DWORD first_error;
HANDLE WINAPI failing_find_first(LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS, LPVOID, DWORD)
{
    SetLastError(first_error);
    return INVALID_HANDLE_VALUE;
}

TEST_F(FindFiles, SearchThatCannotStartIsReportedUnlessNothingIsThere)
{
    dir.write("a.txt", "abc");
    int error = -1;
    // No match, no such folder and a path below a plain file: in each case nothing is there to
    // find, which counts as an empty result with error 0.
    for (const std::string entry : {"*.zzz", "nodir\\*.txt", "a.txt\\*"}) {
        EXPECT_EQ(found_names(prefix + entry, prefix.size(), error).size(), 0u) << entry;
        EXPECT_EQ(error, 0) << entry;
    }
    for (const DWORD failure : {ERROR_ACCESS_DENIED, ERROR_TOO_MANY_OPEN_FILES, ERROR_NOT_READY}) {
        first_error = failure;
        // Lives for one turn of the loop. Its destructor puts the real address back before the
        // next patch reads the slot.
        const import_patch patch("FindFirstFileExW", &failing_find_first, real_find_first);
        ASSERT_TRUE(patch.active());
        EXPECT_EQ(found_names(prefix + "*.txt", prefix.size(), error).size(), 0u);
        EXPECT_EQ(error, static_cast<int>(failure));
    }
}

// Entries that wine cannot show, made from real ones: a reparse point on a file
// ("link"), one on a directory that claims to be a file, as a file symbolic link to
// a directory does ("dirlink"), and a dangling link that is added after the last entry.
bool dangling_given = false;
// Changes an entry in place by its name and leaves others as they are. The entry for "dirlink.txt"
// loses its directory flag although a real directory lies behind it, so the attributes alone
// mislead and the target has to be looked at.
void as_windows_lists_links(WIN32_FIND_DATAW& data)
{
    const std::wstring name = data.cFileName;
    if (name == L"link.txt")
        data.dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE;
    if (name == L"dirlink.txt")
        data.dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT;
    if (name == L"junction")
        data.dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    if (name == L"link.txt" || name == L"dirlink.txt")
        data.dwReserved0 = IO_REPARSE_TAG_SYMLINK;
    if (name == L"junction")
        data.dwReserved0 = IO_REPARSE_TAG_MOUNT_POINT;
    if (name == L"in-storage") {  // a directory whose data a storage manager keeps: no link
        data.dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
        data.dwReserved0 = IO_REPARSE_TAG_HSM;
    }
}

HANDLE WINAPI find_first_with_links(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                    FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags)
{
    const HANDLE handle = real_find_first(pattern, level, data, search, filter, flags);
    // The first entry comes from this call and not from FindNextFileW, so it needs the same
    // change.
    if (handle != INVALID_HANDLE_VALUE)
        as_windows_lists_links(*static_cast<WIN32_FIND_DATAW*>(data));
    return handle;
}

BOOL WINAPI find_next_with_links(HANDLE search, LPWIN32_FIND_DATAW data)
{
    if (real_find_next(search, data)) {
        as_windows_lists_links(*data);
        return TRUE;
    }
    // Any error but the normal end is passed on untouched. After the extra entry has been given,
    // the real function reports the end once more, and its last error is still in place for the
    // caller.
    if (GetLastError() != ERROR_NO_MORE_FILES || dangling_given)
        return FALSE;
    dangling_given = true;
    *data = {};
    // The entry was cleared first, so no size, time or name of the previous entry shows through.
    // No file of this name exists, so following the link fails.
    data->dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE;
    data->dwReserved0 = IO_REPARSE_TAG_SYMLINK;
    wcscpy(data->cFileName, L"dangling.txt");
    return TRUE;
}

// The four names ending in .txt all match the pattern, so a missing one was dropped for what it
// leads to: "dirlink.txt" for its directory, "dangling.txt" for its missing target.
TEST_F(FindFiles, ReparsePointsCountOnlyWhenTheyLeadToAFile)
{
    for (const char* name : {"plain.txt", "link.txt"})
        dir.write(name, "abc");
    fs::create_directory(dir.path() / "dirlink.txt");
    dangling_given = false;
    const import_patch first("FindFirstFileExW", &find_first_with_links, real_find_first);
    const import_patch next("FindNextFileW", &find_next_with_links, real_find_next);
    ASSERT_TRUE(first.active() && next.active());
    int error = -1;
    EXPECT_EQ(found_names(prefix + "*.txt", prefix.size(), error),
              (std::vector<std::string>{"link.txt", "plain.txt"}));
    EXPECT_EQ(error, 0);
    // Shows that the dangling entry was really offered; without this, its absence from the result
    // would prove nothing.
    EXPECT_TRUE(dangling_given);
}

std::vector<std::string> sorted_names(const std::vector<platform::walk_entry>& entries, bool directories)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        if (e.is_directory == directories)
            names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Hidden and system files too: a copy of the tree holds them.
TEST_F(FindFiles, WalkTakesFilesAndLinksToThemAndDirectoriesButNoLinkToADirectory)
{
    for (const char* name : {"plain.txt", "link.txt", ".dot", "hidden.txt"})
        dir.write(name, "abc");
    ASSERT_TRUE(SetFileAttributesW((dir.path() / "hidden.txt").c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    for (const char* name : {"sub", "dirlink.txt", "junction", "in-storage"})
        fs::create_directory(dir.path() / name);
    dangling_given = false;
    const import_patch first("FindFirstFileExW", &find_first_with_links, real_find_first);
    const import_patch next("FindNextFileW", &find_next_with_links, real_find_next);
    ASSERT_TRUE(first.active() && next.active());
    std::vector<platform::walk_entry> entries;
    EXPECT_EQ(platform::list_directory(utf8(dir.path()), entries), 0);
    // Unlike the wildcard search, the walk keeps the dangling link, listed as a file.
    // "dirlink.txt" and "junction" are in neither list, so a walk does not leave the tree through
    // them or run in circles.
    EXPECT_EQ(sorted_names(entries, false),
              (std::vector<std::string>{".dot", "dangling.txt", "hidden.txt", "link.txt", "plain.txt"}));
    EXPECT_EQ(sorted_names(entries, true), (std::vector<std::string>{"in-storage", "sub"}));
    EXPECT_TRUE(dangling_given);
}

TEST(Platform, ListingThatCannotBeMadeTellsWhy)
{
    temp_dir dir;
    dir.write("file", "abc");
    // A wildcard search takes a missing folder as an empty result, but here a missing name and a
    // plain file both have to give an error.
    for (const auto& name : {dir.path() / "missing", dir.path() / "file"}) {
        std::vector<platform::walk_entry> entries;
        EXPECT_NE(platform::list_directory(utf8(name), entries), 0) << name;
    }
}

TEST(Platform, EntryPrefixAddsOneBackslashUnlessTheNameEndsADirectory)
{
    // "C:" means the current directory of that drive, and a backslash would turn it into the root.
    // "ab:" is no drive, so it is a plain name and gets one.
    const std::pair<const char*, const char*> cases[] = {
        {"t", "t\\"},     {"t\\", "t\\"},   {"t/", "t/"},     {"C:", "C:"},
        {"C:\\", "C:\\"}, {"C:t", "C:t\\"}, {"ab:", "ab:\\"}, {"\\\\srv\\share", "\\\\srv\\share\\"},
    };
    for (const auto& [directory, prefix] : cases)
        EXPECT_EQ(platform::entry_prefix(directory), prefix) << directory;
}

TEST(Platform, IsDirectoryOnlyForDirectories)
{
    temp_dir dir;
    dir.write("file", "abc");
    fs::create_directory(dir.path() / "sub");
    EXPECT_TRUE(platform::is_directory(utf8(dir.path() / "sub").c_str()));
    // A trailing backslash, as on a typed directory name, must not change the answer.
    EXPECT_TRUE(platform::is_directory((utf8(dir.path()) + "\\").c_str()));
    EXPECT_FALSE(platform::is_directory(utf8(dir.path() / "file").c_str()));
    EXPECT_FALSE(platform::is_directory(utf8(dir.path() / "missing").c_str()));
}

}  // namespace
