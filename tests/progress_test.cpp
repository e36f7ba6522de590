/*
 * Checks the progress indicator in two parts: the text made from byte counts and time, and the
 * meter that decides when and where to draw it. The meter writes to a simulated terminal that
 * tracks rows, cursor and pending wrap, so a test can compare the screen before, during and after
 * a read. Time is passed in through start_at and advanced_at, so seconds of reading take no real
 * waiting. A file's run goes from start_at through advanced_at to finish, with output_written
 * telling the meter what stands on the line.
 */
#include "driver/progress.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The indicator has one fixed width, so a shorter text drawn over a longer one leaves no remains.
// The expected strings omit the trailing blanks, which are added here.
std::string padded(std::string text)
{
    text.resize(indicator_width, ' ');
    return text;
}

struct text_case {
    std::uint64_t done;
    std::uint64_t total;
    double seconds;
    const char* expected;
};

// Figures carry three significant digits in powers of 1000: 1000 bytes in 0.5 s is 2000 B/s, shown
// as 2.00 kB/s. Zero seconds must give 0 B/s rather than a division by zero. With 1500 of 1000
// bytes the percentage stops at 100 while the rate still counts all 1500.
const text_case text_cases[] = {
    {0, 1000, 0, "    0%     0 B/s"},
    {500, 1000, 1, "   50%   500 B/s"},
    {999, 1000, 1, "   99%   999 B/s"},    // rounded down: not 100% before the end
    {1500, 1000, 1, "  100%  1.50 kB/s"},  // a file that grew while read
    {1000, 1000, 0.5, "  100%  2.00 kB/s"},
    {1234567, 0, 1, "  1.23 MB  1.23 MB/s"},  // size unknown: bytes read instead
    {999499, 0, 1, "   999 kB   999 kB/s"},
    {999500, 0, 1, "  1.00 MB  1.00 MB/s"},  // rounding up moves to the next unit
    {9994999, 0, 1, "  9.99 MB  9.99 MB/s"},
    {9995000, 0, 1, "  10.0 MB  10.0 MB/s"},
    {99950000, 0, 1, "   100 MB   100 MB/s"},
    {50'000'000'000, 100'000'000'000, 1, "   50%  50.0 GB/s"},
    {UINT64_MAX, 0, 1e9, "  18.4 EB  18.4 GB/s"},
};

TEST(ProgressText, PercentOrBytesThenRate)
{
    for (const auto& c : text_cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(indicator_text(c.done, c.total, c.seconds), padded(c.expected));
    }
}

// A terminal that wraps like xterm: a character put in the last column leaves
// the cursor there until the next one, which goes to a new row.
class screen final : public progress_terminal {
public:
    screen(std::size_t columns, bool width_known) : columns(columns), width_known(width_known) {}

    // Zero tells the meter that the width is not known.
    std::size_t width() override { return width_known ? columns : 0; }
    // Used by the meter, and counted; the tests place other output with put, so that writes holds
    // the meter's own calls alone.
    void write(std::string_view text) override
    {
        ++writes;
        put(text);
    }

    void put(std::string_view text)
    {
        for (const char c : text) {
            if (c == '\n') {
                new_row();
            } else if (c == '\b') {
                // Backspace stops at the first column and never climbs to the row above, so an
                // indicator that had wrapped could not be taken back.
                if (column > 0)
                    --column;
                waiting_to_wrap = false;
            } else if (c == '\t') {
                // A tab moves to the next multiple of 8 without writing, but not past the last
                // column: from 3 to 8, and from 75 to 79 on 80 columns.
                column = std::min(columns - 1, (column / 8 + 1) * 8);
            } else {
                if (waiting_to_wrap)
                    new_row();
                std::string& row = rows.back();
                // Grows the row when the cursor stands beyond its text, as after a tab, and never
                // shortens it when earlier characters are overwritten.
                row.resize(std::max(row.size(), column + 1), ' ');
                row[column] = c;
                if (column + 1 < columns)
                    ++column;
                else
                    waiting_to_wrap = true;
            }
        }
    }

    // What it shows: trailing blanks are not there to see.
    std::string shown() const
    {
        std::string all;
        for (std::string row : rows) {
            // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the
            // whole row is erased.
            row.erase(row.find_last_not_of(' ') + 1);
            all += row + "\n";
        }
        return all;
    }

    // The cursor is always in the last row, so the number of rows serves as its row position.
    std::pair<std::size_t, std::size_t> cursor() const { return {rows.size(), column}; }

    int writes = 0;

private:
    void new_row()
    {
        rows.emplace_back();
        column = 0;
        waiting_to_wrap = false;
    }

    const std::size_t columns;
    const bool width_known;
    // Starts with one empty row, because put writes into rows.back().
    std::vector<std::string> rows{1};
    std::size_t column = 0;
    bool waiting_to_wrap = false;
};

struct meter_case {
    const char* label;
    std::size_t columns;
    bool width_known;
    bool shows_output;   // standard output is on the same terminal
    std::string output;  // written to standard output before the file is read
    progress_meter::clock::duration read_time;
    bool expect_drawn;
};

const std::string banner = "24 bit crc values calculated by crc24 $Revision: 1.4 $\n";
// Starts with a line end and has none at its end, so the cursor stays right after the result. The
// fixed tail is 9 characters, making the line name_length + 9 columns long.
std::string result_line(std::size_t name_length)
{
    std::string line = "\n";
    line.append(name_length, 'n');
    return line.append(": 1077960");
}

