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

namespace driver {
namespace {

using namespace std::chrono_literals;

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

    std::size_t width() override { return width_known ? columns : 0; }
    void write(std::string_view text, std::string_view eraser) override
    {
        written.emplace_back(text);
        put(text, true);
        if (!eraser.empty() && twin) {
            // What an interrupt would leave now.
            screen interrupted = *this;
            interrupted.put(eraser, false);
            interrupt_leaves_it_clean &= interrupted.same_as(*twin);
        }
        erasable_now = !eraser.empty();
    }

    void put(std::string_view text, bool from_meter = false)
    {
        for (const char c : text) {
            if (c == '\n') {
                new_row(false);
            } else if (c == '\r') {
                column = 0;
                waiting_to_wrap = false;
            } else if (c == '\b') {
                if (column > 0)
                    --column;
                waiting_to_wrap = false;
            } else if (c == '\t') {
                column = std::min(columns - 1, (column / 8 + 1) * 8);
            } else {
                if (waiting_to_wrap)
                    new_row(true);
                std::string& row = rows.back();
                row.resize(std::max(row.size(), column + 1), ' ');
                row[column] = c;
                meter_reached_last_column |= from_meter && column + 1 == columns;
                if (column + 1 < columns)
                    ++column;
                else
                    waiting_to_wrap = true;
            }
        }
    }

    // Most terminals rewrap each line to the new width; some cut each row short
    // and leave the cursor where it was, or in the last column.
    void resize(std::size_t new_columns, bool rewraps)
    {
        if (rewraps)
            rewrap(new_columns);
        else
            cut(new_columns);
        columns = new_columns;
    }
    void lose_width() { width_known = false; }

    // What it shows: trailing blanks are not there to see.
    std::string shown() const
    {
        std::string all;
        for (std::string row : rows) {
            row.erase(row.find_last_not_of(' ') + 1);
            all += row + "\n";
        }
        return all;
    }

    std::pair<std::size_t, std::size_t> cursor() const { return {rows.size(), column}; }
    const std::string& cursor_row() const { return rows.back(); }
    bool same_as(const screen& other) const
    {
        return shown() == other.shown() && cursor() == other.cursor() &&
               waiting_to_wrap == other.waiting_to_wrap;
    }

    std::vector<std::string> written;  // by the meter, one write after another
    bool meter_reached_last_column = false;
    // The same output and resizes without the meter: what an interrupt must leave.
    const screen* twin = nullptr;
    bool interrupt_leaves_it_clean = true;
    bool erasable_now = false;

private:
    void new_row(bool wraps)
    {
        continued.back() = wraps;
        rows.emplace_back();
        continued.push_back(false);
        column = 0;
        waiting_to_wrap = false;
    }

    void cut(std::size_t new_columns)
    {
        for (std::string& row : rows)
            row.resize(std::min(row.size(), new_columns));
        column = std::min(column, new_columns - 1);
        waiting_to_wrap = false;
    }

    void rewrap(std::size_t new_columns)
    {
        std::vector<std::string> new_rows;
        std::vector<bool> new_continued;
        std::pair<std::size_t, std::size_t> new_cursor;
        bool new_waiting = false;
        std::string line;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::size_t cursor_at = line.size() + column + (waiting_to_wrap ? 1 : 0);
            line += rows[r];
            if (continued[r])
                continue;
            // Split the line up; the cursor keeps its place in it.
            std::size_t length = line.size();
            if (r + 1 == rows.size()) {  // the cursor's row: output goes to the end
                length = std::max(length, cursor_at);
                new_waiting = cursor_at > 0 && cursor_at % new_columns == 0 && cursor_at >= line.size();
                const std::size_t at = new_waiting ? cursor_at - 1 : cursor_at;
                new_cursor = {new_rows.size() + at / new_columns, at % new_columns};
                length = std::max(length, at + 1);
            }
            for (std::size_t from = 0; from == 0 || from < length; from += new_columns) {
                new_rows.push_back(line.substr(std::min(from, line.size()), new_columns));
                new_continued.push_back(from + new_columns < length);
            }
            line.clear();
        }
        rows = std::move(new_rows);
        continued = std::move(new_continued);
        EXPECT_EQ(new_cursor.first + 1, rows.size()) << "the cursor stays on the last row";
        column = new_waiting ? new_columns - 1 : new_cursor.second;
        waiting_to_wrap = new_waiting;
    }

    std::size_t columns;
    bool width_known;
    std::vector<std::string> rows{1};
    std::vector<bool> continued{false};  // the row's line goes on in the next row
    std::size_t column = 0;
    bool waiting_to_wrap = false;
};

struct meter_case {
    const char* label;
    std::size_t columns;
    bool width_known;
    std::string name;
    progress_meter::clock::duration read_time;
    std::string shown;  // how the meter's line starts; empty when nothing is drawn
};

