#include "driver/check_mode.h"

#include <deque>
#include <string>

#include "driver/file_checks.h"
#include "driver/input_sources.h"
#include "driver/ordered_checks.h"
#include "driver/records.h"
#include "driver/report.h"
#include "driver/settings.h"
#include "driver/work_ahead.h"

namespace {

// What checking one report came to.
struct report_tally {
    std::size_t ok = 0, failed = 0, unreadable = 0, not_checked = 0, malformed = 0;
    std::size_t checked() const { return ok + failed + unreadable; }
    bool holds_result_lines() const { return checked() + not_checked + malformed > 0; }
};

// One verdict line per checked entry, in report order, as the options ask; the stored
// values wait here in the same order as their names wait in the window.
class verdict_lines final : public result_sink {
public:
    verdict_lines(const check_options& options, run_output& output)
        : options(options), output(output), pending(output)
    {
    }
    void expect(crc24::crcword value) { expected.push_back(value); }
    void take(const std::string& name, const file_result& result) override
    {
        const crc24::crcword stored = expected.front();
        expected.pop_front();
        if (!result.valid && result.code == platform::error_not_found && options.ignore_missing) {
            ++tally.not_checked;
            return;
        }
        if (result.changed && !options.status_only) {
            flush();  // the lines before it, then the message, then its own line
            output.err(changed_while_read(name));
        }
        std::string verdict;
        if (!result.valid) {
            ++tally.unreadable;
            verdict = "error " + std::to_string(result.code);
        } else if (result.value == stored) {
            ++tally.ok;
            if (options.quiet)
                return;
            verdict = "OK";
        } else {
            ++tally.failed;
            verdict = "FAILED";
        }
        if (options.status_only)
            return;
        pending.add(result_text(name, verdict));
    }
    void flush() override { pending.flush(); }

    report_tally tally;

private:
    const check_options& options;
    run_output& output;
    std::deque<crc24::crcword> expected;
    pending_lines pending;
};

void report_failed(const std::string& report_name, int system_error, run_output& output)
{
    output.err("crc24: cannot read report '" + escaped_name(report_name) +
               "': " + platform::describe(system_error) + "\n");
}

void summarize(const std::string& report_name, const report_tally& t, run_output& output)
{
    std::string text = "crc24: " + escaped_name(report_name) + ": ";
    if (!t.holds_result_lines())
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
    report_entries(const std::string& report_name, bool tell_malformed, ordered_checks& checks,
                   verdict_lines& lines, run_output& output)
        : report_name(report_name),
          tell_malformed(tell_malformed),
          checks(checks),
          lines(lines),
          output(output)
    {
    }
    void take(std::vector<record>& text_lines) override
    {
        for (const record& text : text_lines) {
            if (text.too_long)
                malformed(text.line, "longer than " + std::to_string(longest_record) + " bytes");
            else
                take(parse_report_line(text.text), text.line);
        }
    }
    void answer_all() override { checks.finish_all(); }

private:
    void take(report_line line, std::size_t line_number)
    {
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
            malformed(line_number, "not a result line");
        }
    }
    void malformed(std::size_t line_number, const std::string& why)
    {
        ++lines.tally.malformed;
        if (!tell_malformed)
            return;
        checks.finish_all();  // the verdicts before it come out before the message
        output.err("crc24: " + escaped_name(report_name) + ": line " + std::to_string(line_number) + ": " +
                   why + "\n");
    }

    const std::string& report_name;
    const bool tell_malformed;
    ordered_checks& checks;
    verdict_lines& lines;
    run_output& output;
};

// Checks one report's entries; false when it could not be read to its end, which
// was reported. Its tally is in lines.
bool check_report(const input_source& source, const check_options& options, ordered_checks& checks,
                  verdict_lines& lines, run_output& output)
{
    platform::input_file report;
    if (!open_source(source, report)) {
        report_failed(source.name, report.system_error(), output);
        return false;
    }
    report_entries entries(source.name, !options.status_only, checks, lines, output);
    record_splitter splitter(record_splitter::kind::report);
    if (!read_records(report, splitter, entries)) {
        report_failed(source.name, report.system_error(), output);
        return false;
    }
    if (!options.status_only)
        summarize(source.name, lines.tally, output);
    return true;
}

}  // namespace

int check_reports(startup::typed_arguments reports, const check_options& options,
                  const run_settings& settings, run_output& output)
{
    bool every_report_read = true;
    expanded_operands sources = expand_operands(reports, every_report_read, output);
    verdict_lines lines(options, output);
    work_ahead ahead;  // before the checks, whose workers pass it until they stop
    file_checks files(ahead, settings.kernel);
    ordered_checks checks(settings.threads, files.steps(), output.meter(), lines);
    bool all_ok = true;
    std::size_t checked = 0;
    const auto check_one = [&](const input_source& source) {
        lines.tally = {};
        every_report_read = check_report(source, options, checks, lines, output) && every_report_read;
        const report_tally& t = lines.tally;
        all_ok = all_ok && t.failed == 0 && t.unreadable == 0 && t.malformed == 0 && t.holds_result_lines();
        checked += t.checked();
    };
    hand_over(
        sources,
        [&](std::string name) {
            check_one({std::move(name), false});
        },
        [&] {
            check_one({"-", true});
        });
    // Missing files left out could leave nothing checked at all, which would pass unseen.
    if (checked == 0 && options.ignore_missing && !options.status_only)
        output.err("crc24: no entry was checked\n");
    return every_report_read && all_ok && checked > 0 ? 0 : 1;
}
