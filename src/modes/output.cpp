#include "modes/output.h"

#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/errors.h"

namespace modes {

namespace {

// A few pipe buffers' worth: large enough that the writes cost nothing beside the reads.
constexpr std::size_t pending_block = std::size_t{64} * 1024;

// Ends at once, as running out of memory does: workers may still be reading, and
// std::exit would destroy statics under them.
[[noreturn]] void output_failed(int system_error)
{
    const std::string message = "crc24: write error: " + platform::describe(system_error) + "\n";
    platform::write(platform::console::err, message);
    std::_Exit(1);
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

void pending_lines::add(std::string_view line)
{
    text += line;
    text += '\n';
    if (text.size() >= pending_block)
        flush();
}

void pending_lines::flush()
{
    output.out(text);
    text.clear();
}

}  // namespace modes
