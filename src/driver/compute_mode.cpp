#include "driver/compute_mode.h"

#include <string>
#include <vector>

#include "driver/file_checks.h"
#include "driver/name_feed.h"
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
    list_names(ordered_checks& checks, name_feed& feed) : checks(checks), feed(feed) {}
    void take(std::vector<std::string>& names) override
    {
        for (std::string& name : names)
            feed.add(std::move(name));
    }
    void answer_all() override { checks.finish_all(); }

private:
    ordered_checks& checks;
    name_feed& feed;
};

// Checks every name in the list file, in file order, as the names arrive.
int check_list(const char* filelist_name, ordered_checks& checks, name_feed& feed, run_output& output)
{
    platform::input_file filelist;
    list_names names(checks, feed);
    record_splitter splitter(record_splitter::kind::list);
    if (filelist.open(filelist_name) && read_records(filelist, splitter, names))
        return 0;
    output.err(std::string("crc24: cannot read list file '") + filelist_name +
               "': " + platform::describe(filelist.system_error()) + "\n");
    return 1;
}

}  // namespace

int compute(const startup::typed_command& command, bool list_mode, bool recursive, run_output& output)
{
    const auto threads = thread_count(output);
    if (!threads || !choose_kernel(output))
        return 1;
    // Patterns are expanded before anything is written; the rest of a list-file
    // argument names the list file as it stands.
    const auto wanted =
        recursive ? platform::pattern_matches::files_and_directories : platform::pattern_matches::files;
    const auto expanded =
        list_mode ? startup::expanded_arguments{} : startup::_wildcard(command.arguments, wanted);
    const char* program = command.program.c_str();
    output.err("please wait (larger files take longer)...\n");
    output.out(banner_line(program));
    result_lines lines(output);
    int rc = 0;
    {
        file_checks files;
        ordered_checks checks(*threads, files.steps(), output.meter(), lines);
        name_feed feed(checks, recursive);
        if (list_mode) {
            rc = check_list(command.arguments.front().text.c_str() + 1, checks, feed, output);
        } else {
            for (const std::string& name : expanded.names)
                feed.add(name);
            rc = expanded.every_directory_listed ? 0 : 1;
        }
    }
    output.out("\n");
    return rc | lines.status();
}
