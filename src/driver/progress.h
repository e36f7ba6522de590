// How far a long read has got, shown on the terminal after the last result line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reader/read_file.h"

// Where the indicator is drawn.
class progress_terminal {
public:
    virtual std::size_t width() = 0;  // in columns; 0 when unknown
    // After text, indicator_erase takes back what stands, if erasable: so an
    // interrupted run writes it before it ends.
    virtual void write(std::string_view text, bool erasable) = 0;

protected:
    ~progress_terminal() = default;
};

// The indicator text: percent done where the size is known, else the bytes read;
// then the rate. Always indicator_width bytes, so that each one covers the last.
constexpr std::size_t indicator_width = 20;
std::string indicator_text(std::uint64_t done, std::uint64_t total, double seconds);

// Takes a standing indicator back: blanks over it, and the cursor back where it began.
std::string_view indicator_erase();

// Draws the indicator for files that take a while, a few times a second, on the
// terminal line where the cursor stands, and erases it when the file is done. Only
// cells that it drew are touched, and only where it is sure that the indicator fits
// on that line, so the terminal ends up as if it had never been drawn. The width is
// asked before each draw: a resize that leaves no telling where the indicator went
// ends the drawing for that file, and its cells are left alone.
class progress_meter final : public read_progress {
public:
    using clock = std::chrono::steady_clock;
    static constexpr clock::duration quiet_time = std::chrono::milliseconds(500);
    static constexpr clock::duration redraw_time = std::chrono::milliseconds(250);

    // shows_output: the terminal also shows standard output, so the cursor stands
    // after the last line written there; otherwise it is at the start of a line.
    progress_meter(progress_terminal& terminal, bool shows_output);

    // Standard output got this text (only its end matters: the line the cursor is on).
    void output_written(std::string_view text);

    void start() { start_at(clock::now()); }
    void advanced(std::uint64_t done, std::uint64_t total) override
    {
        advanced_at(clock::now(), done, total);
    }
    void finish();

    void start_at(clock::time_point now);
    void advanced_at(clock::time_point now, std::uint64_t done, std::uint64_t total);

private:
    bool fits(std::size_t width) const;
    bool still_in_place(std::size_t width) const;
    void draw(clock::time_point now, std::uint64_t done, std::uint64_t total);

    progress_terminal& terminal;
    const bool shows_output;
    // The line the cursor is on: its length in bytes, and what is known of its columns.
    std::size_t line_bytes = 0;
    bool line_plain = true;     // printable ASCII only: one column a byte
    bool line_unknown = false;  // a control byte: the column cannot be told

    clock::time_point started;
    clock::time_point next_look;  // for the width, and to draw if there is room
    enum class state { none, drawn, lost };
    state indicator = state::none;
    std::size_t drawn_width = 0;  // the terminal's width at the first draw
};
