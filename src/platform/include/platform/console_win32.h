// The console half of the Windows write, apart so that its failures can be tested.
#pragma once

#include <string_view>

#include <windows.h>

namespace platform {

// Shows one piece of UTF-8 text, at most 1024 bytes, on a console as UTF-16;
// returns 0 or the Win32 error number.
int send_to_console(HANDLE console, std::string_view bytes);

}  // namespace platform
