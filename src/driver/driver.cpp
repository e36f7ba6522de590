// The command: usage and version texts, one result line per file, list-file mode.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "args/args.h"
#include "crc24/crc24.h"
#include "driver/listfile.h"
#include "driver/ordered_checks.h"
#include "driver/progress.h"
#include "driver/report.h"
#include "driver/thread_setting.h"
#include "notice.h"
#include "platform/platform.h"

namespace {

constexpr char rcsrev[] = "$Revision: 1.4 $";
constexpr char notice[] = CRC24_NOTICE;

[[noreturn]] void output_failed(int system_error)
{
    // The results are lost, so going on would only report a failure as success.
    const std::string message = "crc24: write error: " + platform::describe(system_error) + "\n";
    platform::write(platform::console::err, message);
    std::exit(1);
}

// Shows how far a long read has got, when standard error is a terminal.
progress_meter* progress = nullptr;

void put_out(std::string_view text)
{
    if (const int e = platform::write(platform::console::out, text))
        output_failed(e);
    if (progress)
        progress->output_written(text);
}

void put_err(std::string_view text)
{
    platform::write(platform::console::err, text);  // nowhere left to report a failure
}

std::string usage_text(const char* program)
{
    return std::string("usage: ") + program +
           " [ filename[s] | @filelist | -v ] \n"
           "       where filename[s] gives 24 bit crc of filename[s]\n"
           "             @filelist gives 24 bit crc of filenames in file filelist\n"
           "             (filelist will contain only one filename per line, no blank lines)\n"
           "             -v gives version number of this program\n"
           "              reading large files takes longer\n"
           "\n" +
           program + " " + notice + "\n";
}

// The usage text without arguments stays as it always was; --help tells the rest.
std::string help_text(const char* program)
{
    const std::string p = program;
    return "usage: " + p + " FILE...            checksum each FILE, in order\n" + "       " + p +
           " @LIST              checksum each file named in LIST\n" + "       " + p +
           " --check REPORT...  check files against their saved output\n" + "       " + p +
           " -v                 version text on standard error\n" + "       " + p +
           " --version          version text on standard output\n" + "       " + p +
           " --help             this text\n" +
           "Only the first argument chooses the mode; later ones are always names.\n"
           "\n"
           "An argument holding * or ? is replaced by the names of the files that it\n"
           "matches in the last part of its path, sorted by bytes; with none it stays.\n"
           "LIST holds one name per line (LF or CR LF; CRs and a final 0x1A are ignored),\n"
           "or names that each end with a NUL, as find -print0 writes them. A name is the\n"
           "whole line, blanks included; a blank line is an empty name.\n"
           "--check reads result lines back (a REPORT of - is standard input), writes\n"
           "NAME: OK, FAILED or error N for each, and a summary per report on standard\n"
           "error.\n"
           "A name holding a control byte is written as \\ and the name, with \\\\ for each\n"
           "backslash and \\xHH for each control byte.\n"
           "\n"
           "environment:\n"
           "  CRC24_THREADS=N  check on N threads, 1 to 1024; by default one for each CPU\n"
           "                   this process may use, at most 16, or 1 on two CPUs or fewer;\n"
           "                   1 reads one file at a time\n"
           "\n"
           "exit status: 0 every file read (with --check: every entry OK); 1 otherwise,\n"
           "  and for -v and no argument; 8 out of memory\n"
           "error codes: 23 no such file; 24 may not be read (or a directory); 60 other\n";
}

std::string version_text(const char* program)
{
    return std::string(program) + ": " + rcsrev + "\n" + notice + "\n";
}

bool is_version_switch(std::string_view arg)
{
    return arg.size() >= 2 && platform::is_switch_char(arg[0]) && arg[1] == 'v';
}

// The result line of one file, after the line end that closes the line before it.
std::string result_line(const std::string& name, const file_result& result)
{
    const std::string verdict = result.valid ? std::to_string(static_cast<unsigned long>(result.value))
                                             : "error " + std::to_string(result.code);
    std::string line = "\n";
    line += result_text(name, verdict);
    return line;
}

// The result lines, each run of them written out in one piece, and the status they give.
class result_lines {
public:
    void check(const std::string& name, const file_result& result)
    {
        pending += result_line(name, result);
        if (!result.valid)
            rc = 1;
    }
    void flush()
    {
        put_out(pending);
        pending.clear();
    }
    int status() const { return rc; }

private:
    std::string pending;
    int rc = 0;
};

int list_failed(const char* filelist_name, int system_error)
{
    put_err(std::string("crc24: cannot read list file '") + filelist_name +
            "': " + platform::describe(system_error) + "\n");
    return 1;
}

// Checks every name in the list file, in file order, as the names arrive.
int check_list(const char* filelist_name, ordered_checks& checks)
{
    platform::input_file filelist;
    if (!filelist.open(filelist_name))
        return list_failed(filelist_name, filelist.system_error());
    // A pipe may be fed slowly: every name read must have its line before the
    // next read can wait for more.
    const bool may_wait = !filelist.regular_size();

    static char buffer[64 * 1024];
    list_splitter splitter;
    std::vector<std::string> names;
    std::ptrdiff_t got;
    while ((got = filelist.read(buffer, sizeof buffer)) > 0) {
        splitter.feed({buffer, static_cast<std::size_t>(got)}, names);
        for (std::string& name : names)
            checks.add(std::move(name));
        names.clear();
        if (may_wait)
            checks.finish_all();
    }
    if (got < 0) {  // the unfinished last line is not checked: it may be cut short
        checks.finish_all();
        return list_failed(filelist_name, filelist.system_error());
    }
    splitter.finish(names);
    for (std::string& name : names)
        checks.add(std::move(name));
    return 0;
}

// The number of threads to check with; no value, after a message, when the
// setting is refused.
std::optional<unsigned> thread_count()
{
    const thread_setting setting = parse_thread_setting(std::getenv("CRC24_THREADS"));
    if (!setting.error.empty()) {
        put_err("crc24: " + setting.error + "\n");
        return std::nullopt;
    }
    return setting.threads ? *setting.threads : default_threads(platform::usable_cpus());
}

// What checking one report came to.
struct report_tally {
    std::size_t ok = 0, failed = 0, unreadable = 0, not_checked = 0, malformed = 0;
    std::size_t checked() const { return ok + failed + unreadable; }
};

// One verdict line per checked entry, in report order; the stored values wait here in
// the same order as their names wait in the window.
class verdict_lines {
public:
    void expect(crcword value) { expected.push_back(value); }
    void check(const std::string& name, const file_result& result)
    {
        const crcword stored = expected.front();
        expected.pop_front();
        std::string verdict;
        if (!result.valid) {
            ++tally.unreadable;
            verdict = "error " + std::to_string(result.code);
        } else if (result.value == stored) {
            ++tally.ok;
            verdict = "OK";
        } else {
            ++tally.failed;
            verdict = "FAILED";
        }
        pending += result_text(name, verdict);
        pending += '\n';
    }
    void flush()
    {
        put_out(pending);
        pending.clear();
    }

