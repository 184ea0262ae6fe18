// platform/tests/x11_test.cpp: the frame hints the completion dialog gives an X11 window manager.
#include <gtest/gtest.h>

#include "platform/x11.h"

namespace {

// The bits as the Motif window manager's own header (MwmUtil.h) defines them, which every
// window manager that reads _MOTIF_WM_HINTS follows.
enum : std::uint32_t {
    MWM_HINTS_FUNCTIONS = 1u << 0,
    MWM_HINTS_DECORATIONS = 1u << 1,
    MWM_HINTS_INPUT_MODE = 1u << 2,
    MWM_FUNC_ALL = 1u << 0,
    MWM_FUNC_RESIZE = 1u << 1,
    MWM_FUNC_MOVE = 1u << 2,
    MWM_FUNC_MINIMIZE = 1u << 3,
    MWM_FUNC_MAXIMIZE = 1u << 4,
    MWM_FUNC_CLOSE = 1u << 5,
    MWM_DECOR_ALL = 1u << 0,
    MWM_DECOR_BORDER = 1u << 1,
    MWM_DECOR_RESIZEH = 1u << 2,
    MWM_DECOR_TITLE = 1u << 3,
    MWM_DECOR_MENU = 1u << 4,
    MWM_DECOR_MINIMIZE = 1u << 5,
    MWM_DECOR_MAXIMIZE = 1u << 6,
};

TEST(X11, CaptionOnlyHintsAskForACaptionAndABorderThatCanOnlyBeMoved)
{
    const auto hints = platform::x11::captionOnlyHints();
    struct Case {
        std::size_t word;
        std::uint32_t expected;
        const char* why;
    };
    const Case cases[] = {
        {0, MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS, "the functions and decorations count, the input mode not"},
        {1, MWM_FUNC_MOVE, "moved, never resized, minimised, maximised or closed by the frame"},
        {2, MWM_DECOR_BORDER | MWM_DECOR_TITLE, "a caption and a border: no menu, buttons or resize handles"},
        {3, 0, "no input mode of its own"},
        {4, 0, "the status word is unused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(hints[c.word], c.expected) << "word " << c.word;
    }
    // The other bits must stay clear: a window manager reads "all" as everything but the
    // bits that follow it.
    EXPECT_FALSE(hints[1] & (MWM_FUNC_ALL | MWM_FUNC_RESIZE | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE | MWM_FUNC_CLOSE));
    EXPECT_FALSE(hints[2]
                 & (MWM_DECOR_ALL | MWM_DECOR_RESIZEH | MWM_DECOR_MENU | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE));
    EXPECT_FALSE(hints[0] & MWM_HINTS_INPUT_MODE);
}

}  // namespace
