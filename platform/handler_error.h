// platform/handler_error.h: an error thrown inside an event handler is shown, and the program goes on.
#pragma once

#include <exception>
#include <utility>

namespace platform {

// Shows the error in a box with the platform's error icon and returns once the
// player has closed it: a std::exception with its own text, anything else with
// a general one.
void reportHandlerError(std::exception_ptr error);

// Runs a handler that the event loop does not dispatch (a window's creation
// handler runs while the window is built, before the loop starts). An error
// inside it is reported as one inside any other handler is, and the caller
// goes on as if the handler had returned.
template <typename Handler>
void runHandler(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportHandlerError(std::current_exception());
    }
}

}  // namespace platform
