#include "driver/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lines/result_line.h"
#include "platform/process.h"
#include "platform/small_reads.h"

namespace driver {

using lines::escaped_name;

namespace {

constexpr unsigned most_threads = 1024;

// Reading one cached file on 8, 12 and 15 threads took 0.18, 0.17 and 0.16 of the time
// on one: past about 16 the memory, not the CPUs, sets the pace, and each thread costs
// its buffer.
constexpr unsigned default_cap = 16;

std::string kernel_refusal(const char* value, std::span<const crc24::kernel> known)
{
    std::string names;
    for (const auto& k : known)
        names += std::string(k.name) + ", ";
    names.replace(names.size() - 2, 2, " or best");
    return "CRC24_KERNEL must be " + names + ", not '" + escaped_name(value) + "'";
}

bool refused(const std::string& error, run_output& output)
{
    if (error.empty())
        return false;
    output.err("crc24: " + error + "\n");
    return true;
}

}  // namespace

std::optional<run_settings> read_settings(run_output& output)
{
    const thread_setting threads = parse_thread_setting(std::getenv("CRC24_THREADS"));
    if (refused(threads.error, output))
        return std::nullopt;
    const kernel_setting kernel = parse_kernel_setting(std::getenv("CRC24_KERNEL"), crc24::all());
    if (refused(kernel.error, output))
        return std::nullopt;
    const io_setting io = parse_io_setting(std::getenv("CRC24_IO"), platform::small_reads_unavailable);
    if (refused(io.error, output))
        return std::nullopt;
    return run_settings{threads.threads ? *threads.threads : default_threads(platform::usable_cpus()),
                        kernel.kernel ? kernel.kernel->run : crc24::best(), io.path};
}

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

kernel_setting parse_kernel_setting(const char* value, std::span<const crc24::kernel> known)
{
    if (!value || !*value || std::strcmp(value, "best") == 0)
        return {};
    const std::string prefix = std::string("CRC24_KERNEL=") + value;
    const std::string_view name = value;
    const auto named = std::ranges::find_if(known, [name](const auto& k) { return k.name == name; });
    if (named == known.end())
        return {nullptr, kernel_refusal(value, known)};
    if (!named->run)
        return {nullptr, prefix + " is only in builds for " + named->builds};
    if (!named->usable)
        return {nullptr, prefix + " needs " + named->needs + ", which this CPU lacks"};
    return {&*named, {}};
}

io_setting parse_io_setting(const char* value, std::string (*ring_unavailable)())
{
    const std::string_view name = value ? value : "";
    if (name == "threads")
        return {};
    // The ring is tried only once a run finds a file on disk, and its first failed set-up
    // ends the trying: a run of cached files pays nothing for it.
    if (name.empty() || name == "best")
        return {io_path::ring_for_disk, {}};
    if (name != "uring")
        return {io_path::threads,
                "CRC24_IO must be threads, uring or best, not '" + escaped_name(value) + "'"};
    const std::string why = ring_unavailable();
    if (!why.empty())
        return {io_path::threads, "CRC24_IO=uring, but io_uring is not available here (" + why + ")"};
    return {io_path::ring, {}};
}

}  // namespace driver
