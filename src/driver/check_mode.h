// The check mode: files checked again against the result lines of reports.
#pragma once

#include <string>
#include <vector>

#include "args/args.h"
#include "driver/command.h"
#include "driver/output.h"
#include "driver/settings.h"

namespace driver {

// Checks the entries of every report; 0 only when every report was read and holds a
// result line, and every entry checked out. The reports are opened from where the
// command started, and their entries from the directories, entered in turn.
int check_reports(args::typed_arguments reports, const check_options& options,
                  const std::vector<std::string>& directories, const run_settings& settings,
                  run_output& output);

}  // namespace driver
