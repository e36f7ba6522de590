#include "directory_change.h"

#include "lines/result_line.h"
#include "platform/errors.h"
#include "platform/working_directory.h"

namespace modes {

using lines::escaped_name;

bool anchor_here(std::vector<input_source>& sources, run_output& output)
{
    for (input_source& source : sources) {
        if (source.standard_input)
            continue;
        int error = 0;
        const auto anchored = platform::anchored_name(source.name, error);
        if (!anchored) {
            output.err("crc24: cannot tell the current directory: " + platform::describe(error) + "\n");
            return false;
        }
        source.path = *anchored;
    }
    return true;
}

bool enter_directories(const std::vector<std::string>& directories, run_output& output)
{
    for (const std::string& directory : directories) {
        if (const int error = platform::change_directory(directory)) {
            output.err("crc24: cannot enter directory '" + escaped_name(directory) +
                       "': " + platform::describe(error) + "\n");
            return false;
        }
    }
    return true;
}

}  // namespace modes
