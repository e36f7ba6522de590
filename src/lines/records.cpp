#include "lines/records.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace lines {

namespace {

constexpr char eof_mark = 0x1A;

// The bytes that end a run of ordinary ones; a layout with fewer than three repeats one.
struct stops {
    char a, b, c;
};

// The first byte in [from, end) that is one of stop, or end. Eight bytes at a time, as a
// record is mostly ordinary bytes.
const char* find_stop(const char* from, const char* end, stops stop)
{
    constexpr std::uint64_t ones = 0x0101010101010101, lows = ones * 0x7F;
    // The high bit of each zero byte alone, so the first one in memory is found either byte order.
    const auto zeros = [](std::uint64_t word) { return ~(((word & lows) + lows) | word | lows); };
    const auto spread = [](char c) { return ones * static_cast<unsigned char>(c); };
    const std::uint64_t a = spread(stop.a), b = spread(stop.b), c = spread(stop.c);
    for (; end - from >= 8; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        const std::uint64_t found = zeros(word ^ a) | zeros(word ^ b) | zeros(word ^ c);
        if (found != 0) {
            const int bits_before = std::endian::native == std::endian::little ? std::countr_zero(found)
                                                                               : std::countl_zero(found);
            return from + bits_before / 8;
        }
    }
    while (from != end && *from != stop.a && *from != stop.b && *from != stop.c)
        ++from;
    return from;
}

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
    if (bytes.empty())
        return;
    if (holding_eof_mark)  // it was not the last byte after all
        split({&eof_mark, 1}, records);
    holding_eof_mark = bytes.back() == eof_mark;
    if (holding_eof_mark)
        bytes.remove_suffix(1);
    split(bytes, records);
}

void record_splitter::finish(std::vector<record>& records)
{
    if (holding_eof_mark && now == layout::nul)
        add({&eof_mark, 1});
    holding_eof_mark = false;
    if (now == layout::undecided)
        decide(layout::lines);  // one unterminated line
    end_record({}, records);
    now = first_layout;
    line_has_bytes = false;
    line = 1;
}

void record_splitter::split(std::string_view bytes, std::vector<record>& records)
{
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at != end) {
        switch (now) {
        case layout::lines:
            at = split_lines(at, end, records);
            break;
        case layout::nul:
            at = split_nul(at, end, records);
            break;
        case layout::undecided:
            at = split_undecided(at, end);
        }
    }
}

const char* record_splitter::split_lines(const char* at, const char* end, std::vector<record>& records)
{
    const stops stop = nul_ends_records ? stops{'\n', '\r', '\0'} : stops{'\n', '\r', '\r'};
    while (at != end) {
        const char* const run_end = find_stop(at, end, stop);
        const std::string_view run(at, run_end);
        line_has_bytes = line_has_bytes || !run.empty();
        if (run_end == end) {
            add(run);
            break;
        }
        at = run_end + 1;
        char separator = *run_end;
        if (separator == '\r' && at != end && *at == '\n')
            separator = *at++;  // a CR LF line end, its CR withheld
        switch (separator) {
        case '\n':
            if (!line_has_bytes)
                records.push_back({{}, line});
            end_record(run, records);
            line_has_bytes = false;
            ++line;
            break;
        case '\0':
            end_record(run, records);
            line_has_bytes = true;
            break;
        default:
            add(run);  // and the CR withheld
        }
    }
    return end;
}

const char* record_splitter::split_nul(const char* at, const char* end, std::vector<record>& records)
{
    const void* const nul = std::memchr(at, '\0', static_cast<std::size_t>(end - at));
    const char* const run_end = nul ? static_cast<const char*>(nul) : end;
    if (run_end == end) {
        add({at, run_end});
        return end;
    }
    // Counts names, not NULs: a run of NULs makes no name to find by its number.
    if (end_record({at, run_end}, records))
        ++line;
    return run_end + 1;
}

const char* record_splitter::split_undecided(const char* at, const char* end)
{
    const char* const separator = find_stop(at, end, {'\n', '\0', '\0'});
    if (separator == end) {
        add_undecided({at, end});
        return end;
    }
    // The layout it decides splits the bytes before it too: a line withholds their CRs
    // and a NUL name counts them, as with the bytes held so far.
    decide(*separator == '\n' ? layout::lines : layout::nul);
    return at;
}

void record_splitter::add(std::string_view run)
{
    const std::size_t room = longest_record - text.size();
    if (run.size() > room) {
        too_long = true;
        run = run.substr(0, room);
    }
    text += run;
}

void record_splitter::add_undecided(std::string_view run)
{
    // CRs too, until the layout is known: a NUL list's names hold them.
    if (!too_long_for_nul) {
        const std::size_t room = longest_record - text.size();
        if (run.size() <= room) {
            text += run;
            return;
        }
        text += run.substr(0, room);
        run.remove_prefix(room);
        // Too long for a NUL name, which counts its CRs; a line may yet be short enough
        // without them, and it never needs them again.
        too_long_for_nul = true;
        std::erase(text, '\r');
    }
    for (std::size_t cr; (cr = run.find('\r')) != std::string_view::npos; run.remove_prefix(cr + 1))
        add(run.substr(0, cr));
    add(run);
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

bool record_splitter::end_record(std::string_view last_run, std::vector<record>& records)
{
    if (text.empty() && !too_long && !last_run.empty() && last_run.size() <= longest_record) {
        // Most records are one run: copied once, straight into place.
        record& whole = records.emplace_back();
        whole.text = last_run;
        whole.line = line;
        return true;
    }
    add(last_run);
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
