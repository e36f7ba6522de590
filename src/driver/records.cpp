#include "driver/records.h"

#include <algorithm>

namespace {
constexpr char eof_mark = 0x1A;
}

record_splitter::record_splitter(kind of_file)
    : first_layout(of_file == kind::list ? layout::undecided : layout::lines),
      nul_ends_records(of_file == kind::list),
      now(first_layout)
{
}

void record_splitter::feed(std::string_view bytes, std::vector<record>& records)
{
    for (char c : bytes) {
        if (holding_eof_mark) {
            holding_eof_mark = false;
            take(eof_mark, records);
        }
        if (c == eof_mark)
            holding_eof_mark = true;
        else
            take(c, records);
    }
}

void record_splitter::finish(std::vector<record>& records)
{
    if (holding_eof_mark && now == layout::nul)
        add(eof_mark);
    holding_eof_mark = false;
    if (now == layout::undecided)
        decide(layout::lines);  // one unterminated line
    end_record(records);
    now = first_layout;
    line_has_bytes = false;
    line = 1;
}

void record_splitter::take(char c, std::vector<record>& records)
{
    switch (now) {
    case layout::lines:
        take_in_lines(c, records);
        return;
    case layout::nul:
        if (c == '\0') {
            end_record(records);
            ++line;
        } else {
            add(c);
        }
        return;
    case layout::undecided:
        if (c == '\n' || c == '\0') {
            decide(c == '\n' ? layout::lines : layout::nul);
            take(c, records);
        } else {
            add(c);  // CRs too, until the layout is known: a NUL list's names hold them
        }
    }
}

void record_splitter::take_in_lines(char c, std::vector<record>& records)
{
    switch (c) {
    case '\r':
        return;
    case '\n':
        if (!line_has_bytes)
            records.push_back({{}, line});
        end_record(records);
        line_has_bytes = false;
        ++line;
        return;
    case '\0':
        if (nul_ends_records) {
            end_record(records);
            line_has_bytes = true;
            return;
        }
        [[fallthrough]];
    default:
        add(c);
        line_has_bytes = true;
    }
}

// Until the layout is known, a CR may yet be withheld, so it does not count toward the
// limit; the CRs held meanwhile have a bound of their own.
void record_splitter::add(char c)
{
    const bool may_be_withheld = c == '\r' && now == layout::undecided;
    if ((may_be_withheld ? withheld : text.size() - withheld) >= longest_record) {
        too_long = true;
        return;
    }
    text += c;
    withheld += may_be_withheld ? 1 : 0;
}

void record_splitter::decide(layout found)
{
    now = found;
    if (now == layout::lines) {
        std::erase(text, '\r');
        line_has_bytes = !text.empty() || too_long;
    }
    withheld = 0;
}

void record_splitter::end_record(std::vector<record>& records)
{
    if (too_long)
        records.push_back({{}, line, true});
    else if (!text.empty())
        records.push_back({std::move(text), line});
    text.clear();
    too_long = false;
}

bool read_records(platform::input_file& file, record_splitter& splitter, record_taker& taker)
{
    // A pipe may be fed slowly: every record read must be answered before the next
    // read can wait for more.
    const bool may_wait = !file.regular_size();
    std::vector<char> buffer(std::size_t{64} * 1024);
    std::vector<record> records;
    const auto hand_over = [&] {
        taker.take(records);
        records.clear();
    };
    std::ptrdiff_t got;
    while ((got = file.read(buffer.data(), buffer.size())) > 0) {
        splitter.feed({buffer.data(), static_cast<std::size_t>(got)}, records);
        hand_over();
        if (may_wait)
            taker.answer_all();
    }
    if (got == 0) {
        splitter.finish(records);
        hand_over();
    }
    taker.answer_all();
    return got == 0;
}
