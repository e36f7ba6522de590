#include "run_command_line.h"

#include <windows.h>

#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::wstring utf16(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

// crc24.exe lies beside the test program.
fs::path binary()
{
    std::wstring own(32768, L'\0');
    own.resize(GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size())));
    return fs::path(own).parent_path() / "crc24.exe";
}

class capture_file {
public:
    capture_file()
    {
        path = fs::temp_directory_path() / ("crc24-out-" + std::to_string(std::random_device()()));
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        // A new file only: another test's capture must never be taken over.
        handle =
            CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_NEW, 0, nullptr);
        created = handle != INVALID_HANDLE_VALUE;
        if (!created) {
            const DWORD error = GetLastError();
            ADD_FAILURE() << "no capture file " << utf8(path) << ": Win32 error " << error;
        }
    }
    ~capture_file()
    {
        close();
        std::error_code ignored;
        if (created)
            fs::remove(path, ignored);
    }
    capture_file(const capture_file&) = delete;
    capture_file& operator=(const capture_file&) = delete;

    HANDLE handle;

    std::string contents()
    {
        close();
        if (!created)
            return {};
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    void close()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    fs::path path;
    bool created;
};

}  // namespace

run_result run_command_line(const std::string& command_line, const fs::path& cwd, bool with_stdout,
                            const fs::path& input_file)
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE input = CreateFileW(input_file.empty() ? L"NUL" : input_file.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ, &inherited, OPEN_EXISTING, 0, nullptr);
    capture_file out, err;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = with_stdout ? out.handle : nullptr;
    startup.hStdError = err.handle;

    std::wstring line = utf16(command_line);  // CreateProcessW may write into it
    PROCESS_INFORMATION child{};
    run_result result;
    if (CreateProcessW(binary().c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(),
                       &startup, &child)) {
        WaitForSingleObject(child.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(child.hProcess, &status);
        result.status = static_cast<int>(status);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    } else {
        const int error = static_cast<int>(GetLastError());
        ADD_FAILURE() << "crc24.exe could not be started in " << utf8(cwd) << ": "
                      << platform::describe(error) << " (Win32 error " << error << ")";
    }
    CloseHandle(input);
    result.out = out.contents();
    result.err = err.contents();
    return result;
}

run_result run_in(const fs::path& cwd, const std::vector<std::string>& args, const fs::path& input)
{
    std::string command_line = "crc24";
    for (const auto& arg : args) {
        // A blank would end the word; an empty one would vanish from the line.
        if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
            ADD_FAILURE() << "not one word of a command line: '" << arg << "'";
        command_line += " " + arg;
    }
    return run_command_line(command_line, cwd, true, input);
}
