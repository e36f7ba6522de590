// The C interface over the engine: the kernel chosen once, and the register arithmetic.
#include "crc24.h"

#include <cstdlib>
#include <string_view>

#include "crc24/checksum.h"
#include "crc24/kernels.h"

namespace libcrc24 {
namespace {

constexpr std::uint32_t register_bits = 0xFFFFFF;

// The kernel that CRC24_KERNEL names when it is usable here, else the one the command takes
// unset. The library cannot refuse a value as the command does, so it falls back instead.
const crc24::kernel& kernel_for(const char* wanted)
{
    const crc24::kernel* chosen = nullptr;
    for (const auto& k : crc24::all()) {
        if (k.usable && wanted && std::string_view(wanted) == k.name)
            return k;
        if (k.run == crc24::best())
            chosen = &k;
    }
    return *chosen;
}

// Read once, at the first call: a function-local static is initialised by one thread
// while the others wait.
const crc24::kernel& kernel_in_use()
{
    static const crc24::kernel& chosen = kernel_for(std::getenv("CRC24_KERNEL"));
    return chosen;
}

}  // namespace
}  // namespace libcrc24

extern "C" {

std::uint32_t crc24_update(std::uint32_t crc, const void* data, std::size_t len)
{
    crc &= libcrc24::register_bits;
    if (len == 0)
        return crc;
    return libcrc24::kernel_in_use().run(crc, static_cast<const crc24::byte*>(data), len);
}

std::uint32_t crc24_rfc4880(const void* data, std::size_t len)
{
    return crc24_update(CRC24_INIT, data, len);
}

std::uint32_t crc24_file_value(std::uint32_t crc)
{
    return crc24::crcupdate(0xFF, crc & libcrc24::register_bits);
}

// With run(s, X) the register over X from s, run(s, X) = shift(s, |X|) ^ run(0, X): so
// run(0, B) is crc_b ^ shift(CRC24_INIT, |B|), and A then B ends at shift(crc_a, |B|) ^ run(0, B).
std::uint32_t crc24_combine(std::uint32_t crc_a, std::uint32_t crc_b, std::uint64_t len_b)
{
    const std::uint32_t a = crc_a & libcrc24::register_bits, b = crc_b & libcrc24::register_bits;
    return crc24::crc24_shift(a ^ CRC24_INIT, len_b) ^ b;
}

const char* crc24_kernel(void)
{
    return libcrc24::kernel_in_use().name;
}

}  // extern "C"
