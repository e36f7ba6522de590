#include "driver/check_mode.h"

#include <deque>
#include <string>

#include "driver/file_checks.h"
#include "driver/ordered_checks.h"
#include "driver/records.h"
#include "driver/report.h"
#include "driver/settings.h"

namespace {

// What checking one report came to.
struct report_tally {
    std::size_t ok = 0, failed = 0, unreadable = 0, not_checked = 0, malformed = 0;
    std::size_t checked() const { return ok + failed + unreadable; }
};

// One verdict line per checked entry, in report order; the stored values wait here in
// the same order as their names wait in the window.
class verdict_lines final : public result_sink {
public:
    explicit verdict_lines(run_output& output) : output(output) {}
    void expect(crcword value) { expected.push_back(value); }
    void take(const std::string& name, const file_result& result) override
    {
        const crcword stored = expected.front();
        expected.pop_front();
        if (result.changed) {
            flush();  // the lines before it, then the message, then its own line
            output.err(changed_while_read(name));
        }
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
    void flush() override
    {
        output.out(pending);
        pending.clear();
    }

    report_tally tally;

private:
    run_output& output;
    std::deque<crcword> expected;
    std::string pending;
};

void report_failed(const std::string& report_name, int system_error, run_output& output)
{
    output.err("crc24: cannot read report '" + escaped_name(report_name) +
               "': " + platform::describe(system_error) + "\n");
}

void summarize(const std::string& report_name, const report_tally& t, run_output& output)
{
    std::string text = "crc24: " + escaped_name(report_name) + ": ";
    if (t.checked() + t.not_checked + t.malformed == 0)
        text += "no result line";
    else
        text += std::to_string(t.checked()) + " checked: " + std::to_string(t.ok) + " OK, " +
                std::to_string(t.failed) + " FAILED, " + std::to_string(t.unreadable) +
                " could not be read; " + std::to_string(t.not_checked) + " not checked, " +
                std::to_string(t.malformed) + " malformed";
    output.err(text + "\n");
}

// Hands the entries of one report to the checks, in report order, as its lines arrive.
class report_entries final : public record_taker {
public:
    report_entries(const std::string& report_name, ordered_checks& checks, verdict_lines& lines,
                   run_output& output)
        : report_name(report_name), checks(checks), lines(lines), output(output)
    {
    }
    void take(std::vector<std::string>& text_lines) override
    {
        for (const std::string& text : text_lines)
            take(parse_report_line(text));
    }
    void answer_all() override { checks.finish_all(); }

private:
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
            output.err("crc24: " + escaped_name(report_name) + ": line " + std::to_string(line_number) +
                       ": not a result line\n");
        }
    }

    const std::string& report_name;
    ordered_checks& checks;
    verdict_lines& lines;
    run_output& output;
    std::size_t line_number = 0;
};

// A report to read: a name, or standard input for a typed "-".
struct report_source {
    std::string name;
    bool standard_input;
};

// Reports expand like file names; only "-" as it was typed is standard input.
// all_listed becomes false when a directory could not be listed to its end, which
// was reported.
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

// Checks one report's entries; false when it could not be read to its end, which
// was reported. Its tally is in lines.
bool check_report(const report_source& source, ordered_checks& checks, verdict_lines& lines,
                  run_output& output)
{
    platform::input_file report;
    if (!(source.standard_input ? report.open_standard_input() : report.open(source.name.c_str()))) {
        report_failed(source.name, report.system_error(), output);
        return false;
    }
    report_entries entries(source.name, checks, lines, output);
    record_splitter splitter(record_splitter::kind::report);
    if (!read_records(report, splitter, entries)) {
        report_failed(source.name, report.system_error(), output);
        return false;
    }
    summarize(source.name, lines.tally, output);
    return true;
}

}  // namespace

int check_reports(const std::vector<startup::typed_argument>& reports, run_output& output)
{
    if (reports.empty()) {
        output.err("crc24: --check needs at least one report\nTry 'crc24 --help' for more information.\n");
        return 1;
    }
    const auto threads = thread_count(output);
    if (!threads || !choose_kernel(output))
        return 1;
    bool every_report_read = true;
    const std::vector<report_source> sources = report_sources(reports, every_report_read);
    verdict_lines lines(output);
    ordered_checks checks(*threads, file_checks(), output.meter(), lines);
    bool all_ok = true;
    std::size_t checked = 0;
    for (const report_source& source : sources) {
        lines.tally = {};
        every_report_read = check_report(source, checks, lines, output) && every_report_read;
        const report_tally& t = lines.tally;
        all_ok = all_ok && t.failed == 0 && t.unreadable == 0 && t.malformed == 0;
        checked += t.checked();
    }
    return every_report_read && all_ok && checked > 0 ? 0 : 1;
}
