// The names in a list file: one per line, or NUL-separated as find -print0 writes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits list-file bytes into names as they arrive. No name holds a NUL, so a
// NUL always ends one and never makes an empty one. The first LF or NUL byte
// decides the list's kind. After a NUL it is a NUL list, in which every other
// byte (LF, CR, 0x1A) belongs to the names. After an LF it is a line list: LF
// ends a name, CR bytes are withheld, a 0x1A that is the file's last byte is
// dropped, and a blank line is an empty name. A name has any length.
class list_splitter {
public:
    // Appends to names every name that this piece of the file completes.
    void feed(std::string_view bytes, std::vector<std::string>& names);
    // The end of the file: an unterminated last name is the last name.
    void finish(std::vector<std::string>& names);

private:
    enum class list_kind { unknown, lines, nul };

    void take(char c, std::vector<std::string>& names);
    void take_in_lines(char c, std::vector<std::string>& names);
    void decide(list_kind found);
    void end_name(std::vector<std::string>& names);

    std::string name;
    list_kind kind = list_kind::unknown;
    bool line_has_bytes = false;    // in a line list: this line is not blank
    bool holding_eof_mark = false;  // a 0x1A that may turn out to be the last byte
};