    report_tally tally;

private:
    std::deque<crcword> expected;
    std::string pending;
};

void report_failed(const std::string& report_name, int system_error)
{
    put_err("crc24: cannot read report '" + escaped_name(report_name) +
            "': " + platform::describe(system_error) + "\n");
}

void summarize(const std::string& report_name, const report_tally& t)
{
    std::string text = "crc24: " + escaped_name(report_name) + ": ";
    if (t.checked() + t.not_checked + t.malformed == 0)
        text += "no result line";
    else
        text += std::to_string(t.checked()) + " checked: " + std::to_string(t.ok) + " OK, " +
                std::to_string(t.failed) + " FAILED, " + std::to_string(t.unreadable) +
                " could not be read; " + std::to_string(t.not_checked) + " not checked, " +
                std::to_string(t.malformed) + " malformed";
    put_err(text + "\n");
}

// Hands the entries of one report to the checks, in report order, as its lines arrive.
class report_reader {
public:
    report_reader(const std::string& report_name, ordered_checks& checks, verdict_lines& lines)
        : report_name(report_name), checks(checks), lines(lines)
    {
    }

    // False when the report could not be read to its end, which was reported.
    bool read_all(platform::input_file& report)
    {
        // A pipe may be fed slowly: every entry read must have its line before the
        // next read can wait for more.
        const bool may_wait = !report.regular_size();
        static char buffer[64 * 1024];
        std::ptrdiff_t got;
        while ((got = report.read(buffer, sizeof buffer)) > 0) {
            splitter.feed({buffer, static_cast<std::size_t>(got)}, text_lines);
            take_lines();
            if (may_wait)
                checks.finish_all();
        }
        checks.finish_all();
        if (got < 0) {  // the unfinished last line is not checked: it may be cut short
            report_failed(report_name, report.system_error());
            return false;
        }
        splitter.finish(text_lines);
        take_lines();
        checks.finish_all();
        return true;
    }

private:
    void take_lines()
    {
        for (const std::string& text : text_lines)
            take(parse_report_line(text));
        text_lines.clear();
    }
    void take(report_line line)
    {
        ++line_number;
        switch (line.what) {
        case report_line::kind::skipped:
            return;
        case report_line::kind::error:
            ++lines.tally.not_checked;
            return;
        case report_line::kind::value:
            lines.expect(line.number);
            checks.add(std::move(line.name));
            return;
        case report_line::kind::malformed:
            ++lines.tally.malformed;
            checks.finish_all();  // the verdicts before it come out before the message
            put_err("crc24: " + escaped_name(report_name) + ": line " + std::to_string(line_number) +
                    ": not a result line\n");
        }
    }

