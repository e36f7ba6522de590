// The real binary under bad input and faults: every row must end in a clear, correct answer.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "crc24/checksum.h"
#include "reader/read_file.h"
#include "cli_expected.h"
#include "deep_directory.h"
#include "reference.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int slow_pieces = 20;
constexpr std::size_t slow_piece = 4096;

struct scenario {
    scenario(std::vector<std::string> arguments, stdout_target target = stdout_target::capture,
             std::function<void()> beside = {})
        : args(std::move(arguments)), out(target), meanwhile(std::move(beside))
    {
    }
    static scenario skipped(std::string reason)
    {
        scenario s({});
        s.skip_reason = std::move(reason);
        return s;
    }

    std::vector<std::string> args;
    stdout_target out;
    std::function<void()> meanwhile;  // runs beside the command
    std::vector<std::string> wrapper;
    std::vector<std::string> environment;
    std::string skip_reason;
    std::function<void()> afterwards;  // undoes what would keep the scratch directory from going
};

// Standard error holds the progress line, then a reason for each error line and nothing else.
void expect_reasons_only(const run_result& r)
{
    EXPECT_TRUE(r.err.starts_with(progress)) << r.err;
    EXPECT_EQ(reasoned_names(r.err), checked_names(r.out, true));
}

struct fault_row {
    const char* label;
    std::function<scenario(const temp_dir&)> setup;
    std::function<void(const run_result&)> verify;
};

std::function<void(const run_result&)> lines_and_status(std::vector<std::string> lines, int status)
{
    return [=](const run_result& r) {
        EXPECT_EQ(r.out, report(lines));
        expect_reasons_only(r);
        EXPECT_EQ(r.status, status);
    };
}

std::function<void(const run_result&)> one_line_and_status(const std::string& line, int status)
{
    return lines_and_status({line}, status);
}

std::function<void(const run_result&)> write_error(const std::string& reason)
{
    return [=](const run_result& r) {
        EXPECT_EQ(r.err, progress + "crc24: write error: " + reason + "\n");
        EXPECT_EQ(r.status, 1);
    };
}

// A file of n zero bytes.
crcword zeros_value(std::uint64_t n)
{
    return reference(after_zeros(init, n), {0xFF});
}

std::string abc_file(const temp_dir& dir, const std::string& name)
{
    dir.write(name, "abc");
    return name;
}

// The command runs as nobody when the tests run as root, whom no permission bits stop.
scenario with_permissions_in_force(const temp_dir& dir, std::vector<std::string> args)
{
    scenario s(std::move(args));
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0)
            return scenario::skipped("running as root without setpriv, so every file is readable");
        fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
        s.wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    return s;
}

scenario unreadable_file(const temp_dir& dir)
{
    const auto file = dir.write("locked", "abc");
    fs::permissions(file, fs::perms::none);
    return with_permissions_in_force(dir, {"locked"});
}

// A directory that may be searched, so that its file f can be read, but not listed.
scenario unlistable_directory(const temp_dir& dir)
{
    const auto noread = dir.path() / "noread";
    fs::create_directory(noread);
    dir.write("noread/f", "abc");
    fs::permissions(noread, static_cast<fs::perms>(0311));
    scenario s = with_permissions_in_force(dir, {"noread/*", "noread/f"});
    s.afterwards = [noread] { fs::permissions(noread, fs::perms::owner_all, fs::perm_options::add); };
    return s;
}

// A relative name longer than PATH_MAX, made of directories that each have a short enough name.
std::string deep_relative_path(const temp_dir& dir)
{
    return deep_directory(dir) + "abc";
}

// The part after the name of each result line, for names too long to spell out in a row.
std::vector<std::string> result_tails(const std::string& out)
{
    std::vector<std::string> tails;
    std::istringstream lines(out.substr(std::min(out.find('\n'), out.size())));  // after the banner
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            tails.push_back(line.substr(line.rfind(": ") + 2));
    return tails;
}

std::function<void(const run_result&)> tails_and_status(std::size_t count, const std::string& tail,
                                                        int status)
{
    return [=](const run_result& r) {
        EXPECT_EQ(result_tails(r.out), std::vector<std::string>(count, tail));
        expect_reasons_only(r);
        EXPECT_EQ(r.status, status);
    };
}

