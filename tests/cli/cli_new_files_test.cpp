// The check mode's --new: the files under directories that no entry of the reports names,
// in the real command on POSIX and on Windows.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "row_names.h"
#include "run_binary.h"
#include "temp_dir.h"
#include "text_mode.h"

namespace {

namespace fs = std::filesystem;

// A name as the walk shows it here: this platform's separator between its parts.
std::string shown(std::string name)
{
#ifdef _WIN32
    std::replace(name.begin(), name.end(), '/', '\\');
#endif
    return name;
}

std::string line(const std::string& name, const std::string& verdict)
{
    return verdict_line(shown(name), verdict);
}

// The summary of the last report of a run with --new.
std::string audit_summary(const std::string& report, int ok, int failed, int unreadable, int new_files,
                          int not_checked = 0)
{
    std::string text = summary(report, ok, failed, unreadable, not_checked, 0);
    text.pop_back();
    return text + "; " + std::to_string(new_files) + " new\n";
}

struct new_case {
    const char* label;
    std::function<void(const temp_dir&)> change;  // of the tree after its report was made
    std::vector<std::string> args;
    std::string out, err;
    int status;
};
void PrintTo(const new_case& c, std::ostream* os)
{
    *os << c.label;
}

const auto no_change = [](const temp_dir&) {};

void add_file(const temp_dir& d, const std::string& name)
{
    fs::create_directories((d.path() / name).parent_path());
    d.write(name, "abc");
}

const std::string all_ok = line("t/a.txt", "OK") + line("t/sub/b.txt", "OK");

const new_case new_cases[] = {
    {"an exact copy has none",
     no_change,
     {"-c", "--new=t", "r.crc"},
     all_ok,
     audit_summary("r.crc", 2, 0, 0, 0),
     0},
    {"a new file is not read, and its line follows the report's",
     [](const temp_dir& d) { add_file(d, "t/added.h"); },
     {"-c", "--new", "t", "r.crc"},
     all_ok + line("t/added.h", "NEW"),
     audit_summary("r.crc", 2, 0, 0, 1),
     1},
    {"nested directories in walk order",
     [](const temp_dir& d) {
         add_file(d, "t/sub/deep/er/x");
         add_file(d, "t/0");
         add_file(d, "t/sub/c");
     },
     {"-c", "--new=t", "r.crc"},
     all_ok + line("t/0", "NEW") + line("t/sub/c", "NEW") + line("t/sub/deep/er/x", "NEW"),
     audit_summary("r.crc", 2, 0, 0, 3),
     1},
    {"several directories, each in turn",
     [](const temp_dir& d) {
         add_file(d, "u/f");
         add_file(d, "t/g");
     },
     {"-c", "--new=u", "--new", "t", "r.crc"},
     all_ok + line("u/f", "NEW") + line("t/g", "NEW"),
     audit_summary("r.crc", 2, 0, 0, 2),
     1},
    {"a directory given twice is walked twice",
     [](const temp_dir& d) { add_file(d, "t/g"); },
     {"-c", "--new=t", "--new=t", "r.crc"},
     all_ok + line("t/g", "NEW") + line("t/g", "NEW"),
     audit_summary("r.crc", 2, 0, 0, 2),
     1},
    {"names are compared as shown, so another spelling of the directory is all new",
     no_change,
     {"-c", "--new=./t", "r.crc"},
     all_ok + verdict_line("./" + shown("t/a.txt"), "NEW") + verdict_line("./" + shown("t/sub/b.txt"), "NEW"),
     audit_summary("r.crc", 2, 0, 0, 2),
     1},
    {"a directory that is missing gets the line that -r gives it",
     no_change,
     {"-c", "--new=nosuch", "r.crc"},
     all_ok + line("nosuch", "error 23"),
     reason_line("nosuch", missing_error) + audit_summary("r.crc", 2, 0, 0, 0),
     1},
    {"a missing and a failed file with a new one",
     [](const temp_dir& d) {
         fs::remove(d.path() / "t/a.txt");
         d.write("t/sub/b.txt", "abd");
         add_file(d, "t/c");
     },
     {"-c", "--new=t", "r.crc"},
     line("t/a.txt", "error 23") + line("t/sub/b.txt", "FAILED") + line("t/c", "NEW"),
     reason_line(shown("t/a.txt"), missing_error) + audit_summary("r.crc", 0, 1, 1, 1),
     1},
    {"a missing file that the report names is not new",
     [](const temp_dir& d) { fs::remove(d.path() / "t/a.txt"); },
     {"-c", "--ignore-missing", "--new=t", "r.crc"},
     line("t/sub/b.txt", "OK"),
     "crc24: r.crc: 1 checked: 1 OK, 0 FAILED, 0 could not be read; 1 not checked, 0 malformed; 0 new\n",
     0},
    {"quiet keeps the new lines",
     [](const temp_dir& d) { add_file(d, "t/n"); },
     {"-c", "-q", "--new=t", "r.crc"},
     line("t/n", "NEW"),
     audit_summary("r.crc", 2, 0, 0, 1),
     1},
    {"status alone shows nothing",
     [](const temp_dir& d) { add_file(d, "t/n"); },
     {"-c", "--status", "--new=t", "r.crc"},
     "",
     "",
     1},
    {"the names of every report are known, and only the last summary counts the new files",
     [](const temp_dir& d) {
         add_file(d, "u/f");
         add_file(d, "u/g");
         d.write("u.crc", report({value_line(shown("u/f"), abc_value)}));
     },
     {"-c", "--new=t", "--new=u", "r.crc", "u.crc"},
     all_ok + line("u/f", "OK") + line("u/g", "NEW"),
     summary("r.crc", 2, 0, 0, 0, 0) + audit_summary("u.crc", 1, 0, 0, 1),
     1},
#ifndef _WIN32  // no Windows name holds a control byte
    {"a new name gets the escapes of every result line",
     [](const temp_dir& d) { add_file(d, "t/line\nfeed"); },
     {"-c", "--new=t", "r.crc"},
     all_ok + verdict_line("\\t/line\\x0afeed", "NEW"),
     audit_summary("r.crc", 2, 0, 0, 1),
     1},
    {"an escaped entry is known by the name it stands for",
     [](const temp_dir& d) {
         add_file(d, "t/a\tb");
         d.write("e.crc", report({value_line("\\t/a\\x09b", abc_value), value_line("t/a.txt", abc_value)}));
     },
     {"-c", "--new=t", "e.crc"},
     verdict_line("\\t/a\\x09b", "OK") + line("t/a.txt", "OK") + line("t/sub/b.txt", "NEW"),
     audit_summary("e.crc", 2, 0, 0, 1),
     1},
#endif
    {"--new works only with --check",
     no_change,
     {"--new=t", "r.crc"},
     "",
     refusal("'--new' works only with --check"),
     1},
    {"--new with nothing after it", no_change, {"-c", "--new"}, "", refusal("'--new' needs a directory"), 1},
    {"--new= with an empty name",
     no_change,
     {"-c", "--new=", "r.crc"},
     "",
     refusal("'--new' needs a directory"),
     1},
};

// A tree and the report of it, made by the command itself.
struct NewFiles : ::testing::TestWithParam<new_case> {
    temp_dir dir;

