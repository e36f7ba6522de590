// Wildcards in the real command's arguments, on POSIX and on Windows: one table of
// patterns, each with the names it yields on either platform.
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#ifdef _WIN32
#include "platform/errors.h"
#endif
#include "run_binary.h"
#include "temp_dir.h"
#include "text_mode.h"

namespace {

namespace fs = std::filesystem;
using names = std::vector<std::string>;

#ifdef _WIN32
// Files that only Windows tells apart by their attributes, and names without a dot.
void make_platform_files(const temp_dir& dir)
{
    for (const char* name : {"page.html", "README", "a"})
        dir.write(name, "abc");
    for (const char* sub : {"attr", "attr\\dir.txt"})
        fs::create_directory(dir.path() / sub);
    const std::pair<const char*, DWORD> attributes[] = {
        {"attr\\shown.txt", FILE_ATTRIBUTE_NORMAL},
        {"attr\\read-only.txt", FILE_ATTRIBUTE_READONLY},
        {"attr\\hidden.txt", FILE_ATTRIBUTE_HIDDEN},
        {"attr\\system.txt", FILE_ATTRIBUTE_SYSTEM},
        {"attr\\both.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    };
    for (const auto& [name, attribute] : attributes)
        ASSERT_TRUE(SetFileAttributesW(dir.write(name, "abc").c_str(), attribute)) << name;
}
#else
const std::string ete_name =
    "utf8/\xC3\x89t\xC3\xA9_\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";  // Été_日本語.txt

// Hidden files, links, and names that a Windows name cannot hold.
void make_platform_files(const temp_dir& dir)
{
    for (const char* sub : {"odd", "odd/dir", "lit", "exists", "exists/d*", "utf8"})
        fs::create_directory(dir.path() / sub);
    for (const char* name : {"sub/.h.txt", "odd/file", "odd/.hidden", "lit/b", "lit/[a]", "lit/ab", "lit/a",
                             "lit/a\\b", "lit/a:1", "exists/abc", "exists/a?c", "exists/dz", "exists/lx"})
        dir.write(name, "abc");
    dir.write(ete_name, "abc");
    fs::create_symlink("file", dir.path() / "odd/tofile");
    fs::create_symlink("dir", dir.path() / "odd/todir");
    fs::create_symlink("nowhere", dir.path() / "odd/dangling");
    fs::create_symlink("/dev/null", dir.path() / "odd/device");
    fs::create_symlink("nowhere", dir.path() / "exists/l?");
}
#endif

// Files that patterns meet, each made in an order that no sorted listing has.
struct Wildcards : ::testing::Test {
    temp_dir dir;

    void SetUp() override
    {
        for (const char* name : {"b.txt", "a.txt", "C.txt", "2.dat", "1.dat"})
            dir.write(name, "abc");
        fs::create_directory(dir.path() / "sub");
        dir.write_each({"sub/s2.txt", "sub/s1.txt"}, "abc");
        make_platform_files(dir);
    }

    run_result run(const names& args) const { return run_in(dir.path(), args); }
};

// The arguments and the names they are replaced by on POSIX, and on Windows unless
// windows says otherwise.
struct pattern_case {
    names args;
    names posix = {};
    std::optional<names> windows = {};

    const names& expected() const
    {
#ifdef _WIN32
        return windows ? *windows : posix;
#else
        return posix;
#endif
    }
};

TEST_F(Wildcards, PatternsAreReplacedInPlaceBySortedNames)
{
    const pattern_case cases[] = {
        {.args = {"*.txt"}, .posix = {"C.txt", "a.txt", "b.txt"}},
        {.args = {"x.txt", "*.dat", "a.txt"}, .posix = {"x.txt", "1.dat", "2.dat", "a.txt"}},
        {.args = {"*.txt", "a.txt"}, .posix = {"C.txt", "a.txt", "b.txt", "a.txt"}},
        {.args = {"*.zzz"}, .posix = {"*.zzz"}},
        // Windows folds case, and takes a name's last dot as the end of its stem.
        {.args = {"*.TXT"}, .posix = {"*.TXT"}, .windows = names{"C.txt", "a.txt", "b.txt"}},
        {.args = {"*.txt.*"}, .posix = {"*.txt.*"}, .windows = names{"C.txt", "a.txt", "b.txt"}},
        {.args = {"?.txt"}, .posix = {"C.txt", "a.txt", "b.txt"}},
        {.args = {"??.txt"}, .posix = {"??.txt"}},
        {.args = {"sub/*.txt"}, .posix = {"sub/s1.txt", "sub/s2.txt"}},
        {.args = {"sub/s?.*"}, .posix = {"sub/s1.txt", "sub/s2.txt"}},
        {.args = {"./sub/s?.*"}, .posix = {"./sub/s1.txt", "./sub/s2.txt"}},
        // A backslash separates folders on Windows alone; on POSIX it is part of a name.
        {.args = {"sub\\*.txt"}, .posix = {"sub\\*.txt"}, .windows = names{"sub\\s1.txt", "sub\\s2.txt"}},
        {.args = {".\\sub\\*"}, .posix = {".\\sub\\*"}, .windows = names{".\\sub\\s1.txt", ".\\sub\\s2.txt"}},
        // Only the last part of a path is matched: nothing to report.
        {.args = {"nodir/*.txt"}, .posix = {"nodir/*.txt"}},
        {.args = {"nodir\\*.txt"}, .posix = {"nodir\\*.txt"}},
        {.args = {"a.txt/*"}, .posix = {"a.txt/*"}},
        {.args = {"*/s1.txt"}, .posix = {"*/s1.txt"}},
        {.args = {"s?b/s1.txt"}, .posix = {"s?b/s1.txt"}},
        {.args = {"s*\\s1.txt"}, .posix = {"s*\\s1.txt"}},
#ifdef _WIN32
        {.args = {"*.*"},
         .windows = names{"1.dat", "2.dat", "C.txt", "README", "a", "a.txt", "b.txt", "page.html"}},
        {.args = {"a.*"}, .windows = names{"a", "a.txt"}},
        {.args = {"*.htm"}, .windows = names{"*.htm"}},
        {.args = {utf8(dir.path().root_name()) + "*.dat"},  // the scratch folder's drive, such as C:
         .windows = names{utf8(dir.path().root_name()) + "1.dat", utf8(dir.path().root_name()) + "2.dat"}},
        {.args = {"ab:*.txt"}, .windows = names{"ab:*.txt"}},
        {.args = {"attr\\*"}, .windows = names{"attr\\read-only.txt", "attr\\shown.txt"}},
        {.args = {"attr\\h*"}, .windows = names{"attr\\h*"}},
#else
        {.args = {"odd/*"}, .posix = {"odd/file", "odd/tofile"}},
        {.args = {"odd/.*"}, .posix = {"odd/.hidden"}},
        {.args = {"sub/.*"}, .posix = {"sub/.h.txt"}},
        {.args = {"sub/?h.txt"}, .posix = {"sub/?h.txt"}},
        {.args = {"lit/[a]*"}, .posix = {"lit/[a]"}},
        {.args = {"lit/?"}, .posix = {"lit/a", "lit/b"}},
        {.args = {"lit/a?"}, .posix = {"lit/ab"}},
        {.args = {"lit/a\\?"}, .posix = {"lit/a\\b"}},
        {.args = {"lit/a:*"}, .posix = {"lit/a:1"}},
        {.args = {"utf8/?t\xC3\xA9*"}, .posix = {ete_name}},  // ? takes one character, É's two bytes
        {.args = {"utf8/??t\xC3\xA9*"}, .posix = {"utf8/??t\xC3\xA9*"}},
        {.args = {"\x01*.txt"}, .posix = {"\\\\x01*.txt"}},  // as the escaped form writes it
        // A name that exists as it stands is that name: the shell may have expanded it already.
        {.args = {"exists/a?c", "exists/abc"}, .posix = {"exists/a?c", "exists/abc"}},
        {.args = {"exists/d*"}, .posix = {"exists/d*"}},
        {.args = {"exists/l?"}, .posix = {"exists/l?"}},
        {.args = {"exists/?bc"}, .posix = {"exists/abc"}},
#endif
    };
    for (const auto& c : cases) {
        std::string typed;
        for (const auto& arg : c.args)
            typed += (typed.empty() ? "" : " ") + arg;
        SCOPED_TRACE(typed);
        const auto r = run(c.args);
        EXPECT_EQ(checked_names(as_read(r.out)), c.expected());
        EXPECT_TRUE(r.err.starts_with(as_written(progress))) << r.err;
        EXPECT_EQ(reasoned_names(as_read(r.err)), checked_names(as_read(r.out), true));
    }
}

TEST_F(Wildcards, ListFileArgumentIsNeverExpanded)
{
    dir.write("@x.lst", "a.txt\n");
    dir.write("x.lst", "b.txt\n");
#ifdef _WIN32
    const std::string why = platform::describe(ERROR_INVALID_NAME);
#else
    const std::string why = "No such file or directory";
#endif
    auto r = run({"@*.lst"});
    EXPECT_EQ(r.out, as_written(report({})));
    EXPECT_EQ(r.err, as_written(progress + "crc24: cannot read list file '*.lst': " + why + "\n"));
    EXPECT_EQ(r.status, 1);
#ifndef _WIN32  // no Windows name holds a *
    dir.write("*.lst", "b.txt\n");
    r = run({"@*.lst"});
    EXPECT_EQ(r.out, report({value_line("b.txt", abc_value)}));
    EXPECT_EQ(r.status, 0);
#endif
}

TEST_F(Wildcards, NamesThatAPatternYieldsAreNeverSwitches)
{
    for (const auto& files : switch_like_names) {
        SCOPED_TRACE(files.front());
        temp_dir only;
        only.write_each(files, "abc");
        const auto r = run_in(only.path(), {"*"});
        EXPECT_EQ(checked_names(as_read(r.out)), files);
        EXPECT_EQ(r.err, as_written(progress));
        EXPECT_EQ(r.status, 0);
    }
}

#ifdef _WIN32
TEST_F(Wildcards, LettersFoldAsTheFileSystemFoldsThem)
{
    const std::string upper = "\xC3\x89t\xC3\xA9.txt";  // Été.txt
    const std::string lower =
        "\xC3\xA9"
        "cole.txt";                                      // école.txt
    const std::string astral = "\xF0\x9F\x98\x80x.txt";  // two UTF-16 units before the x
    for (const std::string& name : {upper, lower, astral})
        std::ofstream(dir.path() / fs::path(std::u8string(name.begin(), name.end())), std::ios::binary)
            << "abc";
    const std::pair<std::string, names> cases[] = {
        {"\xC3\xA9*", {upper, lower}},
        {"\xC3\x89*", {upper, lower}},
        {"*\xC3\x89.TXT", {upper}},
        {"?t\xC3\xA9*", {upper}},  // ? takes one character, not one byte
        {"??t\xC3\xA9*", {"??t\xC3\xA9*"}},
        {"?x.txt", {astral}},
        {"\xC3\xA9T\xC3\x89.txt", {"\xC3\xA9T\xC3\x89.txt"}},  // no wildcard: not searched
    };
    for (const auto& [argument, expected] : cases) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(checked_names(without_cr(run({argument}).out)), expected);
    }
}

TEST_F(Wildcards, ExpandedNamesAreChecked)
{
    const std::string drive = utf8(dir.path().root_name());
    const auto r = run({drive + "*.dat"});
    EXPECT_EQ(r.out,
              crlf(report({value_line(drive + "1.dat", abc_value), value_line(drive + "2.dat", abc_value)})));
    EXPECT_EQ(r.status, 0);
}
#endif

}  // namespace
