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

void record_splitter::feed(std::string_view bytes, std::vector<std::string>& records)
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

void record_splitter::finish(std::vector<std::string>& records)
{
    if (holding_eof_mark && now == layout::nul)
        record += eof_mark;
    holding_eof_mark = false;
    if (now == layout::undecided)
        decide(layout::lines);  // one unterminated line
    end_record(records);
    now = first_layout;
    line_has_bytes = false;
}

void record_splitter::take(char c, std::vector<std::string>& records)
{
    switch (now) {
    case layout::lines:
        take_in_lines(c, records);
        return;
    case layout::nul:
        if (c == '\0')
            end_record(records);
        else
            record += c;
        return;
    case layout::undecided:
        if (c == '\n' || c == '\0') {
            decide(c == '\n' ? layout::lines : layout::nul);
            take(c, records);
        } else {
            record += c;  // CRs too, until the layout is known: a NUL list's names hold them
        }
    }
}

void record_splitter::take_in_lines(char c, std::vector<std::string>& records)
{
    switch (c) {
    case '\r':
        return;
    case '\n':
        if (!line_has_bytes)
            records.emplace_back();
        end_record(records);
        line_has_bytes = false;
        return;
    case '\0':
        if (nul_ends_records) {
            end_record(records);
            line_has_bytes = true;
            return;
        }
        [[fallthrough]];
    default:
        record += c;
        line_has_bytes = true;
    }
}

void record_splitter::decide(layout found)
{
    now = found;
    if (now == layout::lines) {
        std::erase(record, '\r');
        line_has_bytes = !record.empty();
    }
}

void record_splitter::end_record(std::vector<std::string>& records)
{
    if (!record.empty())
        records.push_back(std::move(record));
    record.clear();
}

bool read_records(platform::input_file& file, record_splitter& splitter, record_taker& taker)
{
    // A pipe may be fed slowly: every record read must be answered before the next
    // read can wait for more.
    const bool may_wait = !file.regular_size();
    std::vector<char> buffer(std::size_t{64} * 1024);
    std::vector<std::string> records;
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
