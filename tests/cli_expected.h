// What the command writes, as the program itself writes it: LF line ends.
#pragma once

#include <string>
#include <vector>

#include "notice.h"

inline const std::string progress = "please wait (larger files take longer)...\n";
inline const std::string banner = "24 bit crc values calculated by crc24 $Revision: 1.4 $\n";
inline const std::string abc_value = "1077960";

inline const std::string usage =
    "usage: crc24 [ filename[s] | @filelist | -v ] \n"
    "       where filename[s] gives 24 bit crc of filename[s]\n"
    "             @filelist gives 24 bit crc of filenames in file filelist\n"
    "             (filelist will contain only one filename per line, no blank lines)\n"
    "             -v gives version number of this program\n"
    "              reading large files takes longer\n"
    "\n"
    "crc24 " CRC24_NOTICE "\n";
inline const std::string help =
    usage +
    "\n"
    "environment:\n"
    "  CRC24_THREADS=N  check on N threads, 1 to 1024; by default one for each CPU\n"
    "                   this process may use, at most 16, or 1 on two CPUs or fewer;\n"
    "                   1 reads one file at a time\n"
    "  CRC24_KERNEL=K   check with kernel K: portable, pclmul, vpclmul, pmull, or\n"
    "                   best, the default: the fastest this CPU runs\n";
inline const std::string version = "crc24: $Revision: 1.4 $\n" CRC24_NOTICE "\n";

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
inline std::string report(const std::vector<std::string>& lines)
{
    std::string all = banner;
    for (const auto& line : lines)
        all += line;
    return all + "\n";
}

// The whole contents of directories in which a bare `*` yields names that would choose
// a mode if they were typed first, in byte order: each must be checked as a file.
inline const std::vector<std::vector<std::string>> switch_like_names = {
    {"-v", "a"}, {"--help", "b"}, {"--version"}, {"@list", "b", "list"}};

// The names of the result lines, in order.
inline std::vector<std::string> checked_names(const std::string& out)
{
    std::vector<std::string> names;
    std::size_t at = out.find("\n\n");
    while (at != std::string::npos && at + 1 < out.size()) {
        const std::size_t end = out.find('\n', at + 1);
        const std::string line = out.substr(at + 1, end - at - 1);
        if (!line.empty())
            names.push_back(line.substr(0, line.rfind(": ")).substr(line.find_first_not_of(' ')));
        at = end;
    }
    return names;
}
