// What the command writes, as the program itself writes it: LF line ends.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "notice.h"
#include "platform/errors.h"

// The system's error number for a name that names nothing, whose text the reasons show.
#ifdef _WIN32
inline constexpr int missing_error = ERROR_FILE_NOT_FOUND;
#else
inline constexpr int missing_error = ENOENT;
#endif

inline const std::string progress = "please wait (larger files take longer)...\n";
inline std::string banner_of(const std::string& program)
{
    return "24 bit crc values calculated by " + program + " $Revision: 1.4 $\n";
}
inline const std::string banner = banner_of("crc24");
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
inline const std::string try_help = "Try 'crc24 --help' for more.\n";
// What a refused command line writes on standard error, and nothing else.
inline std::string refusal(const std::string& why)
{
    return "crc24: " + why + "\n" + try_help;
}
inline const std::string help =
    "usage: crc24 FILE...            checksum each FILE, in order\n"
    "       crc24 @LIST...           checksum each file named in each LIST\n"
    "       crc24 --check REPORT...  check files against their saved output\n"
    "       crc24 -v                 version text on standard error\n"
    "       crc24 --version          version text on standard output\n"
    "       crc24 --help             this text\n"
    "\n"
    "Options come first, as typed; they end at the first other argument or at --;\n"
    "every later argument is a name. Short options bundle (-cq); -C takes the rest\n"
    "of its argument or the next one. A long option may be cut to any prefix that\n"
    "no other shares (--ver), and takes its value as --directory=DIR or as the\n"
    "next argument.\n"
    "  -c, --check       read each REPORT back and check the files named in it\n"
    "  -q, --quiet       with --check: no OK lines, and nothing for a report that\n"
    "                    checked out\n"
    "  --status          with --check: no verdict lines and no summaries\n"
    "  --ignore-missing  with --check: no line for a file that does not exist\n"
    "  --new=DIR         with --check, repeatable: then NAME: NEW for each file under\n"
    "                    DIR, walked as -r walks it, that no report names; not read,\n"
    "                    counted in the last summary, and any makes the status 1\n"
    "  -r, --recursive   check every file below each directory named, depth first,\n"
    "                    each directory's entries sorted by bytes; a link to a\n"
    "                    directory inside is not followed\n"
    "  -C, --directory=DIR\n"
    "                    open the names (typed, listed, walked or in a REPORT)\n"
    "                    from DIR, shown as given; LIST and REPORT files named\n"
    "                    here are still opened from where the command started\n"
    "  -0, --null        read every LIST as names that each end with a NUL, as in\n"
    "                    find ... -print0 | crc24 -0 @-   (not with --check)\n"
    "A name starting with - is reached as ./-name or after --. A FILE or REPORT\n"
    "of - as typed is standard input, and @- reads a LIST from standard input.\n"
    "\n"
    "An argument holding * or ? is replaced by the names of the files that it\n"
    "matches in the last part of its path (with -r, directories too), sorted by\n"
    "bytes; with none it stays. ? takes one UTF-8 character, or else one byte.\n"
    "LIST holds one name per line (LF or CR LF; CRs and a final 0x1A are ignored),\n"
    "or names that each end with a NUL, as find -print0 writes them. A name is the\n"
    "whole line, blanks included; a blank line is an empty name.\n"
    "--check reads result lines back, writes NAME: OK, FAILED or error N for each,\n"
    "and a summary per report on standard error.\n"
    "CRC-24 finds accidental changes; for deliberate ones, use a cryptographic hash.\n"
    "Each error N line is followed on standard error by crc24: NAME: and the\n"
    "system's reason, with a hint where one helps.\n"
    "A name holding a control byte (C1 ones in UTF-8 too) or starting with a blank\n"
    "is written as \\ and the name, with \\\\ for each backslash, \\xHH for each\n"
    "control byte (\\xc2\\xHH for a C1 control) and \\x20 for each leading blank.\n"
    "\n"
    "environment:\n"
    "  CRC24_THREADS=N  check on N threads, 1 to 1024; by default one for each CPU\n"
    "                   this process may use, at most 16, or 1 on two CPUs or fewer;\n"
    "                   1 reads one file at a time\n"
    "  CRC24_KERNEL=K   check with kernel K: portable, pclmul, vpclmul, avx512,\n"
    "                   pmull, or best, the default: the fastest this CPU runs\n"
    "  CRC24_IO=P       read small files with P: threads; uring, many at once\n"
    "                   through io_uring (Linux); or best, the default: uring\n"
    "                   once a file is found not in memory, where io_uring works;\n"
    "                   with one thread, always threads\n"
    "\n"
    "exit status: 0 every file read (with --check: every entry OK, every report\n"
    "  read and holding a result line); 1 otherwise, and for -v, no argument and\n"
    "  a refused option; 8 out of memory\n"
    "error codes: 23 no such file; 24 may not be read (or a directory); 60 other\n";