// Names of PATH_MAX bytes or more, each naming a deep directory with a trailing slash, under
// a descriptor limit that a descriptor lost per name would soon reach.
scenario long_directory_names_with_few_descriptors(const temp_dir& dir)
{
    if (access("/usr/bin/prlimit", X_OK) != 0)
        return scenario::skipped("prlimit is missing");
    scenario s(std::vector<std::string>(30, deep_directory(dir)));
    s.wrapper = {"/usr/bin/prlimit", "--nofile=20"};
    return s;
}

// Names the command walks to from the root directory, a piece at a time.
scenario walks_from_root(std::vector<std::string> args)
{
    scenario s(std::move(args));
#ifdef CRC24_EMULATOR
    s.skip_reason = "qemu-user opens / as the target's library root that -L names";
#endif
    return s;
}

const std::uint64_t four_gib = std::uint64_t{1} << 32;

// The command with readdir failing after it has returned names names; the address
// sanitizer, if any, then no longer comes first among the libraries, which is harmless here.
scenario listing_fails_after(int names, std::vector<std::string> args)
{
    scenario s(std::move(args));
    s.environment = {"LD_PRELOAD=" CRC24_READDIR_FAULT, "READDIR_FAULT_AFTER=" + std::to_string(names),
                     "ASAN_OPTIONS=verify_asan_link_order=0"};
    return s;
}

// The command with the io_fault library preloaded, set as settings say.
scenario with_io_fault(std::vector<std::string> args, std::vector<std::string> settings)
{
    scenario s(std::move(args));
    // The ring's reads pass by the shim: these rows are of the thread path.
    s.environment = {"LD_PRELOAD=" CRC24_IO_FAULT, "ASAN_OPTIONS=verify_asan_link_order=0",
                     "CRC24_IO=threads"};
    s.environment.insert(s.environment.end(), settings.begin(), settings.end());
    return s;
}

// The command on threads threads, allowed descriptors open descriptors in all.
scenario with_descriptor_limit(int descriptors, int threads, std::vector<std::string> args)
{
    if (access("/usr/bin/prlimit", X_OK) != 0)
        return scenario::skipped("prlimit is missing");
#ifdef CRC24_UNDEFINED_SANITIZER
    return scenario::skipped("the undefined-behaviour sanitizer needs descriptors of its own");
#endif
    scenario s(std::move(args));
    s.wrapper = {"/usr/bin/prlimit", "--nofile=" + std::to_string(descriptors)};
    s.environment = {"CRC24_THREADS=" + std::to_string(threads)};
    return s;
}

// Names on two file systems in turn, so that the workers keep asking about disks, while
// the reader of standard output goes away. The write error must end the command at once,
// with nothing destroyed under the workers: the thread sanitizer tells.
scenario write_error_while_reading_ahead(const temp_dir& dir)
{
    if (std::system("/usr/bin/env --ignore-signal=PIPE true") != 0)
        return scenario::skipped("env cannot ignore SIGPIPE");
    const std::string abc = abc_file(dir, "abc.txt");
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.insert(names.end(), {abc, "/proc/self/stat"});
    // The library gives /proc a disk of its own to ask about.
    scenario s = with_io_fault(std::move(names), {"IO_FAULT_ROTATIONAL=0", "CRC24_THREADS=16"});
    s.out = stdout_target::broken_pipe;
    s.wrapper = {"/usr/bin/env", "--ignore-signal=PIPE"};
    return s;
}

// One variable of an environment longer than the 256 KiB that one read takes.
std::string environ_entry(char name)
{
    return std::string("V") + name + "=" + std::string(100000, name);
}

// Split across threads, and long enough that every helper starts before its chunks are gone.
const std::uint64_t large_size = reader::read_block + 8 * reader::split_threshold + 12345;

const std::vector<std::string> listed_files = {"sub/a.txt", "sub/b.txt", "sub/c.txt", "sub/d.txt"};

// The command with every directory failing to open as in a process out of descriptors.
scenario directories_fail_to_open(std::vector<std::string> args)
{
    scenario s(std::move(args));
    s.environment = {"LD_PRELOAD=" CRC24_READDIR_FAULT, "OPENDIR_FAULT=1",
                     "ASAN_OPTIONS=verify_asan_link_order=0"};
    return s;
}

