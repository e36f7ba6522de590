/*
 * Expands the arguments in one call, then reports each directory that could not be listed and
 * still returns the names.
 */
#include "driver/expansion.h"

#include "driver/report.h"
#include "platform/directories.h"
#include "platform/errors.h"

std::vector<std::string> expand_names(startup::typed_arguments arguments, platform::pattern_matches wanted,
                                      bool& all_listed, run_output& output)
{
    startup::expanded_arguments expanded = startup::_wildcard(arguments, wanted);
    for (const auto& [directory, system_error] : expanded.unlisted)
        output.err("crc24: cannot read directory '" + (directory.empty() ? "." : escaped_name(directory)) +
                   "': " + platform::describe(system_error) + "\n");
    // A false left by an earlier call stays false.
    all_listed = all_listed && expanded.unlisted.empty();
    // Returning a member of a local would copy it without the move.
    return std::move(expanded.names);
}
