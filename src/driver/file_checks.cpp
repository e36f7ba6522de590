#include "driver/file_checks.h"

#include <cerrno>

#include "platform/platform.h"
#include "reader/crc24.h"

namespace {

// No value when reading from memory only was asked for and the file was not all there.
std::optional<file_result> check_file(const char* name, read_progress* progress, const read_options& options)
{
    const crc24 sum(name, progress, options);
    const int code = errno;  // the thread's own, before anything else can touch it
    if (sum.waited_for_disk())
        return std::nullopt;
    return file_result{sum.valid() != 0, sum.value(), sum.valid() ? 0 : code};
}

}  // namespace

file_result check_now(const std::string& name, read_progress* progress)
{
    return *check_file(name.c_str(), progress, {});
}

std::optional<file_result> check_ahead(const std::string& name, read_progress& progress,
                                       helper_threads& helpers)
{
    bool missing = false;
    const auto facts = platform::regular_file_facts(name.c_str(), &missing);
    // Opening it at its turn would find nothing either: no turn need be waited for.
    if (missing)
        return file_result{false, 0, platform::error_not_found};
    if (!facts)
        return std::nullopt;
    // What a spinning disk still has to give is read at the file's turn, by one reader in order.
    return check_file(name.c_str(), &progress, {&helpers, facts->rotational});
}
