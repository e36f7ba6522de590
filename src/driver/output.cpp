#include "driver/output.h"

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

[[noreturn]] void output_failed(int system_error)
{
    const std::string message = "crc24: write error: " + platform::describe(system_error) + "\n";
    platform::write(platform::console::err, message);
    std::exit(1);
}

}  // namespace

void run_output::out(std::string_view text)
{
    if (const int e = platform::write(platform::console::out, text))
        output_failed(e);
}

void run_output::err(std::string_view text)
{
    platform::write(platform::console::err, text);
}
