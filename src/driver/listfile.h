// The names in a list file: one per line, read as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits list-file bytes into names as they arrive. CR bytes are withheld
// everywhere, a 0x1A that is the file's last byte is dropped, a NUL ends the
// name of its line, and a line of any length is one name.
class list_splitter {
public:
    // Appends to names every name that this piece of the file completes.
    void feed(std::string_view bytes, std::vector<std::string>& names);
    // The end of the file: an unterminated last line is the last name.
    void finish(std::vector<std::string>& names);

private:
    void take(char c, std::vector<std::string>& names);

    std::string name;
    bool line_started = false;      // the current line has delivered a byte
    bool name_cut = false;          // a NUL ended the name; the rest of the line is lost
    bool holding_eof_mark = false;  // a 0x1A that may turn out to be the last byte
};
