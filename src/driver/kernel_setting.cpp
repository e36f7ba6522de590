#include "driver/kernel_setting.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Every kernel a build can have, with the CPUs it is built for.
struct known_kernel {
    std::string_view name;
    const char* cpus;
};
constexpr known_kernel known[] = {
    {"portable", "every CPU"},
    {"pclmul", "x86-64 CPUs"},
    {"vpclmul", "x86-64 CPUs"},
    {"pmull", "64-bit ARM CPUs"},
};

std::string refusal(const char* value)
{
    std::string names;
    for (const auto& k : known)
        names += std::string(k.name) + ", ";
    names.replace(names.size() - 2, 2, " or best");
    return "CRC24_KERNEL must be " + names + ", not '" + value + "'";
}

}  // namespace

kernel_setting parse_kernel_setting(const char* value, std::span<const crc24_kernels::kernel> built)
{
    if (!value || !*value || std::strcmp(value, "best") == 0)
        return {};
    const std::string prefix = std::string("CRC24_KERNEL=") + value;
    const std::string_view name = value;
    const auto in_build = std::ranges::find_if(built, [name](const auto& k) { return k.name == name; });
    if (in_build != built.end()) {
        if (!in_build->usable)
            return {nullptr, prefix + " needs " + in_build->needs + ", which this CPU lacks"};
        return {&*in_build, {}};
    }
    const auto known_one = std::ranges::find(known, name, &known_kernel::name);
    if (known_one != std::end(known))
        return {nullptr, prefix + " is only in builds for " + known_one->cpus};
    return {nullptr, refusal(value)};
}
