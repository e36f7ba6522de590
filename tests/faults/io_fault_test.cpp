// The real binary with the io_fault library preloaded, which puts faults into the reads of
// one file at set points: in every mode, on one thread and on four (on a disk said to spin
// and on one said not to), for a file that one thread reads and one split across threads.
// A failed read gives error 60 and never a value; a lack of descriptors changes nothing;
// a file that changes while it is read gets the value of a version it had, or error 60.
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "reader/read_file.h"
#include "reference.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

const std::string faulted = "faulted";

// What the file comes to: the version whose value is printed, or none for error 60.
struct outcome {
    std::optional<std::string> content;
    bool changed = false;  // error 60 because it changed each time it was read
};

struct io_fault_row {
    const char* label;
    // The library's settings for a file of this size.
    std::function<std::vector<std::string>(std::uint64_t size)> settings;
    std::function<outcome(const std::string& original)> expect;
};

// The same settings whatever the size.
std::function<std::vector<std::string>(std::uint64_t)> always(std::vector<std::string> settings)
{
    return [settings](std::uint64_t) { return settings; };
}

outcome unchanged(const std::string& original)
{
    return {original};
}

outcome read_error(const std::string&)
{
    return {};
}

outcome changed_every_time(const std::string&)
{
    return {std::nullopt, true};
}

// The reads that take a file of this size up to its end, in blocks.
std::uint64_t reads_to_the_end(std::uint64_t size)
{
    return (size + reader::read_block - 1) / reader::read_block;
}

const std::string grown_by(2 << 20, 'G');

const io_fault_row io_fault_rows[] = {
    {"read error at the first byte", always({"IO_FAULT_EIO_AT=0"}), read_error},
    {"read error part-way",
     [](std::uint64_t size) {
         return std::vector<std::string>{"IO_FAULT_EIO_AT=" + std::to_string(size / 2 + 7)};
     },
     read_error},
    {"short reads", always({"IO_FAULT_SHORT=4099"}), unchanged},
    {"no descriptor at its first open", always({"IO_FAULT_EMFILE_OPEN=1"}), unchanged},
    {"no descriptor for any second handle", always({"IO_FAULT_EMFILE_SECOND=1"}), unchanged},
    {"cut to half its size once", always({"IO_FAULT_CHANGE=2:cut", "IO_FAULT_CHANGE_OPENS=1"}),
     [](const std::string& original) { return outcome{original.substr(0, original.size() / 2)}; }},
    {"rewritten at the same size once", always({"IO_FAULT_CHANGE=2:rewrite", "IO_FAULT_CHANGE_OPENS=1"}),
     [](const std::string& original) { return outcome{std::string(original.size(), 'R')}; }},
    {"rewritten at the same size each time it is read", always({"IO_FAULT_CHANGE=2:rewrite"}),
     changed_every_time},
    {"grown, then emptied past its first size, once",
     [](std::uint64_t size) {
         const std::string empty_at = std::to_string(reads_to_the_end(size) + 2);
         return std::vector<std::string>{"IO_FAULT_CHANGE=2:grow " + empty_at + ":empty",
                                         "IO_FAULT_CHANGE_OPENS=1"};
     },
     [](const std::string& original) { return outcome{original + grown_by}; }},
};

const std::uint64_t file_sizes[] = {
    3 * reader::read_block - 12345,                        // read by one thread
    reader::read_block + reader::split_threshold + 12345,  // split across threads
};

// How the command runs: its own settings and the library's for the disk.
const std::vector<std::vector<std::string>> runs = {
    {"CRC24_THREADS=1"},
    {"CRC24_THREADS=4", "IO_FAULT_ROTATIONAL=0"},
    {"CRC24_THREADS=4", "IO_FAULT_ROTATIONAL=1"},
};

enum class mode { names, list, check };

std::string value_of(const std::string& content)
{
    const crcword accum = reference(init, reinterpret_cast<const byte*>(content.data()), content.size());
    return std::to_string(reference(accum, {0xFF}));
}

