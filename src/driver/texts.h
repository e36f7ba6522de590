// The command's fixed texts.
#pragma once

#include <string>

namespace driver {

// The revision that the version text and the banner show.
inline constexpr char rcsrev[] = "$Revision: 1.4 $";

// Each text that shows the program name writes it as a result line writes a name: argv[0]
// is whatever the caller chose, and must not put a line end, a control or a line of its
// own on the output.

// Without arguments, on standard error.
std::string usage_text(const char* program);
// After the usage text and after a refused command line.
inline constexpr char try_help[] = "Try 'crc24 --help' for more.\n";
// --help, on standard output.
std::string help_text(const char* program);
// -v on standard error, and after the package version for --version.
std::string version_text(const char* program);
// The line on standard error before the computing modes start, without its line end.
inline constexpr char progress_line[] = "please wait (larger files take longer)...";
// The first line of standard output in the computing modes.
std::string banner_line(const char* program);

}  // namespace driver