// The longest indicator texts are 20 characters and must leave the last column free. A name of 50
// gives 59 + 20 = 79, which fits in 80 columns; 51 gives 80, which does not. A name of 91 makes
// 100 columns, so the last row holds 20 and has room again.
const meter_case meter_cases[] = {
    {"a quick read draws nothing", 80, true, true, banner + result_line(40), 490ms, false},
    {"after a result line", 80, true, true, banner + result_line(40), 3s, true},
    {"first file: on the empty line after the banner", 80, true, true, banner, 3s, true},
    {"output elsewhere: at the start of a line", 80, true, false, banner + result_line(70), 3s, true},
    {"just room before the last column", 80, true, true, result_line(50), 3s, true},
    {"no room before the last column", 80, true, true, result_line(51), 3s, false},
    {"line ends in the last column, waiting to wrap", 80, true, true, result_line(71), 3s, false},
    {"a wrapped line goes on in its last row", 80, true, true, result_line(91), 3s, true},
    {"non-ASCII name, short line", 80, true, true, "\n  \xC3\xA9.txt: 5", 3s, true},
    // Columns cannot be counted here, so the bytes must fit.
    {"non-ASCII name, long line", 80, true, true, "\n" + std::string(70, '\xC3') + ": 5", 3s, false},
    {"a tab: the column is unknown", 80, true, true, "\n  a\tb: 5", 3s, false},
    {"terminal width unknown", 80, false, true, banner, 3s, false},
    {"a narrow terminal", 20, true, false, banner, 3s, false},
};

// GoogleTest finds this by the argument's type and prints the label instead of the raw bytes of
// the struct.
void PrintTo(const meter_case& c, std::ostream* out)
{
    *out << c.label;
}

class MeterDraws : public testing::TestWithParam<meter_case> {};

TEST_P(MeterDraws, OnlyWhereItFitsAndErasesWhatItDrew)
{
    const meter_case& c = GetParam();
    // At 1 MiB each 10 ms, 3 s read 300 MiB, well below the known total of 8 GiB, so the
    // percentage stays short of 100.
    for (const std::uint64_t total : {std::uint64_t{0}, std::uint64_t{1} << 33}) {
        SCOPED_TRACE(total ? "size known" : "size unknown");
        screen terminal(c.columns, c.width_known);
        terminal.put("please wait (larger files take longer)...\n");
        progress_meter meter(terminal, c.shows_output);
        // Output sent elsewhere never reaches the screen, yet the meter is told of it below in
        // both cases and must disregard it when shows_output is false.
        if (c.shows_output)
            terminal.put(c.output);
        meter.output_written(c.output);
        const std::string before = terminal.shown();
        const auto cursor_before = terminal.cursor();

        const progress_meter::clock::time_point start{};
        meter.start_at(start);
        std::uint64_t done = 0;
        for (auto t = 10ms; t <= c.read_time; t += 10ms)
            meter.advanced_at(start + t, done += 1 << 20, total);
        // Must be taken before finish, which erases the indicator.
        const std::string during = terminal.shown();
        meter.finish();

        EXPECT_EQ(terminal.shown(), before);
        // shown drops trailing blanks, so it cannot tell where the cursor ended up; the next
        // output would land in the wrong place if it had moved.
        EXPECT_EQ(terminal.cursor(), cursor_before);
        if (!c.expect_drawn) {
            EXPECT_EQ(terminal.writes, 0);
            continue;
        }
        // The indicator stands right after the line, which is left as it was.
        const std::string last_row = before.substr(before.rfind('\n', before.size() - 2) + 1);
        // Each row ends in a line end, so the search starts before the final one to find where the
        // last row begins. A single row gives npos + 1, which is 0.
        const std::string drawn = during.substr(during.rfind('\n', during.size() - 2) + 1);
        EXPECT_EQ(drawn.substr(0, last_row.size() - 1), last_row.substr(0, last_row.size() - 1));
        EXPECT_NE(drawn.find(total ? "%" : " MB "), std::string::npos) << drawn;
        EXPECT_NE(drawn.find("B/s"), std::string::npos) << drawn;
        // A few times a second: from 0.5 s on, at most every 0.25 s, then one erase.
        const auto shown_for = c.read_time - progress_meter::quiet_time;
        // For 3 s there are 2.5 s to show, or 10 intervals of 0.25 s: 11 drawings and one erase
        // make 12, the upper limit. The lower one allows for one write fewer.
        EXPECT_LE(terminal.writes, 2 + shown_for / progress_meter::redraw_time);
        EXPECT_GE(terminal.writes, 1 + shown_for / progress_meter::redraw_time);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeterDraws, testing::ValuesIn(meter_cases),
                         [](const testing::TestParamInfo<meter_case>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so labels
                             // must still differ once their other characters are replaced.
                             for (const char c : std::string_view(info.param.label))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(MeterDraws, EachFileStartsQuietAgain)
{
    screen terminal(80, true);
    progress_meter meter(terminal, true);
    const progress_meter::clock::time_point start{};
    meter.start_at(start);
    // One second is past the quiet time, so this draws once and finish erases once, which makes
    // the two writes.
    meter.advanced_at(start + 1s, 1, 0);
    meter.finish();
    ASSERT_EQ(terminal.writes, 2);
    meter.output_written(result_line(5));
    // The next file gets its own half second: time spent on the one before does not count.
    meter.start_at(start + 2s);
    // 400 ms into the second file but 2.4 s after the first began: a start time that was not reset
    // would draw here.
    meter.advanced_at(start + 2s + 400ms, 1, 0);
    meter.finish();
    EXPECT_EQ(terminal.writes, 2);
}

TEST(MeterDraws, FinishWithoutDrawingWritesNothing)
{
    screen terminal(80, true);
    progress_meter meter(terminal, true);
    meter.start_at({});
    meter.finish();
    // A repeated finish has nothing to erase and must stay silent too.
    meter.finish();
    EXPECT_EQ(terminal.writes, 0);
}

}  // namespace