std::string changed_message()
{
    return "crc24: " + faulted + ": changed while it was read\n";
}

// The arguments for the mode, and the list file or report that it reads.
std::vector<std::string> arguments(mode m, const temp_dir& dir, const std::string& original_value)
{
    switch (m) {
    case mode::names:
        return {faulted};
    case mode::list:
        dir.write("names.lst", faulted + "\n");
        return {"@names.lst"};
    case mode::check:
        dir.write("report.crc", report({value_line(faulted, original_value)}));
        return {"--check", "report.crc"};
    }
    return {};
}

void verify(mode m, const run_result& r, const outcome& expected, const std::string& original_value)
{
    const std::string message = expected.changed ? changed_message() : "";
    const std::optional<std::string> value =
        expected.content ? value_of(*expected.content) : std::optional<std::string>();
    // A file that changed each time was told of before its line; any other failure is the
    // fault's read error.
    const std::string reason = !value && !expected.changed ? reason_line(faulted, EIO) : "";
    if (m == mode::check) {
        const bool ok = value == original_value;
        const std::string verdict = !value ? "error 60" : ok ? "OK" : "FAILED";
        EXPECT_EQ(r.out, verdict_line(faulted, verdict));
        EXPECT_EQ(r.err, message + reason + summary("report.crc", ok, value && !ok, !value, 0, 0));
        EXPECT_EQ(r.status, ok ? 0 : 1);
        return;
    }
    EXPECT_EQ(r.out, report({value ? value_line(faulted, *value) : error_line(faulted, 60)}));
    EXPECT_EQ(r.err, progress + message + reason);
    EXPECT_EQ(r.status, value ? 0 : 1);
}

class IoFault : public ::testing::TestWithParam<std::tuple<io_fault_row, mode>> {};

TEST_P(IoFault, GivesAWholeVersionOrError60)
{
    const auto& [row, m] = GetParam();
    temp_dir dir;
    for (const std::uint64_t size : file_sizes) {
        const auto bytes = random_bytes(size, 11);
        const std::string original(bytes.begin(), bytes.end());
        const std::string original_value = value_of(original);
        const outcome expected = row.expect(original);
        for (const auto& run : runs) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + run[0] + (run.size() > 1 ? ", " + run[1] : ""));
            dir.write(faulted, original);
            std::vector<std::string> environment = {"LD_PRELOAD=" CRC24_IO_FAULT, "IO_FAULT_FILE=" + faulted,
                                                    "ASAN_OPTIONS=verify_asan_link_order=0",
                                                    "CRC24_IO=threads"};  // the ring's reads pass by the shim
            for (const auto& settings : {row.settings(size), run})
                environment.insert(environment.end(), settings.begin(), settings.end());
            const run_result r = run_crc24(arguments(m, dir, original_value),
                                           {dir.path(), stdout_target::capture, {}, environment});
            EXPECT_FALSE(r.timed_out);
            verify(m, r, expected, original_value);
        }
    }
}

const char* const mode_names[] = {"names", "list", "check"};

std::string case_name(const ::testing::TestParamInfo<IoFault::ParamType>& info)
{
    std::string name;
    for (const char* c = std::get<0>(info.param).label; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name + "_" + mode_names[static_cast<int>(std::get<1>(info.param))];
}

// Test listings show the row's label and the mode rather than their bytes.
void PrintTo(const io_fault_row& row, std::ostream* out)
{
    *out << row.label;
}

void PrintTo(mode m, std::ostream* out)
{
    *out << mode_names[static_cast<int>(m)];
}

INSTANTIATE_TEST_SUITE_P(Faults, IoFault,
                         ::testing::Combine(::testing::ValuesIn(io_fault_rows),
                                            ::testing::Values(mode::names, mode::list, mode::check)),
                         case_name);

}  // namespace
