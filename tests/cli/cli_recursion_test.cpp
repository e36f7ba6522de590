// crc24 -r, end to end: the order and the names, links and special files, directories
// that cannot be read, any number of threads, and the report checked back.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;

run_result walk(const temp_dir& dir, const strings& args, run_options options = {})
{
    options.cwd = dir.path();
    strings with_option = {"-r"};
    with_option.insert(with_option.end(), args.begin(), args.end());
    return run_crc24(with_option, options);
}

// The report of files that each hold abc, and of names that each get an error.
std::string abc_report(const strings& names, const std::vector<std::pair<std::string, int>>& errors = {})
{
    strings lines;
    for (const auto& name : names)
        lines.push_back(value_line(name, abc_value));
    for (const auto& [name, code] : errors)
        lines.push_back(error_line(name, code));
    return report(lines);
}

// The example of the order: a subdirectory's names come where its own name sorts.
void make_example(const temp_dir& dir)
{
    for (const char* sub : {"t", "t/.d", "t/B2", "t/B2/deep", "t/b", "t/empty"})
        fs::create_directory(dir.path() / sub);
    dir.write_each({"t/b/c", "t/a-b", "t/B2/deep/z", "t/a", "t/.d/e"}, "abc");
}

const strings example_order = {"t/.d/e", "t/B2/deep/z", "t/a", "t/a-b", "t/b/c"};

