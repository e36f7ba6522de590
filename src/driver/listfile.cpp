#include "driver/listfile.h"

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
    holding_eof_mark = false;
    if (line_started)
        names.push_back(std::move(name));
    name.clear();
    line_started = name_cut = false;
}

void list_splitter::take(char c, std::vector<std::string>& names)
{
    switch (c) {
    case '\r':
        return;
    case '\n':
        names.push_back(std::move(name));
        name.clear();
        line_started = name_cut = false;
        return;
    case '\0':
        line_started = name_cut = true;
        return;
    default:
        line_started = true;
        if (!name_cut)
            name += c;
    }
}