// The line on standard error after the error line of shown, a name as the command writes it.
inline std::string reason_line(const std::string& shown, int system_error, const std::string& hint = "")
{
    return "crc24: " + shown + ": " + platform::describe(system_error) + hint + "\n";
}
inline const std::string option_hint =
    "; options go before the names: after a name, or after --, every argument is a name";
inline const std::string walk_hint = "; -r checks the files below it";
inline const std::string unlisted_hint = "; it could not be listed";
inline const std::string version = "crc24: $Revision: 1.4 $\n" CRC24_NOTICE "\n";
// --version: the package version under the command's own name first.
inline const std::string long_version = "crc24 " CRC24_VERSION "\n" + version;

// The usage, help or version text as another program name gives it: the name that
// starts a line, or follows "usage: " or the blanks that line up with that, is the
// program's. The program argument is the name as the text writes it.
inline std::string renamed(std::string text, const std::string& program)
{
    for (std::size_t line = 0; line < text.size(); line = std::min(text.find('\n', line), text.size()) + 1) {
        const std::size_t start = text.compare(line, 7, "usage: ") == 0 ? line + 7 : line;
        const std::size_t name = text.find_first_not_of(' ', start);
        if (text.compare(name, 5, "crc24") == 0)
            text.replace(name, 5, program);
    }
    return text;
}
inline std::string long_version_of(const std::string& program)
{
    return "crc24 " CRC24_VERSION "\n" + renamed(version, program);
}

// A result line after the line end before it: the whole output of a computing mode is
// the banner, then these, then one line end, byte for byte what the command writes as
// the banner, an empty line, and each line with its own line end.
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

// A line as it leaves the command, whole, with its line end: a value, an error or a verdict.
inline std::string whole_line(const std::string& name, const std::string& after_colon)
{
    return result_line(name, ": " + after_colon).substr(1) + "\n";
}
inline std::string verdict_line(const std::string& name, const std::string& verdict)
{
    return whole_line(name, verdict);
}
// The check mode's line on standard error after a report.
inline std::string summary(const std::string& report, int ok, int failed, int unreadable, int not_checked,
                           int malformed)
{
    return "crc24: " + report + ": " + std::to_string(ok + failed + unreadable) +
           " checked: " + std::to_string(ok) + " OK, " + std::to_string(failed) + " FAILED, " +
           std::to_string(unreadable) + " could not be read; " + std::to_string(not_checked) +
           " not checked, " + std::to_string(malformed) + " malformed\n";
}

// The whole contents of directories in which a bare `*` yields names that would choose
// a mode if they were typed first, in byte order: each must be checked as a file.
inline const std::vector<std::vector<std::string>> switch_like_names = {
    {"-v", "a"}, {"--help", "b"}, {"--version"}, {"--check", "b"}, {"@list", "b", "list"}};

// The names that the lines after the progress line in err give reasons for.
inline std::vector<std::string> reasoned_names(const std::string& err)
{
    std::vector<std::string> names;
    std::size_t at = err.find(progress);
    at = at == std::string::npos ? 0 : at + progress.size();
    for (std::size_t end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = err.substr(at, end - at);
        if (line.starts_with("crc24: "))
            names.push_back(line.substr(7, line.find(": ", 7) - 7));
    }
    return names;
}
// The names of the result lines, in order; with only_errors, of the error lines alone,
// which the lines that reasoned_names reads give the reasons for.
inline std::vector<std::string> checked_names(const std::string& out, bool only_errors = false)
{
    std::vector<std::string> names;
    std::size_t at = out.find("\n\n");
    while (at != std::string::npos && at + 1 < out.size()) {
        const std::size_t end = out.find('\n', at + 1);
        const std::string line = out.substr(at + 1, end - at - 1);
        if (!line.empty() && (!only_errors || line.find(": error ") != std::string::npos))
            names.push_back(line.substr(0, line.rfind(": ")).substr(line.find_first_not_of(' ')));
        at = end;
    }
    return names;
}