    void SetUp() override
    {
        add_file(dir, "t/a.txt");
        add_file(dir, "t/sub/b.txt");
        const run_result made = run_in(dir.path(), {"-r", "t"});
        ASSERT_EQ(made.status, 0);
        dir.write("r.crc", as_read(made.out));
    }
};

void expect_run(const temp_dir& dir, const new_case& c)
{
    c.change(dir);
    const run_result r = run_in(dir.path(), c.args);
    EXPECT_EQ(r.out, as_written(c.out));
    EXPECT_EQ(r.err, as_written(c.err));
    EXPECT_EQ(r.status, c.status);
}

TEST_P(NewFiles, LinesSummaryAndStatus)
{
    expect_run(dir, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Check, NewFiles, ::testing::ValuesIn(new_cases), named_by_label{});

// e.crc below: the files of the tree, t/was-missing and u/was-missing stored as error 23
// (not there when it was made) and t/was-unreadable as error 24, whose file is there.
const std::string stored_errors_checked = audit_summary("e.crc", 2, 0, 0, 0, 3);
const std::string appeared_told = audit_summary("e.crc", 2, 0, 0, 1, 3);
const auto missing_appears = [](const temp_dir& d) { add_file(d, "t/was-missing"); };

const new_case stored_error_cases[] = {
    {"entries stored as errors that still agree with the report get no line",
     no_change,
     {"-c", "--new=t", "e.crc"},
     all_ok,
     stored_errors_checked,
     0},
    {"quiet, entries stored as errors that still agree with the report leave nothing",
     no_change,
     {"-c", "-q", "--new=t", "e.crc"},
     "",
     "",
     0},
    {"a file stored as missing that is there now is new",
     missing_appears,
     {"-c", "--new=t", "e.crc"},
     all_ok + line("t/was-missing", "NEW"),
     appeared_told,
     1},
    {"quiet, a file stored as missing that is there now is new",
     missing_appears,
     {"-c", "-q", "--new=t", "e.crc"},
     line("t/was-missing", "NEW"),
     appeared_told,
     1},
    {"status alone, a file stored as missing that is there now gives 1",
     missing_appears,
     {"-c", "--status", "--new=t", "e.crc"},
     "",
     "",
     1},
    {"a file stored as missing that another report holds a value for is checked there",
     [](const temp_dir& d) {
         missing_appears(d);
         d.write("v.crc", report({value_line(shown("t/was-missing"), abc_value)}));
     },
     {"-c", "--new=t", "e.crc", "v.crc"},
     all_ok + line("t/was-missing", "OK"),
     summary("e.crc", 2, 0, 0, 3, 0) + audit_summary("v.crc", 1, 0, 0, 0),
     0},
    {"a file stored as missing that appeared outside the walked directories is not looked for",
     [](const temp_dir& d) { add_file(d, "u/was-missing"); },
     {"-c", "--new=t", "e.crc"},
     all_ok,
     stored_errors_checked,
     0},
    {"a walked directory stored as missing and still missing gets no line",
     no_change,
     {"-c", "--new=" + shown("t/was-missing"), "e.crc"},  // as the report spells it
     all_ok,
     stored_errors_checked,
     0},
#ifndef _WIN32  // links need privileges there
    {"a link that still leads nowhere agrees with its error 23",
     [](const temp_dir& d) { fs::create_symlink("nowhere", d.path() / "t/was-missing"); },
     {"-c", "-q", "--new=t", "e.crc"},
     "",
     "",
     0},
#endif
};

struct StoredErrors : NewFiles {
    void SetUp() override
    {
        NewFiles::SetUp();
        add_file(dir, "t/was-unreadable");
        dir.write(
            "e.crc",
            report({value_line(shown("t/a.txt"), abc_value), error_line(shown("t/was-missing"), 23),
                    error_line(shown("t/was-unreadable"), 24), value_line(shown("t/sub/b.txt"), abc_value),
                    error_line(shown("u/was-missing"), 23)}));
    }
};

TEST_P(StoredErrors, AppearedFilesAreNew)
{
    expect_run(dir, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Check, StoredErrors, ::testing::ValuesIn(stored_error_cases), named_by_label{});

}  // namespace
