#include "driver/progress.h"

#include <algorithm>
#include <cstdio>

#include "lines/result_line.h"

namespace driver {

using lines::escaped_name;

namespace {

constexpr std::string_view ellipsis = "\xE2\x80\xA6";  // U+2026, one column but counted as three
// A name cut shorter than this would hardly tell which file it is.
constexpr std::size_t shortest_cut_name = 8;

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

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

std::optional<std::string> meter_line(std::string_view shown_name, std::string_view indicator,
                                      std::size_t width)
{
    if (width <= indicator.size())
        return std::nullopt;
    const std::size_t room = width - 1 - indicator.size();
    if (shown_name.size() <= room)
        return std::string(shown_name).append(indicator);
    // The end of a path tells most. The cut falls where a UTF-8 character starts.
    if (room < ellipsis.size() + shortest_cut_name)
        return std::nullopt;
    std::size_t from = shown_name.size() - (room - ellipsis.size());
    while (from < shown_name.size() && is_continuation_byte(shown_name[from]))
        ++from;
    return std::string(ellipsis).append(shown_name.substr(from)).append(indicator);
}

void progress_meter::start_at(clock::time_point now, std::string_view name)
{
    shown = escaped_name(name);
    started = now;
    next_look = now + quiet_time;
    now_drawn = state::none;
    drawn_length = 0;
}

void progress_meter::advanced_at(clock::time_point now, std::uint64_t done, std::uint64_t total)
{
    if (now_drawn == state::lost || now < next_look)
        return;
    next_look = now + redraw_time;
    const std::size_t width = terminal.width();
    if (now_drawn == state::drawn && !in_place(width)) {
        now_drawn = state::lost;
        terminal.write("\n", {});
        return;
    }
    const auto line = meter_line(
        shown, indicator_text(done, total, std::chrono::duration<double>(now - started).count()), width);
    if (!line)
        return;  // the window may yet be widened
    // In place, a line never gets shorter: the room for the name is at least what it was.
    drawn_length = line->size();
    eraser.assign(1, '\r').append(drawn_length, ' ').push_back('\r');
    terminal.write("\r" + *line, eraser);
    now_drawn = state::drawn;
}

void progress_meter::finish()
{
    if (now_drawn == state::drawn)
        terminal.write(in_place(terminal.width()) ? std::string_view(eraser) : "\n", {});
    now_drawn = state::none;
}

}  // namespace driver
