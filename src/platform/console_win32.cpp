// Standard output, standard error and interrupts, on Windows.
#include "platform/console.h"

#include <algorithm>
#include <windows.h>

#include "platform/console_win32.h"
#include "platform/send_all.h"

namespace platform {

namespace {

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Text mode, every LF sent as CR LF and no other byte changed, through a buffer of
// its own, so that even the out-of-memory line needs no memory. Each piece ends on
// a whole UTF-8 character.
template <typename Send>
int write_text(std::string_view text, Send send)
{
    constexpr std::size_t piece_size = 512;
    char piece[2 * piece_size];
    while (!text.empty()) {
        std::size_t cut = std::min(text.size(), piece_size);
        while (cut > 0 && cut < text.size() && is_continuation_byte(text[cut]))
            --cut;
        if (cut == 0)  // no character boundary: not UTF-8 anyway
            cut = std::min(text.size(), piece_size);
        std::size_t used = 0;
        for (char c : text.substr(0, cut)) {
            if (c == '\n')
                piece[used++] = '\r';
            piece[used++] = c;
        }
        if (const int error = send(std::string_view(piece, used)))
            return error;
        text.remove_prefix(cut);
    }
    return 0;
}

int send_bytes(HANDLE file, std::string_view bytes)
{
    const auto write_file = [file](std::string_view rest) {
        DWORD put = 0;
        if (!WriteFile(file, rest.data(), static_cast<DWORD>(rest.size()), &put, nullptr))
            return sent{0, static_cast<int>(GetLastError())};
        return sent{put, 0};
    };
    return send_all(bytes, write_file, ERROR_WRITE_FAULT);
}

}  // namespace

// A console shows UTF-16, so non-ASCII names appear as they are.
int send_to_console(HANDLE console, std::string_view bytes)
{
    wchar_t wide[1024];  // a UTF-8 byte never gives more than one UTF-16 unit
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide,
                                           static_cast<int>(std::size(wide)));
    if (length == 0)
        return static_cast<int>(GetLastError());
    const auto write_console = [console](std::wstring_view rest) {
        DWORD put = 0;
        if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &put, nullptr))
            return sent{0, static_cast<int>(GetLastError())};
        return sent{put, 0};
    };
    return send_all(std::wstring_view(wide, static_cast<std::size_t>(length)), write_console,
                    ERROR_WRITE_FAULT);
}

int write(console stream, std::string_view text)
{
    const HANDLE target = GetStdHandle(stream == console::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (target == nullptr || target == INVALID_HANDLE_VALUE)
        return ERROR_INVALID_HANDLE;
    DWORD mode;
    if (GetConsoleMode(target, &mode))
        return write_text(text, [target](std::string_view piece) { return send_to_console(target, piece); });
    return write_text(text, [target](std::string_view piece) { return send_bytes(target, piece); });
}

bool error_terminal_in_use()
{
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::size_t error_terminal_width()
{
    // Lines wrap at the width of the screen buffer, not of the window.
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) || info.dwSize.X <= 0)
        return 0;
    return static_cast<std::size_t>(info.dwSize.X);
}

namespace {

// All that the control handler needs. It runs on a thread of its own, so the lock
// keeps it from coming between a write and its eraser.
struct {
    SRWLOCK lock = SRWLOCK_INIT;
    const std::string* eraser = nullptr;  // the live object's own
} interrupt;

BOOL WINAPI erase_and_end(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;  // the console is closing: nothing is left to show the text
    // Kept locked: nothing more is drawn before the process ends.
    AcquireSRWLockExclusive(&interrupt.lock);
    if (interrupt.eraser)
        write(console::err, *interrupt.eraser);
    ExitProcess(STATUS_CONTROL_C_EXIT);  // as the default handler ends it, also under wine
}

}  // namespace

erase_on_interrupt::erase_on_interrupt()
{
    interrupt.eraser = &standing_eraser;
    SetConsoleCtrlHandler(erase_and_end, TRUE);
}

erase_on_interrupt::~erase_on_interrupt()
{
    SetConsoleCtrlHandler(erase_and_end, FALSE);
    AcquireSRWLockExclusive(&interrupt.lock);
    interrupt.eraser = nullptr;
    ReleaseSRWLockExclusive(&interrupt.lock);
}

int erase_on_interrupt::write(std::string_view text, std::string_view eraser)
{
    AcquireSRWLockExclusive(&interrupt.lock);
    const int error = platform::write(console::err, text);
    standing_eraser.assign(error == 0 ? eraser : std::string_view());
    ReleaseSRWLockExclusive(&interrupt.lock);
    return error;
}

void with_interrupts_held_off(const std::function<void()>& start_threads)
{
    start_threads();  // a console control handler runs on a thread of its own anyway
}

}  // namespace platform
