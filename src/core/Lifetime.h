#pragma once

#include <QObject>
#include <QPointer>

#include <type_traits>
#include <utility>

namespace vexlo {

// Ties a callback to the object whose work it does: the wrapper calls it while `context`
// lives, and once `context` is destroyed (or when it is null) does nothing and returns a
// default value (0, nullptr, an empty object). For hooks handed to views, dialogs and
// clients that may call back after the object that set them is gone; deferred work takes
// its context through `Scheduler::after` instead, and Qt connections through `connect`.
// Main thread only, as the objects it guards.
template <typename Callback> auto tiedTo(const QObject *context, Callback callback)
{
    return
        [guard = QPointer<const QObject>(context), callback = std::move(callback)](auto &&...args) {
            using Result = std::invoke_result_t<const Callback &, decltype(args)...>;
            if (!guard) {
                if constexpr (std::is_void_v<Result>)
                    return;
                else
                    return Result{};
            }
            return callback(std::forward<decltype(args)>(args)...);
        };
}

} // namespace vexlo
