// The command's fixed texts.
#pragma once

#include <string>

namespace driver {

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

}  // namespace driver
