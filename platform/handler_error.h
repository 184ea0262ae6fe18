// platform/handler_error.h: an error thrown inside an event handler is shown in a box, and the program goes on.
#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace platform {

// Shows an error box with the platform's error icon and returns once the player
// has closed it. It is titled as set below, or by the application's name until then.
void showErrorBox(const QString& message);

// The title of every later error box: the main window's, so that a box says
// "Tesselka" rather than the executable's name.
void setErrorBoxTitle(const QString& title);

// Shows the error in a box with the platform's error icon and returns once the
// player has closed it: a std::exception with its own text, anything else with
// a general one.
void reportHandlerError(std::exception_ptr error);

// Runs a handler; an error inside it is reported, and the caller goes on as if
// the handler had returned. The error is caught here, at the handler's edge,
// because the toolkit's own code that called in is not built to let an
// exception pass through it: unwound through there it would leave the event
// being delivered half undone.
template <typename Handler>
void runHandler(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportHandlerError(std::current_exception());
    }
}

// A handler to bind to a signal, run as runHandler runs it. Whatever the
// signal carries is left out: handlers take no arguments.
template <typename Handler>
auto guarded(Handler handler)
{
    return [handler = std::move(handler)] { runHandler(handler); };
}

}  // namespace platform