const std::string banner = "24 bit crc values calculated by crc24 $Revision: 1.4 $\n";
const std::string ellipsis = "\xE2\x80\xA6";
std::string result_line(std::size_t name_length)
{
    return std::string(name_length, 'n') + ": 1077960\n";
}

const std::string greek =
    "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB7\xCE\xB8.iso";  // 8 letters
const meter_case meter_cases[] = {
    {"a quick read draws nothing", 80, true, "big.iso", 490ms, ""},
    {"a short name whole", 80, true, "big.iso", 3s, "big.iso  "},
    {"a name that just fits before the last column", 80, true, std::string(59, 'n'), 3s,
     std::string(59, 'n') + "  "},
    {"a byte more: cut from the left", 80, true, "x" + std::string(59, 'n'), 3s,
     ellipsis + std::string(56, 'n') + "  "},
    {"a path keeps its end", 40, true, "images/2024/holiday/disk.img", 3s, ellipsis + "holiday/disk.img  "},
    // A cut that would fall inside a letter moves to the next one.
    {"non-ASCII name cut at a letter", 35, true, greek, 3s, ellipsis + greek.substr(10) + "  "},
    {"control bytes shown escaped", 80, true, "a\tb\x1b[2J", 3s, "\\a\\x09b\\x1b[2J  "},
    {"a one-letter name on a narrow terminal", 23, true, "a", 3s, "a  "},
    {"too narrow for the indicator", 21, true, "a", 3s, ""},
    {"too narrow for a cut name", 31, true, std::string(30, 'n'), 3s, ""},
    {"just wide enough for a cut name", 32, true, std::string(30, 'n'), 3s,
     ellipsis + std::string(8, 'n') + "  "},
    {"terminal width unknown", 80, false, "big.iso", 3s, ""},
};

void PrintTo(const meter_case& c, std::ostream* out)
{
    *out << c.label;
}

class MeterDraws : public testing::TestWithParam<meter_case> {};

