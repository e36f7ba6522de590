// How far a long read has got, shown on a line of its own below the last result line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pipeline/read_meter.h"

namespace driver {

// Where the meter is drawn.
class progress_terminal {
public:
    virtual std::size_t width() = 0;  // in columns; 0 when unknown
    // Writes text. Until the next write, eraser is what an interrupt writes before the
    // run ends, to take back what stands; empty when nothing does.
    virtual void write(std::string_view text, std::string_view eraser) = 0;

protected:
    ~progress_terminal() = default;
};

// The indicator text: percent done where the size is known, else the bytes read;
// then the rate. Always indicator_width bytes, so that each one covers the last.
constexpr std::size_t indicator_width = 20;
std::string indicator_text(std::uint64_t done, std::uint64_t total, double seconds);

// The meter's line on a terminal of width columns: the name, cut from the left to fit,
// then the indicator, and never into the last column. Every byte is counted as a
// column, which no byte of a shown name exceeds. No value where too narrow for it.
std::optional<std::string> meter_line(std::string_view shown_name, std::string_view indicator,
                                      std::size_t width);

// Draws the meter for files that take a while, a few times a second, on the empty line
// where the cursor stands, and erases it when the file is done, so that the terminal
// ends up as if it had never been drawn. The width is asked before each draw: after a
// resize that leaves it no longer in its row, some terminals have rewrapped the line
// and others have cut it short, so it is left as it stands, drawn no more for that
// file, and a line end goes below it for the result line.
class progress_meter final : public pipeline::read_meter {
public:
    using clock = std::chrono::steady_clock;
    static constexpr clock::duration quiet_time = std::chrono::milliseconds(500);
    static constexpr clock::duration redraw_time = std::chrono::milliseconds(250);

    explicit progress_meter(progress_terminal& terminal) : terminal(terminal) {}

    // The file of this name is read from now on.
    void start(std::string_view name) override { start_at(clock::now(), name); }
    void advanced(std::uint64_t done, std::uint64_t total) override
    {
        advanced_at(clock::now(), done, total);
    }
    void finish() override;

    void start_at(clock::time_point now, std::string_view name);
    void advanced_at(clock::time_point now, std::uint64_t done, std::uint64_t total);

private:
    // The drawn line stays on one row, clear of the last column.
    bool in_place(std::size_t width) const { return drawn_length < width; }

    progress_terminal& terminal;
    std::string shown;  // the name as its result line shows it
    clock::time_point started;
    clock::time_point next_look;  // for the width, and to draw if there is room
    enum class state { none, drawn, lost };
    state now_drawn = state::none;
    std::size_t drawn_length = 0;
    std::string eraser;  // blanks over the drawn line, between carriage returns
};

}  // namespace driver
