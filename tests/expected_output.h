// The bytes the command is expected to write, built the way a reader of its output sees them.
#pragma once

#include <string>
#include <vector>

namespace expected {

inline const std::string progress = "please wait (larger files take longer)...\n";
inline const std::string banner = "24 bit crc values calculated by crc24 $Revision: 1.4 $\n";

inline std::string result_line(const std::string& name, const std::string& tail)
{
    std::string line = "\n";
    line.append(name.size() < 42 ? 42 - name.size() : 0, ' ');
    return line + name + tail;
}

inline std::string value_line(const std::string& name, const std::string& value)
{
    return result_line(name, ": " + value);
}

inline std::string error_line(const std::string& name, int code)
{
    return result_line(name, ": error " + std::to_string(code));
}

// Standard output of a checking run: the banner, the result lines, the closing newline.
inline std::string report(const std::vector<std::string>& lines)
{
    std::string all = banner;
    for (const auto& line : lines)
        all += line;
    return all + "\n";
}

}  // namespace expected
