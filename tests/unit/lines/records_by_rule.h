// The records of a whole file by their rules, written out plainly, and random files to
// hold the splitter to them with. The whole file is at hand, so nothing is held back
// for bytes yet to come, and a record is kept whole however long, then judged by it.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lines/records.h"

namespace lines::by_rule {

inline std::vector<record> records(std::string_view file, record_splitter::kind of_file)
{
    using kind = record_splitter::kind;
    const std::size_t first_separator = file.find_first_of(std::string_view("\n\0", 2));
    const bool nul_list =
        of_file == kind::nul_list ||
        (of_file == kind::list && first_separator != std::string_view::npos && file[first_separator] == '\0');
    std::vector<record> out;
    std::string text;
    std::size_t line = 1;
    const auto end_record = [&] {
        if (text.empty())
            return false;
        if (text.size() > longest_record)
            out.push_back({{}, line, true});
        else
            out.push_back({text, line});
        text.clear();
        return true;
    };
    if (nul_list) {  // every byte but NUL belongs to a name, the last 0x1A too
        for (const char c : file)
            if (c != '\0')
                text += c;
            else if (end_record())
                ++line;
        end_record();
        return out;
    }
    if (file.ends_with('\x1A'))
        file.remove_suffix(1);
    bool blank = true;
    for (const char c : file) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            if (blank)
                out.push_back({{}, line});
            end_record();
            blank = true;
            ++line;
        } else if (c == '\0' && of_file == kind::list) {
            end_record();
            blank = false;
        } else {
            text += c;
            blank = false;
        }
    }
    end_record();
    return out;
}

// A file and where its pieces end, in order; the last piece runs to the file's end.
struct file_in_pieces {
    std::string bytes;
    std::vector<std::size_t> cuts;
};

// std::mt19937's numbers are the same everywhere; the standard distributions' are not.
inline std::size_t below(std::mt19937& random, std::size_t n)
{
    return random() % n;
}

// Mostly the bytes with a rule of their own, in pieces of up to 9 bytes, empty ones too.
inline file_in_pieces short_file(std::mt19937& random, std::size_t longest_size)
{
    static constexpr std::string_view bytes("ab\n\n\r\r\0\0\x1A\x1A\xFF", 11);
    file_in_pieces file;
    for (std::size_t size = below(random, longest_size + 1); file.bytes.size() < size;)
        file.bytes += bytes[below(random, bytes.size())];
    for (std::size_t cut = below(random, 10); cut < file.bytes.size(); cut += below(random, 10))
        file.cuts.push_back(cut);
    return file;
}

// A record of about longest_record bytes, some of them CRs, so that it is just short of
// the limit or just over it, with or without its CRs, often first in the file. It may
// come whole in one piece or be cut where it reaches the limit, and anywhere else.
inline file_in_pieces long_file(std::mt19937& random)
{
    file_in_pieces file = below(random, 2) ? short_file(random, 6) : file_in_pieces{};
    const std::size_t start = file.bytes.size();
    std::string record(longest_record - 3 + below(random, 7), 'x');
    for (std::size_t crs = below(random, 4); crs > 0; --crs) {
        const std::size_t near_an_end =
            below(random, 2) ? below(random, 4) : record.size() - below(random, 4);
        record.insert(below(random, 3) ? near_an_end : below(random, record.size()), 1, '\r');
    }
    file.bytes += record + short_file(random, 20).bytes;
    for (std::size_t cuts = below(random, 3); cuts > 0; --cuts)
        file.cuts.push_back(below(random, file.bytes.size()));
    if (below(random, 2))
        file.cuts.push_back(std::min(start + longest_record - 2 + below(random, 5), file.bytes.size()));
    std::sort(file.cuts.begin(), file.cuts.end());
    return file;
}

}  // namespace lines::by_rule
