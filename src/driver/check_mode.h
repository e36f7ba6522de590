// The check mode: files checked again against the result lines of reports.
#pragma once

#include <vector>

#include "args/args.h"
#include "driver/output.h"

// Checks the entries of every report; 0 only when each one read checked out.
int check_reports(const std::vector<startup::typed_argument>& reports, run_output& output);
