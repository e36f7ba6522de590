// The check mode: files checked again against the result lines of reports.
#pragma once

#include <string>
#include <vector>

#include "args/args.h"
#include "modes/output.h"
#include "modes/request.h"

namespace modes {

// Checks the entries of every report; 0 only when every report was read and holds a
// result line, and every entry checked out. The reports are opened from where the
// command started, and their entries from the directories, entered in turn.
// spelled_as_option gives the hint on a name of --new's walk that was not found.
int check_reports(args::typed_arguments reports, const check_options& options,
                  const std::vector<std::string>& directories, const run_settings& settings,
                  run_output& output, option_test spelled_as_option = nullptr);

}  // namespace modes