TEST(Recursion, DirectoriesAreWalkedDepthFirstInByteOrderAndOtherNamesCheckedAsEver)
{
    temp_dir dir;
    make_example(dir);
    dir.write("x.txt", "abc");
    struct order_case {
        strings args;
        std::string out;
        int status;
        std::string reasons = {};
    };
    const order_case cases[] = {
        {{"t"}, abc_report(example_order), 0},
        {{"t/"}, abc_report(example_order), 0},  // its own slash is not doubled
        {{"./t//b"}, abc_report({"./t//b/c"}), 0},
        {{"t/b", "x.txt", "t/B2"}, abc_report({"t/b/c", "x.txt", "t/B2/deep/z"}), 0},
        {{"t/empty"}, report({}), 0},
        {{"nope", "t/a"},
         report({error_line("nope", 23), value_line("t/a", abc_value)}),
         1,
         reason_line("nope", ENOENT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto r = walk(dir, c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, progress + c.reasons);
        EXPECT_EQ(r.status, c.status);
    }
}

// A tree with every kind of entry that a walk meets.
void make_links(const temp_dir& dir)
{
    fs::create_directories(dir.path() / "t/sub");
    dir.write_each({"t/file", "t/sub/x"}, "abc");
    fs::create_symlink("file", dir.path() / "t/to-file");
    fs::create_symlink("nowhere", dir.path() / "t/dangling");
    fs::create_symlink("sub", dir.path() / "t/to-dir");
    fs::create_symlink("..", dir.path() / "t/sub/up");  // a loop, if it were followed
    fs::create_symlink("/dev/null", dir.path() / "t/to-device");
    ASSERT_EQ(mkfifo((dir.path() / "t/fifo").c_str(), 0600), 0);  // read, it would never end
    fs::create_symlink("t", dir.path() / "link-to-t");
}

const std::string links_report =
    report({error_line("t/dangling", 23), value_line("t/file", abc_value), value_line("t/sub/x", abc_value),
            value_line("t/to-file", abc_value)});

TEST(Recursion, LinksToFilesAreCheckedAndNoLinkToADirectoryIsFollowed)
{
    temp_dir dir;
    make_links(dir);
    auto r = walk(dir, {"t"});
    EXPECT_EQ(r.out, links_report);
    EXPECT_EQ(r.err, progress + reason_line("t/dangling", ENOENT));
    EXPECT_EQ(r.status, 1);

    // Named by the user, a link to a directory is walked.
    r = walk(dir, {"link-to-t"});
    EXPECT_EQ(checked_names(r.out),
              (strings{"link-to-t/dangling", "link-to-t/file", "link-to-t/sub/x", "link-to-t/to-file"}));
}

// Where the file system does not tell the kinds of entries, the walk asks for each.
TEST(Recursion, KindsAreAskedForWhereTheListingDoesNotTellThem)
{
    temp_dir dir;
    make_links(dir);
    run_options options;
    options.environment = {"LD_PRELOAD=" CRC24_READDIR_FAULT, "READDIR_UNKNOWN_TYPES=1",
                           "ASAN_OPTIONS=verify_asan_link_order=0"};
    const auto r = walk(dir, {"t"}, options);
    EXPECT_EQ(r.out, links_report);
    EXPECT_EQ(r.status, 1);
}

// Runs as nobody where the tests run as root, who may read every directory.
std::optional<run_options> unprivileged(const temp_dir& dir)
{
    run_options options;
    if (geteuid() != 0)
        return options;
    if (access("/usr/bin/setpriv", X_OK) != 0)
        return std::nullopt;
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
    options.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    return options;
}

TEST(Recursion, DirectoryThatCannotBeReadGetsError24InItsPlace)
{
    temp_dir dir;
    fs::create_directories(dir.path() / "t/locked/inner");
    dir.write_each({"t/a", "t/z", "t/locked/hidden", "t/locked/inner/deep"}, "abc");
    fs::permissions(dir.path() / "t/locked", fs::perms::none);
    const auto options = unprivileged(dir);
    if (!options)
        GTEST_SKIP() << "running as root without setpriv";
    // The banner names the binary by its path there: only the lines after it count.
    const auto after_banner = [](const std::string& out) {
        return out.substr(std::min(out.find('\n'), out.size()));
    };
    auto r = walk(dir, {"t"}, *options);
    EXPECT_EQ(after_banner(r.out),
              after_banner(report(
                  {value_line("t/a", abc_value), error_line("t/locked", 24), value_line("t/z", abc_value)})));
    EXPECT_EQ(r.status, 1);
    r = walk(dir, {"t/locked/"}, *options);
    EXPECT_EQ(after_banner(r.out), after_banner(report({error_line("t/locked/", 24)})));
    EXPECT_EQ(r.status, 1);
    fs::permissions(dir.path() / "t/locked", fs::perms::owner_all);
}

// A listing that cannot be opened, or breaks off part-way, guesses nothing about the
// names it would have given; the audit of a check walks the same way, and names none
// of them new.
TEST(Recursion, DirectoryWhoseListingFailsGetsError24)
{
    temp_dir dir;
    fs::create_directory(dir.path() / "t");
    dir.write_each({"t/a", "t/b", "t/c"}, "abc");
    dir.write("r.crc", report({value_line("t/a", abc_value)}));
    for (const char* fault : {"READDIR_FAULT_AFTER=1", "OPENDIR_FAULT=1"}) {
        run_options options;
        options.environment = {"LD_PRELOAD=" CRC24_READDIR_FAULT, fault,
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        auto r = walk(dir, {"t"}, options);
        EXPECT_EQ(r.out, report({error_line("t", 24)})) << fault;
        EXPECT_EQ(r.err, progress + reason_line("t", EISDIR, unlisted_hint)) << fault;
        EXPECT_EQ(r.status, 1) << fault;
        options.cwd = dir.path();
        r = run_crc24({"--check", "--new=t", "r.crc"}, options);
        EXPECT_EQ(r.out, verdict_line("t/a", "OK") + verdict_line("t", "error 24")) << fault;
        EXPECT_EQ(r.err, reason_line("t", EISDIR, unlisted_hint) +
                             "crc24: r.crc: 1 checked: 1 OK, 0 FAILED, 0 could not be read; 0 not checked, "
                             "0 malformed; 0 new\n")
            << fault;
        EXPECT_EQ(r.status, 1) << fault;
    }
}

// Twenty directories of abc files, each with a subdirectory, so that some listings are
// made ahead on the workers; the names in the order of the walk.
strings make_wide_tree(const temp_dir& dir)
{
    strings names;
    for (int d = 10; d < 30; ++d) {
        const std::string directory = "t/d" + std::to_string(d);
        fs::create_directories(dir.path() / directory / "s");
        for (const char* file : {"/a", "/b", "/s/c"})
            names.push_back(directory + file);
    }
    dir.write_each(names, "abc");
    return names;
}

// A listing that lacked descriptors or memory says nothing of its directory: made ahead,
// it is made again at its turn; at its turn, once more when the work ahead has stopped.
TEST(Recursion, ListingThatRanShortOfDescriptorsOrMemoryIsMadeAgain)
{
    temp_dir dir;
    const strings names = make_wide_tree(dir);
    struct short_case {
        const char* fault;  // which openings of a listing fail
        const char* error;
        const char* threads;
    };
    const short_case cases[] = {
        {"first", "EMFILE", "1"},    {"first", "ENFILE", "1"},    {"first", "ENOMEM", "1"},
        {"first", "EMFILE", "4"},    {"off-main", "EMFILE", "4"}, {"off-main", "ENFILE", "4"},
        {"off-main", "ENOMEM", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + c.error + " on " + c.threads + " threads");
        run_options options;
        options.environment = {"LD_PRELOAD=" CRC24_READDIR_FAULT, std::string("OPENDIR_FAULT=") + c.fault,
                               std::string("OPENDIR_FAULT_ERROR=") + c.error,
                               std::string("CRC24_THREADS=") + c.threads,
                               "ASAN_OPTIONS=verify_asan_link_order=0"};
        const auto r = walk(dir, {"t"}, options);
        EXPECT_EQ(r.out, abc_report(names));
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Recursion, ListedNamesAndPatternsWalkTheirDirectories)
{
    temp_dir dir;
    make_example(dir);
    dir.write("x.txt", "abc");
    fs::create_symlink("t/b", dir.path() / "to-b");
    dir.write("names.lst", "t/B2\nx.txt\nto-b\n");
    const std::pair<strings, strings> cases[] = {
        {{"@names.lst"}, {"t/B2/deep/z", "x.txt", "to-b/c"}},
        {{"t*"}, {"t/.d/e", "t/B2/deep/z", "t/a", "t/a-b", "t/b/c", "to-b/c"}},
        {{"*"}, {"names.lst", "t/.d/e", "t/B2/deep/z", "t/a", "t/a-b", "t/b/c", "to-b/c", "x.txt"}},
        {{"t/.*"}, {"t/.d/e"}},  // neither . nor ..
    };
    for (const auto& [args, names] : cases) {
        SCOPED_TRACE(args.front());
        EXPECT_EQ(checked_names(walk(dir, args).out), names);
    }
}

// A tree of a few hundred files, some of them large enough to be read in pieces, some
// unreadable: the same bytes on one thread and on many, and the same as the list mode
// gives for the same names in the same order.
TEST(Recursion, SameBytesOnAnyNumberOfThreadsAndAsTheListOfTheSameNames)
{
    temp_dir dir;
    strings names;
    for (int top = 0; top < 6; ++top)
        for (int sub = 0; sub < 5; ++sub) {
            const std::string directory = "tree/d" + std::to_string(top) + "/s" + std::to_string(sub);
            fs::create_directories(dir.path() / directory);
            for (int file = 0; file < 10; ++file) {
                const std::string name = directory + "/f" + std::to_string(file);
                dir.write(name, std::string(static_cast<std::size_t>(file * 1000 + top), 'x'));
                names.push_back(name);
            }
            fs::create_symlink("gone", dir.path() / (directory + "/z-dangling"));
            names.push_back(directory + "/z-dangling");
        }
    dir.write("tree/d3/big", std::string(3 << 20, 'b'));
    names.insert(std::find(names.begin(), names.end(), "tree/d3/s0/f0"), "tree/d3/big");
    std::ofstream list(dir.path() / "names.lst");
    for (const auto& name : names)
        list << name << "\n";
    list.close();

    run_options listing;
    listing.cwd = dir.path();
    const auto listed = run_crc24({"@names.lst"}, listing);
    for (const char* threads : {"1", "2", "8"}) {
        run_options options;
        options.environment = {std::string("CRC24_THREADS=") + threads};
        const auto r = walk(dir, {"tree"}, options);
        EXPECT_EQ(r.out, listed.out) << threads << " threads";
        EXPECT_EQ(r.err, listed.err) << threads << " threads";
        EXPECT_EQ(r.status, 1);
    }
}

// Under a limit on open descriptors that lets one thread walk the whole tree, the reads and
// listings ahead of their turn leave any number of threads the same bytes as one.
TEST(Recursion, SameBytesAsOneThreadUnderADescriptorLimit)
{
    if (access("/usr/bin/prlimit", X_OK) != 0)
        GTEST_SKIP() << "prlimit is missing";
#ifdef CRC24_UNDEFINED_SANITIZER
    GTEST_SKIP() << "the undefined-behaviour sanitizer needs descriptors of its own";
#endif
    temp_dir dir;
    for (int d = 0; d < 60; ++d) {
        const std::string directory = "t/d" + std::to_string(d);
        fs::create_directories(dir.path() / directory / "sub");
        for (int f = 0; f < 20; ++f)
            dir.write(directory + "/f" + std::to_string(f), std::string(3000, static_cast<char>('a' + f)));
        dir.write(directory + "/sub/one", "abc");
    }
    const auto limited = [&dir](int descriptors, int threads) {
        run_options options;
        options.wrapper = {"/usr/bin/prlimit", "--nofile=" + std::to_string(descriptors)};
        options.environment = {"CRC24_THREADS=" + std::to_string(threads)};
        return walk(dir, {"t"}, options);
    };
    // Descriptors, threads: 4 leaves one descriptor beside the standard three, and more
    // than 8 threads need more arenas of glibc's malloc than it makes before it counts the CPUs.
    const std::pair<int, int> cases[] = {{4, 15}, {6, 4}, {7, 4}, {14, 15}};
    for (const auto& [descriptors, threads] : cases) {
        SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(descriptors) + " descriptors");
        const auto one = limited(descriptors, 1);
        ASSERT_EQ(one.status, 0) << one.out << one.err;
        ASSERT_EQ(checked_names(one.out).size(), 60u * 21);
        const auto many = limited(descriptors, threads);
        EXPECT_EQ(many.out, one.out);
        EXPECT_EQ(many.err, one.err);
        EXPECT_EQ(many.status, 0);
    }
}

// Names that are escaped in the report, as everywhere, are read back.
TEST(Recursion, ReportChecksBackFromTheSameDirectory)
{
    temp_dir dir;
    make_example(dir);
    fs::create_directory(dir.path() / "t/odd");
    dir.write_each({"t/odd/line\nend", "t/odd/ lead", "t/odd/back\\slash"}, "abc");
    const auto made = walk(dir, {"t/"});
    ASSERT_EQ(made.status, 0);
    ASSERT_NE(made.out.find("\\t/odd/line\\x0aend: " + abc_value), std::string::npos) << made.out;
    dir.write("t.crc", made.out);
    run_options options;
    options.cwd = dir.path();
    const auto r = run_crc24({"--check", "t.crc"}, options);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
}

}  // namespace
