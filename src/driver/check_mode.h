// The check mode: files checked again against the result lines of reports.
#pragma once

#include <vector>

#include "args/args.h"
#include "driver/output.h"
#include "driver/settings.h"

#include "command.h"

namespace driver {

// Checks the entries of every report; 0 only when every report was read and holds a
// result line, and every entry checked out.
int check_reports(args::typed_arguments reports, const check_options& options, const run_settings& settings,
                  run_output& output);

}  // namespace driver
