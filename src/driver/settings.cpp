#include "driver/settings.h"

#include <cstdlib>
#include <string>

#include "driver/kernel_setting.h"
#include "driver/thread_setting.h"
#include "platform/process.h"

std::optional<unsigned> thread_count(run_output& output)
{
    const thread_setting setting = parse_thread_setting(std::getenv("CRC24_THREADS"));
    if (!setting.error.empty()) {
        output.err("crc24: " + setting.error + "\n");
        return std::nullopt;
    }
    return setting.threads ? *setting.threads : default_threads(platform::usable_cpus());
}

bool choose_kernel(run_output& output)
{
    const kernel_setting setting = parse_kernel_setting(std::getenv("CRC24_KERNEL"), crc24_kernels::all());
    if (!setting.error.empty()) {
        output.err("crc24: " + setting.error + "\n");
        return false;
    }
    if (setting.kernel)
        crc24_kernels::force(setting.kernel->run);
    return true;
}
