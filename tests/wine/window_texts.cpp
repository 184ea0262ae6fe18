// tests/wine/window_texts.cpp: prints what a Windows program's visible top-level windows show,
// as Windows itself holds it: each window's title and, for every visible control inside it, its
// class, text, place on the screen and, for check boxes, whether it is checked. The installer's
// tests read the words of its pages from here and click its buttons where Windows puts them.
//
// One line per window or control, fields separated by tabs, the text last; a tab, a line break
// or a backslash in a text is written as \t, \n, \r or \\.
//   window  <handle> <class> <left> <top> <right> <bottom> <title>
//   control <handle> <class> <left> <top> <right> <bottom> <checked> <text>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\t') {
            out += "\\t";
        } else if (c == L'\n') {
            out += "\\n";
        } else if (c == L'\r') {
            out += "\\r";
        } else if (c == L'\\') {
            out += "\\\\";
        } else {
            char bytes[8];
            const int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
            out.append(bytes, n > 0 ? n : 0);
        }
    }
    return out;
}

std::wstring text_of(HWND window)
{
    wchar_t buffer[4096];
    // WM_GETTEXT reaches into another process's controls, which GetWindowText does not; a
    // program busy with other things (an installer unpacking) answers later, or gives no text.
    DWORD_PTR n = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof buffer / sizeof buffer[0], reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, 2000, &n)) {
        n = 0;
    }
    return std::wstring(buffer, n);
}

std::string class_of(HWND window)
{
    wchar_t name[256];
    const int n = GetClassNameW(window, name, 256);
    return utf8(std::wstring(name, n > 0 ? n : 0));
}

void print(const char* kind, HWND window, bool control)
{
    RECT r;
    GetWindowRect(window, &r);
    std::printf("%s\t%p\t%s\t%ld\t%ld\t%ld\t%ld", kind, static_cast<void*>(window), class_of(window).c_str(), r.left,
                r.top, r.right, r.bottom);
    if (control) {
        const LRESULT style = GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
        const bool box = class_of(window) == "Button" && (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX);
        DWORD_PTR state = 0;
        if (box) {
            SendMessageTimeoutW(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
        }
        std::printf("\t%d", state == BST_CHECKED ? 1 : 0);
    }
    std::printf("\t%s\n", utf8(text_of(window)).c_str());
}

BOOL CALLBACK on_control(HWND control, LPARAM)
{
    if (IsWindowVisible(control)) {
        print("control", control, true);
    }
    return TRUE;
}

BOOL CALLBACK on_window(HWND window, LPARAM)
{
    if (IsWindowVisible(window)) {
        print("window", window, false);
        EnumChildWindows(window, on_control, 0);
    }
    return TRUE;
}

}  // namespace

int main()
{
    EnumWindows(on_window, 0);
    return 0;
}
