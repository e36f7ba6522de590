#include "texts.h"

#include <algorithm>

#include "crc24/kernels.h"
#include "lines/banner.h"
#include "lines/result_line.h"

#include "notice.h"

namespace driver {

using lines::escaped_name;

namespace {

constexpr char notice[] = CRC24_NOTICE;

// The words, filled into lines of at most `width` columns, each after `indent` columns.
std::string filled(const std::string& words, std::size_t indent, std::size_t width)
{
    std::string text, line;
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t end = std::min(words.find(' ', at), words.size());
        if (!line.empty() && indent + line.size() + 1 + (end - at) > width) {
            text += line + "\n" + std::string(indent, ' ');
            line.clear();
        }
        if (!line.empty())
            line += ' ';
        line.append(words, at, end - at);
        at = end + 1;
    }
    return text + line + "\n";
}

// The help on CRC24_KERNEL, with every kernel a build may have, as the variable names them.
std::string kernel_help()
{
    std::string words = "check with kernel K:";
    for (const auto& k : crc24::all())
        words += std::string(" ") + k.name + ",";
    return filled(words + " or best, the default: the fastest this CPU runs", 19, 78);
}

}  // namespace

std::string usage_text(const char* program)
{
    const std::string p = escaped_name(program);
    return "usage: " + p +
           " [ filename[s] | @filelist | -v ] \n"
           "       where filename[s] gives 24 bit crc of filename[s]\n"
           "             @filelist gives 24 bit crc of filenames in file filelist\n"
           "             (filelist will contain only one filename per line, no blank lines)\n"
           "             -v gives version number of this program\n"
           "              reading large files takes longer\n"
           "\n" +
           p + " " + notice + "\n";
}

// The usage text without arguments stays as it always was; --help tells the rest.
std::string help_text(const char* program)
{
    const std::string p = escaped_name(program);
    return "usage: " + p + " FILE...            checksum each FILE, in order\n" + "       " + p +
           " @LIST...           checksum each file named in each LIST\n" + "       " + p +
           " --check REPORT...  check files against their saved output\n" + "       " + p +
           " -v                 version text on standard error\n" + "       " + p +
           " --version          version text on standard output\n" + "       " + p +
           " --help             this text\n" +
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
           "  CRC24_KERNEL=K   " +
           kernel_help() +
           "  CRC24_IO=P       read small files with P: threads; uring, many at once\n"
           "                   through io_uring (Linux); or best, the default: uring\n"
           "                   once a file is found not in memory, where io_uring works;\n"
           "                   with one thread, always threads\n"
           "\n"
           "exit status: 0 every file read (with --check: every entry OK, every report\n"
           "  read and holding a result line); 1 otherwise, and for -v, no argument and\n"
           "  a refused option; 8 out of memory\n"
           "error codes: 23 no such file; 24 may not be read (or a directory); 60 other\n";
}

std::string version_text(const char* program)
{
    return escaped_name(program) + ": " + lines::rcsrev + "\n" + notice + "\n";
}

}  // namespace driver
