#include "driver/listfile.h"

#include <algorithm>

namespace {
constexpr char eof_mark = 0x1A;
}

void list_splitter::feed(std::string_view bytes, std::vector<std::string>& names)
{
    for (char c : bytes) {
        if (holding_eof_mark) {
            holding_eof_mark = false;
            take(eof_mark, names);
        }
        if (c == eof_mark)
            holding_eof_mark = true;
        else
            take(c, names);
    }
}

void list_splitter::finish(std::vector<std::string>& names)
{
    if (holding_eof_mark && kind == list_kind::nul)
        name += eof_mark;
    holding_eof_mark = false;
    if (kind == list_kind::unknown)
        decide(list_kind::lines);  // one unterminated line
    end_name(names);
    kind = list_kind::unknown;
    line_has_bytes = false;
}

void list_splitter::take(char c, std::vector<std::string>& names)
{
    switch (kind) {
    case list_kind::lines:
        take_in_lines(c, names);
        return;
    case list_kind::nul:
        if (c == '\0')
            end_name(names);
        else
            name += c;
        return;
    case list_kind::unknown:
        if (c == '\n' || c == '\0') {
            decide(c == '\n' ? list_kind::lines : list_kind::nul);
            take(c, names);
        } else {
            name += c;  // CRs too, until the kind is known: a NUL list's names hold them
        }
    }
}

void list_splitter::take_in_lines(char c, std::vector<std::string>& names)
{
    switch (c) {
    case '\r':
        return;
    case '\n':
        if (!line_has_bytes)
            names.emplace_back();
        end_name(names);
        line_has_bytes = false;
        return;
    case '\0':
        end_name(names);
        line_has_bytes = true;
        return;
    default:
        name += c;
        line_has_bytes = true;
    }
}

void list_splitter::decide(list_kind found)
{
    kind = found;
    if (kind == list_kind::lines) {
        std::erase(name, '\r');
        line_has_bytes = !name.empty();
    }
}

void list_splitter::end_name(std::vector<std::string>& names)
{
    if (!name.empty())
        names.push_back(std::move(name));
    name.clear();
}
