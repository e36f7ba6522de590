#include "driver/progress.h"

#include <algorithm>
#include <cstdio>

namespace {

// Four characters of number and a decimal unit, three significant digits: "1.23 GB".
std::string scaled(double amount, const char* per)
{
    static const char* const units[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
    std::size_t unit = 0;
    while (amount >= 999.5 && unit + 1 < std::size(units)) {
        amount /= 1000;
        ++unit;
    }
    const char* format = "%4.0f %s%s";
    if (unit > 0 && amount < 9.995)
        format = "%4.2f %s%s";
    else if (unit > 0 && amount < 99.95)
        format = "%4.1f %s%s";
    char text[32];
    std::snprintf(text, sizeof text, format, amount, units[unit], per);
    return text;
}

}  // namespace

std::string indicator_text(std::uint64_t done, std::uint64_t total, double seconds)
{
    std::string text = "  ";
    if (total > 0) {
        // Whole percents, rounded down: 100% only once it is all read.
        const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
        char percent[8];
        std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(share * 100));
        text += percent;
    } else {
        text += scaled(static_cast<double>(done), "");
    }
    text += "  " + scaled(seconds > 0 ? static_cast<double>(done) / seconds : 0, "/s");
    text.resize(indicator_width, ' ');
    return text;
}

std::string_view indicator_erase()
{
    static const std::string back(indicator_width, '\b');
    static const std::string erase = back + std::string(indicator_width, ' ') + back;
    return erase;
}

progress_meter::progress_meter(progress_terminal& terminal, bool shows_output)
    : terminal(terminal), shows_output(shows_output)
{
}

void progress_meter::output_written(std::string_view text)
{
    if (!shows_output)
        return;
    if (const auto end = text.rfind('\n'); end != std::string_view::npos) {
        line_bytes = 0;
        line_plain = true;
        line_unknown = false;
        text.remove_prefix(end + 1);
    }
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            line_unknown = true;  // a tab, an escape sequence: the cursor may be anywhere
        else if (b >= 0x80)
            line_plain = false;
    }
    line_bytes += text.size();
}

void progress_meter::start_at(clock::time_point now)
{
    started = now;
    next_look = now + quiet_time;
    indicator = state::none;
}

bool progress_meter::fits(std::size_t width) const
{
    if (width == 0 || line_unknown)
        return false;
    if (!line_plain)  // one byte takes at most one column, so this is where it ends at the latest
        return line_bytes + indicator_width < width;
    // A plain line that filled its last row leaves the cursor waiting to wrap.
    if (line_bytes > 0 && line_bytes % width == 0)
        return false;
    // The cursor must not reach the last column: a backspace from there would miss a cell.
    return line_bytes % width + indicator_width < width;
}

// A resize rewraps the lines on some terminals and cuts the rows short on others.
// Backspaces reach the indicator on both only while it fits in its row on both.
bool progress_meter::still_in_place(std::size_t width) const
{
    return fits(width) && line_bytes % drawn_width + indicator_width < width;
}

void progress_meter::advanced_at(clock::time_point now, std::uint64_t done, std::uint64_t total)
{
    if (indicator == state::lost || now < next_look)
        return;
    next_look = now + redraw_time;
    const std::size_t width = terminal.width();
    if (indicator == state::none) {
        if (!fits(width))
            return;  // the window may yet be widened
        drawn_width = width;
    } else if (!still_in_place(width)) {
        // Backspaces could land anywhere now, even on the result line.
        indicator = state::lost;
        terminal.write({}, false);
        return;
    }
    std::string text(indicator == state::drawn ? indicator_width : 0, '\b');
    text += indicator_text(done, total, std::chrono::duration<double>(now - started).count());
    terminal.write(text, true);
    indicator = state::drawn;
}

void progress_meter::finish()
{
    if (indicator == state::drawn) {
        const bool in_place = still_in_place(terminal.width());
        terminal.write(in_place ? indicator_erase() : "", false);
    }
    indicator = state::none;
}
