// Starts crc24.exe with an exact command line, as a Windows process receives it.
#pragma once

#include <filesystem>
#include <string>

#include "run_binary.h"

// The command line is UTF-8 and holds the program name too; it reaches the child
// unchanged. Without stdout the child has no standard output handle at all. Standard
// input is the file input, or NUL without one.
run_result run_command_line(const std::string& command_line, const std::filesystem::path& cwd,
                            bool with_stdout = true, const std::filesystem::path& input = {});