    const std::string& report_name;
    ordered_checks& checks;
    verdict_lines& lines;
    report_splitter splitter;
    std::vector<std::string> text_lines;
    std::size_t line_number = 0;
};

// A report to read: a name, or standard input for a typed "-".
struct report_source {
    std::string name;
    bool standard_input;
};

// Reports expand like file names; only "-" as it was typed is standard input. No
// value when a directory could not be listed to its end, which was reported.
std::vector<report_source> report_sources(const std::vector<startup::typed_argument>& arguments,
                                          bool& all_listed)
{
    std::vector<report_source> sources;
    for (const startup::typed_argument& argument : arguments) {
        if (argument.text == "-") {
            sources.push_back({argument.text, true});
            continue;
        }
        const auto expanded = startup::_wildcard({argument});
        all_listed = all_listed && expanded.every_directory_listed;
        for (const std::string& name : expanded.names)
            sources.push_back({name, false});
    }
    return sources;
}

// Checks the entries of every report; 0 only when each one read checked out.
int check_reports(const std::vector<startup::typed_argument>& reports)
{
    if (reports.empty()) {
        put_err("crc24: --check needs at least one report\nTry 'crc24 --help' for more information.\n");
        return 1;
    }
    const auto threads = thread_count();
    if (!threads)
        return 1;
    bool every_report_read = true;
    const std::vector<report_source> sources = report_sources(reports, every_report_read);
    verdict_lines lines;
    ordered_checks checks(
        *threads, progress,
        [&lines](const std::string& name, const file_result& result) { lines.check(name, result); },
        [&lines] { lines.flush(); });
    bool all_ok = true;
    std::size_t checked = 0;
    for (const report_source& source : sources) {
        platform::input_file report;
        if (!(source.standard_input ? report.open_standard_input() : report.open(source.name.c_str()))) {
            report_failed(source.name, report.system_error());
            every_report_read = false;
            continue;
        }
        lines.tally = {};
        const bool read = report_reader(source.name, checks, lines).read_all(report);
        const report_tally& t = lines.tally;
        if (read)
            summarize(source.name, t);
        every_report_read = every_report_read && read;
        all_ok = all_ok && t.failed == 0 && t.unreadable == 0 && t.malformed == 0;
        checked += t.checked();
    }
    return every_report_read && all_ok && checked > 0 ? 0 : 1;
}

// The mode comes from the first argument as typed: no name that a pattern yields is a switch.
int run(const startup::typed_command& command)
{
    const char* program = command.program.c_str();
    if (command.arguments.empty()) {
        put_err(usage_text(program));
        return 1;
    }
    const std::string& first = command.arguments.front().text;
    if (first == "--help") {
        put_out(help_text(program));
        return 0;
    }
    if (first == "--check")
        return check_reports({command.arguments.begin() + 1, command.arguments.end()});
    if (first == "--version") {
        put_out("crc24 " CRC24_VERSION "\n" + version_text(program));
        return 0;
    }
    if (is_version_switch(first)) {
        put_err(version_text(program));
        return 1;
    }

    const auto threads = thread_count();
    if (!threads)
        return 1;
    // Patterns are expanded before anything is written; the rest of a list-file
    // argument names the list file as it stands.
    const bool list_mode = first.starts_with('@');
    const auto expanded = list_mode ? startup::expanded_arguments{} : startup::_wildcard(command.arguments);
    put_err("please wait (larger files take longer)...\n");
    put_out(std::string("24 bit crc values calculated by ") + program + " " + rcsrev + "\n");
    result_lines lines;
    int rc = 0;
    {
        ordered_checks checks(
            *threads, progress,
            [&lines](const std::string& name, const file_result& result) { lines.check(name, result); },
            [&lines] { lines.flush(); });
        if (list_mode) {
            rc = check_list(first.c_str() + 1, checks);
        } else {
            for (const std::string& name : expanded.names)
                checks.add(name);
            rc = expanded.every_directory_listed ? 0 : 1;
        }
    }
    put_out("\n");
    return rc | lines.status();
}

class error_terminal final : public progress_terminal {
public:
    std::size_t width() override { return platform::error_terminal_width(); }
    void write(std::string_view text, bool erasable) override { interrupt.write(text, erasable); }

private:
    platform::erase_on_interrupt interrupt{indicator_erase()};
};

int run_with_progress(const startup::typed_command& command)
{
    const auto terminal = platform::error_terminal_in_use();
    if (!terminal)
        return run(command);
    error_terminal on_stderr;
    progress_meter meter(on_stderr, terminal->shows_output);
    progress = &meter;
    const int rc = run(command);
    progress = nullptr;
    return rc;
}

// Where the platform hands the process one command-line string, that string is
// split; otherwise the shell's vector is taken as it is.
startup::typed_command typed_arguments(int argc, char** argv)
{
    if (const auto line = platform::command_line())
        return startup::_setuparg(line->program.c_str(), line->arguments.c_str());
    return startup::from_shell(argc, argv);
}

}  // namespace

int main(int argc, char** argv)
{
    // First of all: from here on running out of memory ends with status 8.
    std::set_new_handler(startup::out_of_memory);
    // Static: the arguments live as long as the process, and stay reachable to leak checkers.
    static const startup::typed_command typed = typed_arguments(argc, argv);
    return run_with_progress(typed);
}
