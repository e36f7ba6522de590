#include "driver/thread_setting.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "driver/report.h"

namespace {

constexpr unsigned most_threads = 1024;

// Reading one cached file on 8, 12 and 15 threads took 0.18, 0.17 and 0.16 of the time
// on one: past about 16 the memory, not the CPUs, sets the pace, and each thread costs
// its buffer.
constexpr unsigned default_cap = 16;

}  // namespace

thread_setting parse_thread_setting(const char* value)
{
    if (!value || !*value)
        return {};
    const char* const end = value + std::strlen(value);
    std::uint64_t count = 0;
    // from_chars takes no sign, space or base prefix: only digits, all of them.
    const auto [stop, failure] = std::from_chars(value, end, count);
    if (failure != std::errc{} || stop != end || count < 1 || count > most_threads)
        return {std::nullopt, "CRC24_THREADS must be a whole number from 1 to " +
                                  std::to_string(most_threads) + ", not '" + escaped_name(value) + "'"};
    return {static_cast<unsigned>(count), {}};
}

unsigned default_threads(unsigned usable_cpus)
{
    // On two CPUs the thread that writes the lines takes turns with the two readers:
    // 20,000 small files took 1.3 times as long as on one thread.
    if (usable_cpus <= 2)
        return 1;
    return std::min(usable_cpus, default_cap);
}
