// What a walk through a tree takes from one directory on POSIX systems: which kinds of
// entry, links followed or not, and listings that fail.
#include "platform/directories.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "deep_directory.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// One listing in a form that can be compared whole: error is 0 on success or an errno value such
// as ENOENT, and the names are split by kind.
struct listed {
    int error;
    std::vector<std::string> files, directories;  // each sorted
};

// Lists one directory through the platform and sorts the outcome into a listed. A failed listing
// is no test failure here: its error is handed back for the caller to check.
listed list(const std::string& directory)
{
    std::vector<platform::walk_entry> entries;
    listed result{platform::list_directory(directory, entries), {}, {}};
    for (const auto& e : entries)
        (e.is_directory ? result.directories : result.files).push_back(e.name);
    // The system gives entries in no fixed order, so only sorted names can be compared with a
    // literal list.
    std::sort(result.files.begin(), result.files.end());
    std::sort(result.directories.begin(), result.directories.end());
    return result;
}

// A socket bound to name, which stays in the directory after it is closed.
void make_socket(const fs::path& name)
{
    // Binding is what creates the entry in the file system; closing the descriptor later does not
    // remove it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy() adds no terminator. The zeroed address and the one byte held back supply it, so name
    // must fit in sun_path less that byte.
    name.string().copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << name;
    ::close(fd);
}

TEST(PlatformWalk, FilesAndLinksToThemAreCheckedDirectoriesWalkedAndNothingElseTaken)
{
    temp_dir dir;
    const fs::path& d = dir.path();
    dir.write("file", "abc");
    dir.write(".hidden", "abc");
    fs::create_directories(d / "sub/deeper");
    fs::create_symlink("file", d / "to-file");
    fs::create_symlink("sub", d / "to-dir");
    fs::create_symlink("..", d / "up");  // followed, it would loop
    fs::create_symlink("nowhere", d / "dangling");
    // These two links lead only to each other, so following either ends in ELOOP and never reaches
    // a file.
    fs::create_symlink("loop-b", d / "loop-a");
    fs::create_symlink("loop-a", d / "loop-b");
    fs::create_symlink("/dev/null", d / "to-device");
    ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
    make_socket(d / "socket");
    fs::create_symlink("fifo", d / "to-fifo");

    const listed got = list(utf8(d));
    EXPECT_EQ(got.error, 0);
    // Links that cannot be resolved, dangling and the loop pair, count as files. The fifo, the
    // socket and the links to a fifo or device appear in neither list. The dot sorts before
    // letters, which puts .hidden first.
    EXPECT_EQ(got.files,
              (std::vector<std::string>{".hidden", "dangling", "file", "loop-a", "loop-b", "to-file"}));
    // Only one level is listed, so sub/deeper is absent; to-dir and up are missing because links
    // to directories are not taken.
    EXPECT_EQ(got.directories, std::vector<std::string>{"sub"});
    EXPECT_EQ(list(utf8(d) + "/").files, got.files) << "a trailing slash names the same directory";
}

TEST(PlatformWalk, ListingThatCannotBeMadeTellsWhy)
{
    temp_dir dir;
    dir.write("file", "abc");
    // The errors are those that opening the name as a directory gives: a plain file is ENOTDIR,
    // and an empty name is ENOENT like a missing one.
    const std::pair<std::string, int> cases[] = {
        {utf8(dir.path() / "missing"), ENOENT},
        {utf8(dir.path() / "file"), ENOTDIR},
        {"", ENOENT},
    };
    for (const auto& [name, error] : cases)
        EXPECT_EQ(list(name).error, error) << name;
}

// Names of PATH_MAX bytes or more are listed one directory at a time, as files are opened.
TEST(PlatformWalk, DirectoryBeyondPathMaxIsListed)
{
    temp_dir dir;
    // The file is made relative to the descriptor of the deepest directory, since its full name
    // would be too long for a single system call.
    const std::string deep = deep_directory(
        dir, [](int deepest) { ::close(::openat(deepest, "inside", O_WRONLY | O_CREAT, 0644)); });
    const current_directory in(dir.path());
    // The deep name ends in a slash; cutting its last character tests the same directory without
    // one.
    for (const std::string& name : {deep, deep.substr(0, deep.size() - 1)}) {
        const listed got = list(name);
        EXPECT_EQ(got.error, 0) << shown(name);
        EXPECT_EQ(got.files, std::vector<std::string>{"inside"}) << shown(name);
    }
}

TEST(PlatformWalk, EntryPrefixAddsOneSlashUnlessThereIsOne)
{
    // Any trailing slash is enough, so "t//" stays as it is and "/" does not become "//". A
    // backslash or a drive-like colon is an ordinary character here and still gets its slash.
    const std::pair<const char*, const char*> cases[] = {
        {"t", "t/"}, {"t/", "t/"}, {"t//", "t//"}, {"/", "/"}, {".", "./"}, {"a\\", "a\\/"}, {"C:", "C:/"},
    };
    for (const auto& [directory, prefix] : cases)
        EXPECT_EQ(platform::entry_prefix(directory), prefix) << directory;
}

// Also beyond PATH_MAX, where the name is reached one part at a time as an open reaches it.
TEST(PlatformWalk, IsDirectoryFollowsLinks)
{
    temp_dir dir;
    const std::string deep = deep_directory(dir, [](int deepest) {
        abc_inside(deepest);
        ::mkdirat(deepest, "sub", 0755);
        ::symlinkat("sub", deepest, "to-sub");
        ::symlinkat(("../" + std::string(200, 'd')).c_str(), deepest, "up");  // the deepest itself
        ::symlinkat("abc", deepest, "to-abc");
        ::symlinkat("nowhere", deepest, "dangling");
    });
    // The names below are relative, so the scratch directory must be current before they are
    // looked up.
    const current_directory in(dir.path());
    dir.write("file", "abc");
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink("sub", dir.path() / "to-dir");
    fs::create_symlink("nowhere", dir.path() / "dangling");
    // A link counts as what it leads to, so to-sub is a directory and to-abc is not. A slash after
    // a plain file does not make it one, and a name that leads nowhere gives false rather than an
    // error.
    const std::pair<std::string, bool> cases[] = {
        {"sub", true},
        {"to-dir", true},
        {"file", false},
        {"dangling", false},
        {"missing", false},
        {"", false},
        {deep, true},
        {deep.substr(0, deep.size() - 1), true},
        {deep + "sub", true},
        {deep + "to-sub", true},
        {deep + "to-sub/", true},
        {deep + "up", true},
        {deep + "abc", false},
        {deep + "abc/", false},
        {deep + "to-abc", false},
        {deep + "dangling", false},
        {deep + "missing", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(platform::is_directory(name.c_str()), expected) << shown(name);
}

}  // namespace
