#include "error_reasons.h"

#include "modes/request.h"
#include "lines/result_line.h"
#include "platform/directories.h"
#include "platform/errors.h"

namespace modes {

using lines::escaped_name;

namespace {

std::string hint_for(const std::string& name, int code, name_origin origin)
{
    using source = name_origin::source;
    // Typed after a name, an option is a name; listed, it was never meant as one.
    if (code == platform::error_not_found && origin.from == source::command_line &&
        origin.spelled_as_option != nullptr && origin.spelled_as_option(name))
        return "; options go before the names: after a name, or after --, every argument is a name";
    if (code != platform::error_access || origin.from == source::report ||
        !platform::is_directory(name.c_str()))
        return {};
    // With -r, it is a directory whose listing failed, which the walk hands on as a name.
    return origin.recursive ? "; it could not be listed" : "; -r checks the files below it";
}

}  // namespace

std::string error_reason(const std::string& name, const reader::file_checksum& result, name_origin origin)
{
    if (result.changed)
        return {};
    std::string reason = platform::describe(result.system_error);
    const std::string hint = hint_for(name, result.code, origin);
    if (!hint.empty() && reason.ends_with('.'))
        reason.pop_back();  // Windows ends its texts with one, which the hint follows
    return "crc24: " + escaped_name(name) + ": " + reason + hint + "\n";
}

std::string none_found_hint(const std::string& report_name)
{
    return "crc24: " + escaped_name(report_name) +
           ": no entry was found; its names are taken relative to the current directory, "
           "and -C DIR takes them relative to DIR\n";
}

}  // namespace modes
