// The lines on standard error that say why an entry got its error line, and what to try.
#pragma once

#include <string>

#include "modes/request.h"
#include "reader/read_file.h"

namespace modes {

// Where the names of a run come from, for the hints a reason may add.
struct name_origin {
    enum class source { command_line, list, report } from;
    bool recursive = false;                   // -r: a directory is walked, or could not be listed
    option_test spelled_as_option = nullptr;  // for typed names
};

// "crc24: NAME: REASON\n" for an entry that got an error line, REASON the platform's own
// text. A directory that -r would have walked says so, one that the walk could not list
// says that, and a typed name spelled as an option that was not found says that options
// go first. Empty for a file that changed while it was read: the message before its line
// told that already.
std::string error_reason(const std::string& name, const reader::file_checksum& result, name_origin origin);

// The one hint for a report none of whose entries was found.
std::string none_found_hint(const std::string& report_name);

}  // namespace modes
