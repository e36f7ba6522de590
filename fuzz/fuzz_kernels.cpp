// Every kernel this CPU runs, against the bit-serial definition: any data, start
// register, split into two calls, and alignment.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crc24/checksum.h"
#include "crc24/kernels.h"
#include "reference.h"

// Input: three bytes of start register, two of split point, one of alignment, then the data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    if (size < 6)
        return 0;
    const crcword start = (crcword{input[0]} << 16) | (crcword{input[1]} << 8) | input[2];
    const std::size_t len = size - 6;
    const std::size_t split = len ? ((std::size_t{input[3]} << 8) | input[4]) % (len + 1) : 0;
    const std::size_t align = input[5] % 64;

    // A fresh allocation per input, so the address sanitizer sees any read past the end.
    std::vector<byte> storage(align + len);
    byte* const data = storage.data() + align;
    if (len)
        std::memcpy(data, input + 6, len);

    const crcword expected = reference(start, data, len);
    for (const auto& k : crc24::all()) {
        if (!k.usable)
            continue;
        if (k.run(k.run(start, data, split), data + split, len - split) != expected)
            std::abort();
    }
    return 0;
}