TEST_P(MeterDraws, OnALineOfItsOwnWhereItFitsAndErasesWhatItDrew)
{
    const meter_case& c = GetParam();
    for (const std::uint64_t total : {std::uint64_t{0}, std::uint64_t{1} << 33}) {
        SCOPED_TRACE(total ? "size known" : "size unknown");
        screen terminal(c.columns, c.width_known);
        screen without_meter(c.columns, c.width_known);
        terminal.twin = &without_meter;
        for (screen* s : {&terminal, &without_meter})
            s->put("please wait (larger files take longer)...\n" + banner + "\n" + result_line(40));
        progress_meter meter(terminal);
        const std::string before = terminal.shown();
        const auto cursor_before = terminal.cursor();

        const progress_meter::clock::time_point start{};
        meter.start_at(start, c.name);
        std::uint64_t done = 0;
        for (auto t = 10ms; t <= c.read_time; t += 10ms)
            meter.advanced_at(start + t, done += 1 << 20, total);
        const std::string drawn = terminal.cursor_row();
        meter.finish();

        EXPECT_EQ(terminal.shown(), before);
        EXPECT_EQ(terminal.cursor(), cursor_before);
        EXPECT_TRUE(terminal.interrupt_leaves_it_clean);
        EXPECT_FALSE(terminal.erasable_now);
        EXPECT_FALSE(terminal.meter_reached_last_column);
        if (c.shown.empty()) {
            EXPECT_TRUE(terminal.written.empty());
            continue;
        }
        // The lines above are left as they were; the meter stands below them.
        EXPECT_EQ(drawn.substr(0, c.shown.size()), c.shown);
        EXPECT_NE(drawn.find(total ? "%" : " MB "), std::string::npos) << drawn;
        EXPECT_NE(drawn.find("B/s"), std::string::npos) << drawn;
        // A few times a second: from 0.5 s on, at most every 0.25 s, then one erase.
        const auto shown_for = c.read_time - progress_meter::quiet_time;
        EXPECT_LE(terminal.written.size(), 2 + shown_for / progress_meter::redraw_time);
        EXPECT_GE(terminal.written.size(), 1 + shown_for / progress_meter::redraw_time);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeterDraws, testing::ValuesIn(meter_cases),
                         [](const testing::TestParamInfo<meter_case>& info) {
                             std::string name;
                             for (const char c : std::string_view(info.param.label))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

struct resize {
    progress_meter::clock::duration at;  // into the read
    std::size_t columns;                 // 0: the width can no longer be told
};

struct resize_case {
    const char* label;
    std::size_t name_length;  // the meter's line is 20 columns more, or 79 when cut
    std::vector<resize> resizes;
    bool drawn_to_the_end;  // or left alone from the first resize on, for want of room
};

// From 80 columns, in a read of 3 s.
const resize_case resize_cases[] = {
    {"widened", 10, {{1s, 120}}, true},
    {"narrowed, room left", 10, {{1s, 40}}, true},
    {"narrowed to the last column", 10, {{1s, 30}}, false},
    {"narrowed into the line", 10, {{1s, 20}}, false},
    {"narrowed, then widened again", 10, {{1s, 25}, {2s, 80}}, false},
    {"width no longer known", 10, {{1s, 0}}, false},
    {"narrowed before the first draw, widened again", 10, {{200ms, 25}, {1s, 80}}, true},
    {"a cut name, widened: more of it shows", 100, {{1s, 200}}, true},
    {"a cut name, narrowed by one column", 100, {{1s, 79}}, false},
};

void PrintTo(const resize_case& c, std::ostream* out)
{
    *out << c.label;
}

class MeterResized : public testing::TestWithParam<resize_case> {};

TEST_P(MeterResized, NeverDrawsWhereItWouldNotFit)
{
    const resize_case& c = GetParam();
    for (const bool rewraps : {true, false}) {
        SCOPED_TRACE(rewraps ? "the terminal rewraps its lines" : "the terminal cuts its rows");
        screen terminal(80, true);
        screen without_meter(80, true);
        terminal.twin = &without_meter;
        progress_meter meter(terminal);
        for (screen* s : {&terminal, &without_meter})
            s->put(banner + "\n" + result_line(60));

        const progress_meter::clock::time_point start{};
        meter.start_at(start, std::string(c.name_length, 'n'));
        std::size_t writes_at_first_resize = SIZE_MAX;
        auto next = c.resizes.begin();
        for (auto t = 10ms; t <= 3s; t += 10ms) {
            for (; next != c.resizes.end() && next->at <= t; ++next) {
                writes_at_first_resize = std::min(writes_at_first_resize, terminal.written.size());
                for (screen* s : {&terminal, &without_meter}) {
                    if (next->columns == 0)
                        s->lose_width();
                    else
                        s->resize(next->columns, rewraps);
                }
            }
            meter.advanced_at(start + t, std::uint64_t{1} << 20, 0);
        }
        const std::size_t writes_during = terminal.written.size();
        const std::string drawn = terminal.cursor_row();
        meter.finish();

        EXPECT_FALSE(terminal.meter_reached_last_column);
        EXPECT_TRUE(terminal.interrupt_leaves_it_clean);
        EXPECT_FALSE(terminal.erasable_now);
        if (c.drawn_to_the_end) {
            EXPECT_TRUE(terminal.same_as(without_meter)) << terminal.shown();
            // Drawn a few times a second to the end, whatever came before.
            EXPECT_GE(writes_during, 4u);
            // Each case ends wide enough for the whole name.
            EXPECT_EQ(drawn.substr(0, c.name_length + 2), std::string(c.name_length, 'n') + "  ");
            EXPECT_NE(drawn.find("B/s"), std::string::npos) << drawn;
        } else {
            // Left as it stands: writing over it could land anywhere. One line end goes
            // below it, where the next line starts whole.
            ASSERT_GE(terminal.written.size(), writes_at_first_resize + 1);
            EXPECT_EQ(terminal.written.size(), writes_at_first_resize + 1);
            EXPECT_EQ(terminal.written.back(), "\n");
            EXPECT_EQ(terminal.cursor().second, 0u);
            EXPECT_EQ(terminal.cursor_row(), "");
            const std::string above = without_meter.shown();
            EXPECT_EQ(terminal.shown().substr(0, above.size() - 1), above.substr(0, above.size() - 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MeterResized, testing::ValuesIn(resize_cases),
                         [](const testing::TestParamInfo<resize_case>& info) {
                             std::string name;
                             for (const char c : std::string_view(info.param.label))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(MeterDraws, EachFileStartsQuietAgain)
{
    screen terminal(80, true);
    progress_meter meter(terminal);
    const progress_meter::clock::time_point start{};
    meter.start_at(start, "one");
    meter.advanced_at(start + 1s, 1, 0);
    meter.finish();
    ASSERT_EQ(terminal.written.size(), 2u);
    // The next file gets its own half second: time spent on the one before does not count.
    meter.start_at(start + 2s, "two");
    meter.advanced_at(start + 2s + 400ms, 1, 0);
    meter.finish();
    EXPECT_EQ(terminal.written.size(), 2u);
}

TEST(MeterDraws, FinishWithoutDrawingWritesNothing)
{
    screen terminal(80, true);
    progress_meter meter(terminal);
    meter.start_at({}, "one");
    meter.finish();
    meter.finish();
    EXPECT_TRUE(terminal.written.empty());
}

}  // namespace
}  // namespace driver
