// tests/wine/window_rect.cpp: prints where Windows keeps the top-level window of a given title,
// with its frame, and the size of the screen, for the tests that play the Windows build under Wine.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_rect TITLE\n");
        return 2;
    }
    const HWND window = FindWindowA(nullptr, argv[1]);
    RECT outer;
    if (!window || !GetWindowRect(window, &outer)) {
        std::fprintf(stderr, "no window titled %s\n", argv[1]);
        return 1;
    }
    std::printf("screen %d %d window %ld %ld %ld %ld\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top);
    return 0;
}
