// The command's text as it reaches a file or pipe: Windows text mode writes each LF
// as CR LF, other platforms pass the bytes on as they are.
#pragma once

#include <string>

inline std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The output with text mode undone, for the tests that look only at the names.
inline std::string without_cr(std::string text)
{
    std::erase(text, '\r');
    return text;
}

// The text, written with LF line ends, as this platform's streams carry it; and what
// the command wrote, with this platform's text mode undone.
#ifdef _WIN32
inline std::string as_written(const std::string& text)
{
    return crlf(text);
}
inline std::string as_read(const std::string& written)
{
    return without_cr(written);
}
#else
inline std::string as_written(const std::string& text)
{
    return text;
}
inline std::string as_read(const std::string& written)
{
    return written;
}
#endif
