#include "driver/file_checks.h"

#include "reader/read_file.h"

namespace {

struct checked {
    file_result result;
    bool waited_for_disk;  // reading only from memory was asked for and not possible
    bool out_of_handles;
};

checked check_file(const char* name, reader::read_progress* progress, const reader::read_options& options)
{
    const reader::file_checksum sum = reader::read_file(name, options, progress);
    const bool valid = sum.code == 0 && !sum.waited_for_disk;
    return {{valid, sum.value, sum.code, sum.changed}, sum.waited_for_disk, sum.out_of_handles};
}

file_result check_now(work_ahead& ahead, const std::string& name, reader::read_progress* progress,
                      crc24::kernel_function kernel, platform::device_facts& devices)
{
    reader::read_options options;
    options.kernel = kernel;
    options.devices = &devices;
    return ahead
        .at_turn([&] { return check_file(name.c_str(), progress, options); },
                 [](const checked& first) { return first.out_of_handles; })
        .result;
}

std::optional<file_result> check_ahead(const std::string& name, reader::read_progress& progress,
                                       reader::helper_threads& helpers, platform::device_facts& devices,
                                       crc24::kernel_function kernel)
{
    bool missing = false;
    const auto facts = platform::regular_file_facts(name.c_str(), devices, &missing);
    // Opening it at its turn would find nothing either: no turn need be waited for.
    if (missing)
        return file_result{false, 0, platform::error_not_found};
    if (!facts)
        return std::nullopt;
    // What a spinning disk still has to give is read at the file's turn, by one reader in order.
    const checked ahead_of_turn =
        check_file(name.c_str(), &progress, {kernel, &helpers, facts->rotational, facts->version, &devices});
    // A failure may come of the reads beside it, such as a lack of handles: not a verdict.
    if (ahead_of_turn.waited_for_disk || !ahead_of_turn.result.valid)
        return std::nullopt;
    return ahead_of_turn.result;
}

}  // namespace

check_steps file_checks::steps()
{
    return {
        [this](const std::string& name, reader::read_progress* progress) {
            return check_now(ahead, name, progress, kernel, devices);
        },
        // Inside the gate from the first look at the name on: asking what disk it is on may
        // take a handle too.
        [this](const std::string& name, reader::read_progress& progress, reader::helper_threads& helpers) {
            return ahead.ahead_of_turn([&] { return check_ahead(name, progress, helpers, devices, kernel); });
        }};
}
