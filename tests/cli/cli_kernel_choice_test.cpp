// CRC24_KERNEL through the real binary: every name of the kernel table runs or is refused
// before a line is written.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli_expected.h"
#include "crc24/kernels.h"
#include "run_binary.h"
#include "temp_dir.h"

namespace {

// CRC24_KERNEL for the commands that one test starts; the suite's own value comes back after.
class kernel_variable {
public:
    explicit kernel_variable(const char* value)
    {
        if (const char* before = std::getenv("CRC24_KERNEL"))
            saved = before;
        setenv("CRC24_KERNEL", value, 1);
    }
    ~kernel_variable()
    {
        if (saved)
            setenv("CRC24_KERNEL", saved->c_str(), 1);
        else
            unsetenv("CRC24_KERNEL");
    }

private:
    std::optional<std::string> saved;
};

// Every kernel name: those this CPU runs check as usual, any other refuses before a line is written.
TEST(KernelChoice, ChosenKernelChecksOrNothingIsChecked)
{
    temp_dir dir;
    dir.write("a", "abc");
    run_options in_dir;
    in_dir.cwd = dir.path();
    const std::string checked = report({value_line("a", abc_value)});

    std::vector<const char*> names = {"best", ""};
    for (const auto& k : crc24::all())
        names.push_back(k.name);
    for (const char* name : names) {
        const kernel_variable setting(name);
        const run_result r = run_crc24({"a"}, in_dir);
        bool runs = *name == 0 || std::string_view(name) == "best";
        for (const auto& k : crc24::all())
            runs = runs || (k.name == std::string_view(name) && k.usable);
        if (runs) {
            EXPECT_EQ(r.out, checked) << name;
            EXPECT_EQ(r.err, progress) << name;
            EXPECT_EQ(r.status, 0) << name;
        } else {
            EXPECT_EQ(r.out, "") << name;
            EXPECT_TRUE(r.err.starts_with(std::string("crc24: CRC24_KERNEL=") + name + " ")) << r.err;
            EXPECT_EQ(r.status, 1) << name;
        }
    }

    const kernel_variable unknown("fast");
    const run_result r = run_crc24({"a"}, in_dir);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "crc24: CRC24_KERNEL must be portable, pclmul, vpclmul, avx512, pmull or best, not 'fast'\n");
    EXPECT_EQ(r.status, 1);
}

}  // namespace
