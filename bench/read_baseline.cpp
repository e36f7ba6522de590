// The floor for the command's time: reads each file as the command does, in
// the same blocks through the same platform calls, and touches every byte,
// but computes nothing. Prints one word so that the touching cannot be left out.
#include <cstdint>
#include <string>

#include "reader/read_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "touch.h"

namespace {

alignas(64) byte buffer[reader::read_block];

bool read_whole(const char* name, std::uint64_t& all)
{
    platform::input_file file;
    if (!file.open(name))
        return false;
    std::ptrdiff_t got;
    while ((got = file.read(buffer, sizeof buffer)) > 0)
        all ^= touch(buffer, static_cast<std::size_t>(got));
    return got == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t all = 0;
    int rc = 0;
    for (int i = 1; i < argc; ++i) {
        if (!read_whole(argv[i], all)) {
            platform::write(platform::console::err,
                            std::string("read_baseline: cannot read ") + argv[i] + "\n");
            rc = 1;
        }
    }
    platform::write(platform::console::out, std::to_string(all) + "\n");
    return rc;
}
