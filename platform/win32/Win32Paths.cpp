// Paths between the program and the system: UTF-8 inside the program, the wide calls at the system (the
// ANSI calls turn a name outside the code page, like 日本, into question marks).
#include "platform/win32/Win32Platform.h"

namespace {

// Whether `text` is well-formed UTF-8 (ASCII is).
bool IsUtf8(const std::string& text) {
    return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

} // namespace

std::wstring WidePath(const std::string& path) {
    if (path.empty()) return {};
    // The command line's arguments come in the ANSI code page: a name that is not UTF-8 is read as one of
    // those.
    const UINT codePage = IsUtf8(path) ? CP_UTF8 : CP_ACP;
    const int size = static_cast<int>(path.size());
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(codePage, 0, path.data(), size, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(codePage, 0, path.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string Utf8Path(const std::wstring& path) {
    if (path.empty()) return {};
    const int size = static_cast<int>(path.size());
    std::string text(
        static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), size, text.data(), static_cast<int>(text.size()), nullptr,
                        nullptr);
    return text;
}
