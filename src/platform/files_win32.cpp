// The files that the command reads, on Windows.
#include "platform/files.h"

#include <algorithm>
#include <cwchar>
#include <windows.h>
#include <winioctl.h>

#include "names_win32.h"

namespace platform {

namespace {

HANDLE as_handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

std::uint64_t high_and_low(DWORD high, DWORD low)
{
    return (std::uint64_t{high} << 32) | low;
}

}  // namespace

input_file::~input_file()
{
    close();
}

// A pipe's open does not wait here for the other end: without_waiting changes nothing.
bool input_file::open(const char* name, device_facts* devices_of_file, bool)
{
    close();
    const HANDLE file = CreateFileW(long_path(widen(name)).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        last_error = static_cast<int>(GetLastError());
        return false;
    }
    adopt(reinterpret_cast<std::intptr_t>(file), devices_of_file);
    return true;
}

bool input_file::open_standard_input()
{
    close();
    HANDLE own = nullptr;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, GetStdHandle(STD_INPUT_HANDLE), process, &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        last_error = static_cast<int>(GetLastError());
        return false;
    }
    adopt(reinterpret_cast<std::intptr_t>(own), nullptr);
    return true;
}

void input_file::adopt(std::intptr_t new_handle, device_facts* devices_of_file)
{
    handle = new_handle;  // opened with FILE_FLAG_SEQUENTIAL_SCAN, so no read needs to tell
    devices = devices_of_file;
}

std::ptrdiff_t input_file::read(void* buffer, std::size_t size)
{
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (ReadFile(as_handle(handle), buffer, want, &got, nullptr))
        return got;
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        return 0;  // the writer of a pipe has finished
    last_error = static_cast<int>(error);
    return -1;
}

std::ptrdiff_t input_file::read_at(void* buffer, std::size_t size, std::uint64_t offset)
{
    const HANDLE file = as_handle(handle);
    // A read at an offset moves the position of a handle opened for plain reads, so it is put back.
    // A pipe or a console has no position, and so no offsets: that fails here.
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
        last_error = static_cast<int>(GetLastError());
        return -1;
    }
    auto* const bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(file, bytes + done, want, &got, &at)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            last_error = static_cast<int>(error);
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    return static_cast<std::ptrdiff_t>(done);
}

bool input_file::read_memory_only()
{
    return false;  // no read here can be told to take only what is in memory
}

bool input_file::would_wait_for_disk() const
{
    return false;
}

std::optional<std::uint64_t> input_file::regular_size() const
{
    LARGE_INTEGER size;
    if (GetFileType(as_handle(handle)) != FILE_TYPE_DISK || !GetFileSizeEx(as_handle(handle), &size))
        return std::nullopt;
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool changed_lately(const file_version&)
{
    return false;  // not measured on Windows
}

std::optional<file_version> input_file::version() const
{
    const HANDLE file = as_handle(handle);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info))
        return std::nullopt;
    const std::uint64_t size = high_and_low(info.nFileSizeHigh, info.nFileSizeLow);
    if (size == 0)
        return std::nullopt;
    // A file system that keeps no change time leaves it 0 both times: the other fields decide.
    FILE_BASIC_INFO basic{};
    GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    return file_version{info.dwVolumeSerialNumber, high_and_low(info.nFileIndexHigh, info.nFileIndexLow),
                        size,
                        high_and_low(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime),
                        static_cast<std::uint64_t>(basic.ChangeTime.QuadPart)};
}

void input_file::close()
{
    if (handle != -1)
        CloseHandle(as_handle(handle));
    handle = -1;
}

namespace {

bool ask_seek_penalty(const std::wstring& mount_point)
{
    wchar_t volume[MAX_PATH];
    if (!GetVolumeNameForVolumeMountPointW(mount_point.c_str(), volume, MAX_PATH))
        return false;  // a network share, say
    std::wstring device = volume;
    device.pop_back();  // \\?\Volume{...} names the volume's device without the final backslash
    const HANDLE disk = CreateFileW(device.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (disk == INVALID_HANDLE_VALUE)
        return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR answer{};
    DWORD got = 0;
    const bool told = DeviceIoControl(disk, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &answer,
                                      sizeof answer, &got, nullptr) &&
                      got >= sizeof answer;
    CloseHandle(disk);
    return told && answer.IncursSeekPenalty;
}

// Asked once for each volume: false where the volume cannot tell, as for a network share.
bool on_seek_penalty_volume(const std::wstring& path, device_facts& devices)
{
    std::wstring mount_point(path.size() + 1, L'\0');
    if (!GetVolumePathNameW(path.c_str(), mount_point.data(), static_cast<DWORD>(mount_point.size())))
        return false;
    mount_point.resize(wcslen(mount_point.c_str()));
    const auto ask = [&mount_point]() -> std::optional<bool> { return ask_seek_penalty(mount_point); };
    return *devices.about(narrow(mount_point), device_facts::fact::rotational, ask);
}

}  // namespace

std::optional<name_facts> regular_file_facts(const char* name, device_facts& devices, int* missing)
{
    if (missing)
        *missing = 0;  // not told here: every name that is no plain file waits for its turn
    // Device names (NUL, CON, \\.\pipe\...) keep their own form: they are no files.
    const std::wstring path = long_path(widen(name));
    if (!path.starts_with(L"\\\\?\\"))
        return std::nullopt;
    // Following a link, or reading a file whose data lives elsewhere (a cloud placeholder,
    // an offline file), would need an open or a fetch: those wait for their turn.
    constexpr DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_OFFLINE;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & not_plain))
        return std::nullopt;
    const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return name_facts{size, on_seek_penalty_volume(path, devices), std::nullopt};
}

}  // namespace platform
