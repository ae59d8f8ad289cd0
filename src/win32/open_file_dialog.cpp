#include "win32/open_file_dialog.h"

#include <commdlg.h>

#include <array>

#include "win32/wide_text.h"

namespace speedvane::win32 {

namespace {

constexpr DWORD kAnswerCharacters = 4096;

}  // namespace

std::vector<ChosenFile> files_from_dialog_answer(std::wstring_view answer) {
    std::vector<std::wstring_view> items;
    std::size_t from = 0;
    while (from < answer.size()) {
        const std::size_t nul = answer.find(L'\0', from);
        const std::size_t end = nul == std::wstring_view::npos ? answer.size() : nul;
        if (end == from) {
            break;
        }
        items.push_back(answer.substr(from, end - from));
        from = end + 1;
    }
    std::vector<ChosenFile> files;
    if (items.size() == 1) {
        const std::wstring_view path = items.front();
        const std::size_t slash = path.find_last_of(L"\\/");
        const std::wstring_view title =
            slash == std::wstring_view::npos ? path : path.substr(slash + 1);
        files.push_back({to_utf8(path), to_utf8(title)});
    } else if (items.size() > 1) {
        const std::wstring folder(items.front());
        for (std::size_t i = 1; i < items.size(); ++i) {
            files.push_back({to_utf8(folder + L"\\" + std::wstring(items[i])), to_utf8(items[i])});
        }
    }
    return files;
}

std::vector<ChosenFile> choose_point_lists(HWND owner, UserDialogs& dialogs) {
    std::array<wchar_t, kAnswerCharacters> answer{};
    // One file type, listed as "*.csv", showing the files whose names match "*.csv".
    static constexpr wchar_t kFilter[] = L"*.csv\0*.csv\0";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = answer.data();
    dialog.nMaxFile = kAnswerCharacters;
    dialog.lpstrInitialDir = L"\\";
    dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&dialog) == FALSE) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
            dialogs.show_message(
                "The chosen files do not fit into the file dialog's answer of 4096 characters. "
                "Please choose fewer files at a time.",
                "", MessageIcon::Critical);
        }
        return {};
    }
    // The answer ends at the first empty item: two NULs in a row.
    std::wstring_view text(answer.data(), answer.size());
    const std::size_t end = text.find(std::wstring_view(L"\0\0", 2));
    text = text.substr(0, end == std::wstring_view::npos ? text.size() : end);
    if (!is_valid_utf16(text)) {
        // A name with a lone surrogate has no UTF-8 form: read with U+FFFD in its place, it
        // could be another file's name.
        dialogs.show_message(
            "A chosen file has a name that Windows allows but Unicode does not (a lone "
            "surrogate), so it cannot be converted. Please rename it and choose it again.",
            "", MessageIcon::Critical);
        return {};
    }
    return files_from_dialog_answer(text);
}

}  // namespace speedvane::win32
