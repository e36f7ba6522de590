#include "report_tally.h"

#include "lines/result_line.h"

namespace modes {

using lines::escaped_name;

bool anything_not_ok(const report_tally& t)
{
    return t.failed > 0 || t.unreadable > 0 || t.malformed > 0 || t.new_files > 0 || !t.holds_result_lines();
}

std::string summary_line(const std::string& report_name, const report_tally& t, bool audit)
{
    std::string text = "crc24: " + escaped_name(report_name) + ": ";
    if (!t.holds_result_lines() && t.malformed > 0)
        text += "no result line, only " + std::to_string(t.malformed) +
                " malformed lines; it may be another tool's file, such as a sha256sum list";
    else if (!t.holds_result_lines())
        text += "no result line";
    else
        text += std::to_string(t.checked()) + " checked: " + std::to_string(t.ok) + " OK, " +
                std::to_string(t.failed) + " FAILED, " + std::to_string(t.unreadable) +
                " could not be read; " + std::to_string(t.not_checked) + " not checked, " +
                std::to_string(t.malformed) + " malformed";
    if (audit)
        text += "; " + std::to_string(t.new_files) + " new";
    return text + "\n";
}

}  // namespace modes
