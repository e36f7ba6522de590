#include "lines/records.h"

#include <algorithm>

namespace lines {

namespace {

constexpr char eof_mark = 0x1A;

}  // namespace

record_splitter::layout record_splitter::layout_of(kind of_file)
{
    switch (of_file) {
    case kind::list:
        return layout::undecided;
    case kind::nul_list:
        return layout::nul;
    case kind::report:
        break;
    }
    return layout::lines;
}

record_splitter::record_splitter(kind of_file)
    : first_layout(layout_of(of_file)), nul_ends_records(of_file != kind::report), now(first_layout)
{
}

void record_splitter::feed(std::string_view bytes, std::vector<record>& records)
{
    for (char c : bytes) {
        if (holding_eof_mark) {
            holding_eof_mark = false;
            split(eof_mark, records);
        }
        if (c == eof_mark)
            holding_eof_mark = true;
        else
            split(c, records);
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

void record_splitter::split(char c, std::vector<record>& records)
{
    switch (now) {
    case layout::lines:
        split_lines(c, records);
        return;
    case layout::nul:
        if (c == '\0') {
            // Counts names, not NULs: a run of NULs makes no name to find by its number.
            if (end_record(records))
                ++line;
        } else {
            add(c);
        }
        return;
    case layout::undecided:
        if (c == '\n' || c == '\0') {
            decide(c == '\n' ? layout::lines : layout::nul);
            split(c, records);
        } else {
            add(c);  // CRs too, until the layout is known: a NUL list's names hold them
        }
    }
}

void record_splitter::split_lines(char c, std::vector<record>& records)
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

void record_splitter::add(char c)
{
    if (now == layout::undecided && !too_long_for_nul) {
        if (text.size() < longest_record) {
            text += c;
            return;
        }
        // Too long for a NUL name, which counts its CRs; a line may yet be short enough
        // without them, and it never needs them again.
        too_long_for_nul = true;
        std::erase(text, '\r');
    }
    if (now == layout::undecided && c == '\r')
        return;
    if (text.size() >= longest_record) {
        too_long = true;
        return;
    }
    text += c;
}

void record_splitter::decide(layout found)
{
    now = found;
    if (now == layout::lines) {
        std::erase(text, '\r');
        line_has_bytes = !text.empty() || too_long;
    } else {
        too_long = too_long || too_long_for_nul;
    }
    too_long_for_nul = false;
}

bool record_splitter::end_record(std::vector<record>& records)
{
    const bool any = too_long || !text.empty();
    if (too_long)
        records.push_back({{}, line, true});
    else if (any)
        records.push_back({std::move(text), line});
    text.clear();
    too_long = false;
    return any;
}

bool read_records(platform::input_file& file, record_splitter& splitter, record_handler& handler)
{
    // A pipe may be fed slowly: every record read must be answered before the next
    // read can wait for more.
    const bool may_wait = !file.regular_size();
    std::vector<char> buffer(std::size_t{64} * 1024);
    std::vector<record> records;
    const auto hand_over = [&] {
        handler.handle(records);
        records.clear();
    };
    std::ptrdiff_t got;
    while ((got = file.read(buffer.data(), buffer.size())) > 0) {
        splitter.feed({buffer.data(), static_cast<std::size_t>(got)}, records);
        hand_over();
        if (may_wait)
            handler.answer_all();
    }
    if (got == 0) {
        splitter.finish(records);
        hand_over();
    }
    handler.answer_all();
    return got == 0;
}

}  // namespace lines
