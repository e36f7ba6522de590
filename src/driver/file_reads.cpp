#include "file_reads.h"

#include "reader/read_file.h"

namespace driver {

namespace {

reader::file_checksum read_now(work_ahead& ahead, const std::string& name, reader::read_progress* progress,
                               crc24::kernel_function kernel, platform::device_facts& devices)
{
    reader::read_options options;
    options.kernel = kernel;
    options.devices = &devices;
    return ahead.at_turn([&] { return reader::read_file(name.c_str(), options, progress); },
                         [](const reader::file_checksum& first) { return first.out_of_handles; });
}

std::optional<reader::file_checksum> read_ahead(const std::string& name, reader::read_progress& progress,
                                                reader::helper_threads& helpers,
                                                platform::device_facts& devices,
                                                crc24::kernel_function kernel)
{
    int missing = 0;
    const auto facts = platform::regular_file_facts(name.c_str(), devices, &missing);
    // Opening it at its turn would find nothing either: no turn need be waited for.
    if (missing != 0)
        return reader::file_checksum{.code = platform::error_not_found, .system_error = missing};
    if (!facts)
        return std::nullopt;
    // What a spinning disk still has to give is read at the file's turn, by one reader in order.
    const reader::file_checksum ahead_of_turn = reader::read_file(
        name.c_str(), {kernel, &helpers, facts->rotational, facts->version, &devices}, &progress);
    // A failure may come of the reads beside it, such as a lack of handles: not a verdict.
    if (ahead_of_turn.waited_for_disk || ahead_of_turn.code != 0)
        return std::nullopt;
    return ahead_of_turn;
}

}  // namespace

read_steps file_reads::steps()
{
    return {
        [this](const std::string& name, reader::read_progress* progress) {
            return read_now(ahead, name, progress, kernel, devices);
        },
        // Inside the gate from the first look at the name on: asking what disk it is on may
        // take a handle too.
        [this](const std::string& name, reader::read_progress& progress, reader::helper_threads& helpers) {
            return ahead.ahead_of_turn([&] { return read_ahead(name, progress, helpers, devices, kernel); });
        }};
}

}  // namespace driver