std::string unreadable_directory_line(const std::string& name, const std::string& reason)
{
    return "crc24: cannot read directory '" + name + "': " + reason + "\n";
}

const fault_row fault_rows[] = {
    {"missing file", [](const temp_dir&) { return scenario({"nope"}); },
     one_line_and_status(error_line("nope", 23), 1)},
    {"empty name", [](const temp_dir&) { return scenario({""}); },
     one_line_and_status(error_line("", 23), 1)},
    {"read error at the first read of a /proc file",
     [](const temp_dir&) { return scenario({"/proc/self/mem"}); },
     one_line_and_status(error_line("/proc/self/mem", 60), 1)},
    {"read error part-way",
     [](const temp_dir& dir) {
         dir.write("failing", std::string(3 * reader::read_block, 'f'));
         return with_io_fault({"failing"}, {"IO_FAULT_FILE=failing", "IO_FAULT_EIO_AT=300000"});
     },
     one_line_and_status(error_line("failing", 60), 1)},
    {"directory",
     [](const temp_dir& dir) {
         fs::create_directory(dir.path() / "sub");
         return scenario({"sub"});
     },
     one_line_and_status(error_line("sub", 24), 1)},
    {"file without read permission", unreadable_file,
     [](const run_result& r) {
         EXPECT_NE(r.out.find(error_line("locked", 24)), std::string::npos) << r.out << r.err;
         EXPECT_EQ(r.status, 1);
     }},
    {"dangling link",
     [](const temp_dir& dir) {
         fs::create_symlink("nowhere", dir.path() / "dangling");
         return scenario({"dangling"});
     },
     one_line_and_status(error_line("dangling", 23), 1)},
    {"name too long", [](const temp_dir&) { return scenario({std::string(300, 'x')}); },
     one_line_and_status(error_line(std::string(300, 'x'), 23), 1)},
    {"missing directory on the path", [](const temp_dir&) { return scenario({"nodir/x"}); },
     one_line_and_status(error_line("nodir/x", 23), 1)},
    {"file on the path used as a directory",
     [](const temp_dir& dir) { return scenario({abc_file(dir, "abc.txt") + "/x"}); },
     one_line_and_status(error_line("abc.txt/x", 23), 1)},
    {"directory listing that breaks off part-way",
     [](const temp_dir& dir) {
         fs::create_directory(dir.path() / "sub");
         for (const auto& name : listed_files)
             dir.write(name, "abc");
         return listing_fails_after(2, {"sub/*.txt", abc_file(dir, "abc.txt")});
     },
     [](const run_result& r) {
         // Which two names came first is the file system's choice; they keep their order.
         const auto names = checked_names(r.out);
         ASSERT_EQ(names.size(), 3u) << r.out;
         EXPECT_LT(names[0], names[1]);
         for (const auto& name : {names[0], names[1]})
             EXPECT_NE(std::find(listed_files.begin(), listed_files.end(), name), listed_files.end()) << name;
         EXPECT_EQ(names[2], "abc.txt");
         EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
         EXPECT_EQ(r.err, "crc24: cannot read directory 'sub/': Input/output error\n" + progress);
         EXPECT_EQ(r.status, 1);
     }},
    {"directory listing that breaks off at once",
     [](const temp_dir& dir) {
         return listing_fails_after(0, {abc_file(dir, "abc.txt"), "*.txt"});
     },
     [](const run_result& r) {
         EXPECT_EQ(checked_names(r.out), (std::vector<std::string>{"abc.txt", "*.txt"}));
         EXPECT_EQ(r.err, "crc24: cannot read directory '.': Input/output error\n" + progress +
                              reason_line("*.txt", ENOENT));
         EXPECT_EQ(r.status, 1);
     }},
    {"directory that may be searched but not listed", unlistable_directory,
     [](const run_result& r) {
         // Under setpriv the banner names the binary by its path.
         EXPECT_EQ(checked_names(r.out), (std::vector<std::string>{"noread/*", "noread/f"}));
         EXPECT_EQ(result_tails(r.out), (std::vector<std::string>{"error 23", abc_value}));
         EXPECT_EQ(r.err, unreadable_directory_line("noread/", "Permission denied") + progress +
                              reason_line("noread/*", ENOENT));
         EXPECT_EQ(r.status, 1);
     }},
    {"a directory that cannot be opened, named with an escape",
     [](const temp_dir& dir) {
         fs::create_directory(dir.path() / "e\x1b[31m");
         return directories_fail_to_open({"e\x1b[31m/*"});
     },
     [](const run_result& r) {
         EXPECT_EQ(r.out, report({error_line("\\e\\x1b[31m/*", 23)}));
         EXPECT_EQ(r.err, unreadable_directory_line("\\e\\x1b[31m/", "Too many open files") + progress +
                              reason_line("\\e\\x1b[31m/*", ENOENT));
         EXPECT_EQ(r.status, 1);
     }},
    {"directories that cannot be opened for want of descriptors",
     [](const temp_dir& dir) {
         fs::create_directory(dir.path() / "sub");
         return directories_fail_to_open(
             {"sub/*.txt", deep_directory(dir) + "a*", "nodir/*", "*.txt", abc_file(dir, "abc.txt")});
     },
     [](const run_result& r) {
         const std::string deep = deep_directory_name();
         EXPECT_EQ(r.out, report({error_line("sub/*.txt", 23), error_line(deep + "a*", 23),
                                  error_line("nodir/*", 23), error_line("*.txt", 23),
                                  value_line("abc.txt", abc_value)}));
         // A directory that does not exist is no failure to report.
         EXPECT_EQ(r.err, unreadable_directory_line("sub/", "Too many open files") +
                              unreadable_directory_line(deep, "Too many open files") +
                              unreadable_directory_line(".", "Too many open files") + progress +
                              reason_line("sub/*.txt", ENOENT) + reason_line(deep + "a*", ENOENT) +
                              reason_line("nodir/*", ENOENT) + reason_line("*.txt", ENOENT));
         EXPECT_EQ(r.status, 1);
     }},
    {"patterns in a directory longer than PATH_MAX",
     [](const temp_dir& dir) {
         const std::string deep = deep_directory(dir);
         return scenario({deep + "a?c", deep + "nodir/*"});
     },
     [](const run_result& r) {
         const std::string deep = deep_directory_name();
         EXPECT_EQ(r.out, report({value_line(deep + "abc", abc_value), error_line(deep + "nodir/*", 23)}));
         EXPECT_EQ(r.err, progress + reason_line(deep + "nodir/*", ENOENT));
         EXPECT_EQ(r.status, 1);
     }},
    {"sparse file over 4 GiB",
     [](const temp_dir& dir) {
         const auto file = dir.path() / "sparse";
         dir.write("sparse", "");
         fs::resize_file(file, four_gib);
         std::ofstream(file, std::ios::binary | std::ios::app) << "abc";
         return scenario({"sparse"});
     },
     [](const run_result& r) {
         ASSERT_EQ(after_zeros(init, 1000), reference(init, std::vector<byte>(1000, 0)));
         const crcword value = reference(after_zeros(init, four_gib), {'a', 'b', 'c', 0xFF});
         lines_and_status({value_line("sparse", std::to_string(value))}, 0)(r);
     }},
    {"file growing while it is read",
     [](const temp_dir& dir) {
         dir.write("growing", std::string(1 << 20, 'g'));
         return with_io_fault({"growing"}, {"IO_FAULT_FILE=growing", "IO_FAULT_CHANGE=2:grow"});
     },
     [](const run_result& r) {
         EXPECT_EQ(r.out, report({error_line("growing", 60)}));
         EXPECT_EQ(r.err, progress + "crc24: growing: changed while it was read\n");
         EXPECT_EQ(r.status, 1);
     }},
    {"/proc file longer than one read",
     [](const temp_dir&) {
         scenario s({"/proc/self/environ"});
         s.wrapper = {"/usr/bin/env", "-i"};
         for (const char name : {'0', '1', '2', '3'})
             s.wrapper.push_back(environ_entry(name));
         return s;
     },
     [](const run_result& r) {
         std::string environment;
         for (const char name : {'0', '1', '2', '3'})
             environment += environ_entry(name) + '\0';
         const std::vector<byte> bytes(environment.begin(), environment.end());
         EXPECT_EQ(result_tails(r.out),
                   std::vector<std::string>{std::to_string(reference(reference(init, bytes), {0xFF}))});
         EXPECT_EQ(r.status, 0);
     }},
    {"3,000 small files on 16 threads with 8 descriptors",
     [](const temp_dir& dir) {
         std::vector<std::string> names;
         for (int i = 0; i < 3000; ++i)
             names.push_back(abc_file(dir, "abc" + std::to_string(i)));
         return with_descriptor_limit(8, 16, std::move(names));
     },
     tails_and_status(3000, abc_value, 0)},
    {"file split across 8 threads with 6 descriptors",
     [](const temp_dir& dir) {
         dir.write("large", "");
         fs::resize_file(dir.path() / "large", large_size);
         return with_descriptor_limit(6, 8, {"large"});
     },
     tails_and_status(1, std::to_string(zeros_value(large_size)), 0)},
    {"slow read, standard error not a terminal",
     [](const temp_dir& dir) {
         // Longer than the quiet time of the progress indicator, which must stay away.
         const auto fifo = dir.path() / "slow";
         if (mkfifo(fifo.c_str(), 0600) != 0)
             return scenario::skipped("mkfifo failed");
         return scenario({"slow"}, stdout_target::capture, [fifo] {
             std::ofstream out(fifo, std::ios::binary);
             for (int i = 0; i < slow_pieces; ++i) {
                 out << std::string(slow_piece, 's') << std::flush;
                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
             }
         });
     },
     [](const run_result& r) {
         std::vector<byte> data(slow_pieces * slow_piece, 's');
         data.push_back(0xFF);
         lines_and_status({value_line("slow", std::to_string(reference(init, data)))}, 0)(r);
     }},
    {"standard output full",
     [](const temp_dir& dir) { return scenario({abc_file(dir, "abc.txt")}, stdout_target::dev_full); },
     write_error("No space left on device")},
    {"standard output closed",
     [](const temp_dir& dir) { return scenario({abc_file(dir, "abc.txt")}, stdout_target::closed); },
     write_error("Bad file descriptor")},
    {"write error while workers look up the disks of names", write_error_while_reading_ahead,
     write_error("Broken pipe")},
    {"usage text to a full standard output",
     [](const temp_dir&) { return scenario({"--help"}, stdout_target::dev_full); },
     [](const run_result& r) {
         EXPECT_EQ(r.err, "crc24: write error: No space left on device\n");
         EXPECT_EQ(r.status, 1);
     }},
    {"broken pipe",
     [](const temp_dir& dir) {
         // More output than a pipe holds, so the command is still writing when the reader leaves.
         return scenario(std::vector<std::string>(3000, abc_file(dir, "abc.txt")),
                         stdout_target::broken_pipe);
     },
     [](const run_result& r) {
         EXPECT_FALSE(r.timed_out);
         EXPECT_TRUE(r.status == 128 + SIGPIPE ||
                     (r.status == 1 && r.err.find("write error") != std::string::npos))
             << "status " << r.status << ": " << r.err;
     }},
    {"name holding a newline", [](const temp_dir& dir) { return scenario({abc_file(dir, "a\nb")}); },
     one_line_and_status(value_line("\\a\\x0ab", abc_value), 0)},
    {"name starting with byte 0x01", [](const temp_dir& dir) { return scenario({abc_file(dir, "\x01x")}); },
     one_line_and_status(value_line("\\\\x01x", abc_value), 0)},
    {"name holding a backslash", [](const temp_dir& dir) { return scenario({abc_file(dir, "a\\b")}); },
     one_line_and_status(value_line("a\\b", abc_value), 0)},
    {"name holding bytes 0x80 to 0xFF",
     [](const temp_dir& dir) { return scenario({abc_file(dir, "\x80\xC3\xA9\xFF")}); },
     one_line_and_status(value_line("\x80\xC3\xA9\xFF", abc_value), 0)},
    {"255-byte name", [](const temp_dir& dir) { return scenario({abc_file(dir, std::string(255, 'n'))}); },
     one_line_and_status(value_line(std::string(255, 'n'), abc_value), 0)},
    {"relative path longer than PATH_MAX",
     [](const temp_dir& dir) { return scenario({deep_relative_path(dir)}); },
     tails_and_status(1, abc_value, 0)},
    {"absolute path longer than PATH_MAX",
     [](const temp_dir& dir) { return walks_from_root({utf8(dir.path()) + "/" + deep_relative_path(dir)}); },
     tails_and_status(1, abc_value, 0)},
    {"absolute path longer than PATH_MAX after two or three slashes",
     [](const temp_dir& dir) {
         const std::string absolute = utf8(dir.path()) + "/" + deep_relative_path(dir);
         return walks_from_root({"/" + absolute, "//" + absolute});
     },
     tails_and_status(2, abc_value, 0)},
    {"directories longer than PATH_MAX ending in a slash, with few descriptors",
     long_directory_names_with_few_descriptors, tails_and_status(30, "error 24", 1)},
    {"directory longer than PATH_MAX walked: as typed, with its slash, and matched by a pattern",
     [](const temp_dir& dir) {
         const std::string deep = deep_directory(dir);
         const std::string parent = deep.substr(0, deep.rfind('/', deep.size() - 2) + 1);
         return scenario({"-r", deep.substr(0, deep.size() - 1), deep, parent + "d*"});
     },
     lines_and_status(std::vector<std::string>(3, value_line(deep_directory_name() + "abc", abc_value)), 0)},
    {"directory longer than PATH_MAX walked, though the first look at it finds no descriptor",
     [](const temp_dir& dir) {
         const std::string deep = deep_directory(dir);
         return with_io_fault({"-r", deep},
                              {"IO_FAULT_FILE=" + std::string(200, 'd'), "IO_FAULT_EMFILE_OPEN=1"});
     },
     one_line_and_status(value_line(deep_directory_name() + "abc", abc_value), 0)},
    {"directory longer than PATH_MAX walked from a list",
     [](const temp_dir& dir) {
         const std::string deep = deep_directory(dir);
         dir.write("names.lst", deep.substr(0, deep.size() - 1) + "\n" + deep + "\n");
         return scenario({"-r", "@names.lst"});
     },
     lines_and_status(std::vector<std::string>(2, value_line(deep_directory_name() + "abc", abc_value)), 0)},
    {"name longer than PATH_MAX holding a wildcard, which names a file as it stands",
     [](const temp_dir& dir) {
         const std::string deep = deep_directory(dir, [](int deepest) {
             abc_inside(deepest);
             EXPECT_EQ(symlinkat("abc", deepest, "a*c"), 0);
         });
         return scenario({deep + "a*c"});
     },
     one_line_and_status(value_line(deep_directory_name() + "a*c", abc_value), 0)},
    {"100,000 names in one list file",
     [](const temp_dir& dir) {
         abc_file(dir, "abc.txt");
         std::string list;
         for (int i = 0; i < 100000; ++i)
             list += "abc.txt\n";
         dir.write("names.lst", list);
         return scenario({"@names.lst"});
     },
     lines_and_status(std::vector<std::string>(100000, value_line("abc.txt", abc_value)), 0)},
    {"20,000 names on the command line",
     [](const temp_dir& dir) { return scenario(std::vector<std::string>(20000, abc_file(dir, "abc.txt"))); },
     lines_and_status(std::vector<std::string>(20000, value_line("abc.txt", abc_value)), 0)},
};

// Test listings show the row's label rather than its bytes.
void PrintTo(const fault_row& row, std::ostream* out)
{
    *out << row.label;
}

class FaultMatrix : public ::testing::TestWithParam<fault_row> {};

TEST_P(FaultMatrix, EndsWithAClearAnswer)
{
    temp_dir dir;
    const fault_row& row = GetParam();
    const scenario s = row.setup(dir);
    if (!s.skip_reason.empty())
        GTEST_SKIP() << s.skip_reason;
    std::thread beside;
    if (s.meanwhile)
        beside = std::thread(s.meanwhile);
    // Generous: under an emulator the 4 GiB rows take a minute.
    const run_result r = run_crc24(s.args, {dir.path(), s.out, s.wrapper, s.environment, 300});
    if (beside.joinable())
        beside.join();
    if (s.afterwards)
        s.afterwards();
    EXPECT_FALSE(r.timed_out);
    row.verify(r);
}

std::string row_name(const ::testing::TestParamInfo<fault_row>& info)
{
    std::string name;
    for (const char* c = info.param.label; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(fault_rows), row_name);

}  // namespace
