// The lines that a computing run starts with, and that reading a report back skips.
#pragma once

#include <string>
#include <string_view>

namespace lines {

// The revision that the version text and the banner show.
inline constexpr char rcsrev[] = "$Revision: 1.4 $";
// The line on standard error before the computing modes start, without its line end.
inline constexpr char progress_line[] = "please wait (larger files take longer)...";
// What every banner starts with, the program's name and the revision after it.
inline constexpr std::string_view banner_start = "24 bit crc values calculated by ";

// The first line of standard output in the computing modes, with its line end. The
// program's name is written as a result line writes a name: argv[0] is whatever the
// caller chose, and must not put a line end or a control on the output.
std::string banner_line(const char* program);

}  // namespace lines
