// What checking a report came to, and its summary line.
#pragma once

#include <cstddef>
#include <string>

namespace modes {

// What checking one report came to.
struct report_tally {
    std::size_t ok = 0, failed = 0, unreadable = 0, not_checked = 0, malformed = 0;
    std::size_t new_files = 0;                 // found by --new, which counts them with the last report
    std::size_t looked_up = 0, not_found = 0;  // entries whose files were looked for, and not found
    std::size_t checked() const { return ok + failed + unreadable; }
    bool holds_result_lines() const { return checked() + not_checked > 0; }
    bool none_found() const { return looked_up > 0 && not_found == looked_up; }

    report_tally& operator+=(const report_tally& more)
    {
        ok += more.ok;
        failed += more.failed;
        unreadable += more.unreadable;
        not_checked += more.not_checked;
        malformed += more.malformed;
        new_files += more.new_files;
        looked_up += more.looked_up;
        not_found += more.not_found;
        return *this;
    }
};

// Whether a report, with the new files counted with it, holds anything that is not OK.
bool anything_not_ok(const report_tally& t);

// The summary line of a report, for standard error; with --new, the count of new files ends it.
std::string summary_line(const std::string& report_name, const report_tally& t, bool audit);

}  // namespace modes
