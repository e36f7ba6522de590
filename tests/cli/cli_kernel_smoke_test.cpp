// The command end to end on each kernel of the kernel table, forced with CRC24_KERNEL:
// the kernel tests already hold every kernel to the definition on any length, alignment
// and split, so the rest of the end-to-end suite runs once, on the best kernel.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "built_kernels.h"
#include "crc24/kernels.h"
#include "known_values.h"
#include "reader/read_file.h"
#include "reference.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

using crc24::kernel;

class KernelSmoke : public ::testing::TestWithParam<kernel> {};

// The known values of small files, and one large enough to be read on several threads.
TEST_P(KernelSmoke, KnownValuesAndASplitFile)
{
    if (!GetParam().usable)
        GTEST_SKIP() << GetParam().name << " needs " << GetParam().needs << ", which this machine lacks";
    temp_dir dir;
    std::vector<std::string> names, lines;
    for (const auto& known : known_values) {
        dir.write(known.label, std::string(known.bytes, known.length));
        names.push_back(known.label);
        lines.push_back(value_line(known.label, std::to_string(known.value)));
    }
    // Split off after the first block once that much is left.
    auto big = random_bytes(reader::read_block + reader::split_threshold + 12345, 5);
    dir.write("big", std::string(big.begin(), big.end()));
    big.push_back(0xFF);
    names.push_back("big");
    lines.push_back(value_line("big", std::to_string(reference(init, big))));

    run_options options;
    options.cwd = dir.path();
    // The default is one thread on two CPUs, which would not split the file.
    options.environment = {"CRC24_THREADS=4", std::string("CRC24_KERNEL=") + GetParam().name};
    const run_result r = run_crc24(names, options);
    EXPECT_EQ(r.out, report(lines));
    EXPECT_EQ(r.err, progress);
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Each, KernelSmoke, ::testing::ValuesIn(built_kernels()),
                         [](const ::testing::TestParamInfo<kernel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
