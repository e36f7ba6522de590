// The command end to end on the kernel that CRC24_KERNEL names: ctest runs this one test
// once for each kernel the build has, the rest of the end-to-end suite once, since the
// kernel tests already hold every kernel to the definition on any length, alignment and split.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "crc24/kernels.h"
#include "reference.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

struct known_file {
    std::string name, bytes, value;
};

// The known values of small files, and one large enough to be read on several threads.
TEST(KernelSmoke, KnownValuesAndASplitFile)
{
    const known_file known[] = {
        {"empty", "", "12381419"},          {"abc", "abc", abc_value},
        {"digits", "123456789", "9968170"}, {"one 0x00", std::string(1, '\0'), "2582776"},
        {"one 0xFF", "\xFF", "16372004"},   {"three 0xFF", "\xFF\xFF\xFF", "4263031"},
        {"one 0x1A", "\x1A", "10703538"},   {"a CR LF", "a\r\n", "8920431"},
        {"a LF", "a\n", "14962347"},
    };
    temp_dir dir;
    std::vector<std::string> names, lines;
    for (const auto& f : known) {
        dir.write(f.name, f.bytes);
        names.push_back(f.name);
        lines.push_back(value_line(f.name, f.value));
    }
    // Split off after the first block once that much is left.
    auto big = random_bytes(crc24_kernels::read_block + crc24_kernels::split_threshold + 12345, 5);
    dir.write("big", std::string(big.begin(), big.end()));
    big.push_back(0xFF);
    names.push_back("big");
    lines.push_back(value_line("big", std::to_string(reference(init, big))));

    run_options options;
    options.cwd = dir.path();
    options.environment = {"CRC24_THREADS=4"};  // the default is one thread on two CPUs
    const run_result r = run_crc24(names, options);
    EXPECT_EQ(r.out, report(lines));
    EXPECT_EQ(r.err, progress);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
