#include "win32/wide_text.h"

#include <windows.h>

#include <optional>

#include "common/wtf8.h"

namespace speedvane::win32 {

namespace {

constexpr UINT kWesternCodePage = 1252;

std::wstring decoded(std::string_view text, UINT code_page, DWORD flags) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

std::wstring to_wide(std::string_view utf8) {
    std::wstring wide = decoded(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (wide.empty() && !utf8.empty()) {
        if (const std::optional<std::u16string> units = utf16_from_wtf8(utf8)) {
            return std::wstring(units->begin(), units->end());
        }
        return decoded(utf8, kWesternCodePage, 0);
    }
    return wide;
}

std::string to_utf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string name_to_utf8(std::wstring_view name) {
    return wtf8_from_utf16(std::u16string(name.begin(), name.end()));
}

bool is_valid_utf16(std::wstring_view wide) {
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto unit = static_cast<char16_t>(wide[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() &&
            static_cast<char16_t>(wide[i + 1]) >= 0xDC00 &&
            static_cast<char16_t>(wide[i + 1]) <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

std::wstring with_crlf_line_ends(std::wstring_view text) {
    std::wstring converted;
    converted.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r') {
            converted += L"\r\n";
            if (i + 1 < text.size() && text[i + 1] == L'\n') {
                ++i;
            }
        } else if (c == L'\n') {
            converted += L"\r\n";
        } else {
            converted += c;
        }
    }
    return converted;
}

}  // namespace speedvane::win32
