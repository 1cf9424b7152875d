#pragma once
#include "ui/Prompt.h"

#include <exception>
#include <utility>

namespace ui {

// Runs a window's action and shows its failure as an error message instead of letting the
// exception escape into the event loop: true when the action ran through. What is not a
// std::exception (an abort a window raises for its caller, say) goes on to the caller.
template <class F>
bool guarded(F&& action)
{
    try {
        std::forward<F>(action)();
        return true;
    } catch (const std::exception& e) {
        prompt().error(e.what());
        return false;
    }
}

} // namespace ui
