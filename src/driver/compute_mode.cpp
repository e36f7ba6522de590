#include "driver/compute_mode.h"

#include <string>
#include <vector>

#include "driver/expansion.h"
#include "driver/file_checks.h"
#include "driver/ordered_checks.h"
#include "driver/records.h"
#include "driver/report.h"
#include "driver/settings.h"
#include "driver/texts.h"

namespace {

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
class result_lines final : public result_sink {
public:
    explicit result_lines(run_output& output) : output(output) {}
    void take(const std::string& name, const file_result& result) override
    {
        pending += result_line(name, result);
        if (!result.valid)
            rc = 1;
    }
    void flush() override
    {
        output.out(pending);
        pending.clear();
    }
    int status() const { return rc; }

private:
    run_output& output;
    std::string pending;
    int rc = 0;
};

// Every name of a list, handed to the checks as it is read.
class list_names final : public record_taker {
public:
    list_names(const char* list_name, ordered_checks& checks, run_output& output)
        : list_name(list_name), checks(checks), output(output)
    {
    }
    void take(std::vector<record>& names) override
    {
        for (record& name : names) {
            if (!name.too_long) {
                checks.add(std::move(name.text));
                continue;
            }
            checks.finish_all();  // the lines before it come out before the message
            output.err("crc24: " + escaped_name(list_name) + ": line " + std::to_string(name.line) +
                       ": a name longer than " + std::to_string(longest_record) + " bytes, skipped\n");
            all_taken = false;
        }
    }
    void answer_all() override { checks.finish_all(); }

    bool all_taken = true;

private:
    const char* const list_name;
    ordered_checks& checks;
    run_output& output;
};

// Checks every name in the list file, in file order, as the names arrive.
int check_list(const char* filelist_name, ordered_checks& checks, run_output& output)
{
    platform::input_file filelist;
    list_names names(filelist_name, checks, output);
    record_splitter splitter(record_splitter::kind::list);
    if (filelist.open(filelist_name) && read_records(filelist, splitter, names))
        return names.all_taken ? 0 : 1;
    output.err("crc24: cannot read list file '" + escaped_name(filelist_name) +
               "': " + platform::describe(filelist.system_error()) + "\n");
    return 1;
}

}  // namespace

int compute(const startup::typed_command& command, bool list_mode, run_output& output)
{
    const auto threads = thread_count(output);
    if (!threads || !choose_kernel(output))
        return 1;
    // Patterns are expanded before anything is written; the rest of a list-file
    // argument names the list file as it stands.
    bool all_listed = true;
    const auto names =
        list_mode ? std::vector<std::string>{} : expand_names(command.arguments, all_listed, output);
    const char* program = command.program.c_str();
    output.err("please wait (larger files take longer)...\n");
    output.out(banner_line(program));
    result_lines lines(output);
    int rc = 0;
    {
        file_checks files;
        ordered_checks checks(*threads, files.steps(), output.meter(), lines);
        if (list_mode) {
            rc = check_list(command.arguments.front().text.c_str() + 1, checks, output);
        } else {
            for (const std::string& name : names)
                checks.add(name);
            rc = all_listed ? 0 : 1;
        }
    }
    output.out("\n");
    return rc | lines.status();
}
