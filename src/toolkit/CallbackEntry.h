#pragma once

#include "toolkit/EventHook.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// One entry of a callback list: a callback and the hooks that guard it. The entry is alive while
// every guard still refers to an existing hook; an entry without guards lives as long as its list.
template <typename Signature = void()>
struct CallbackEntry
{
    using Callback = std::function<Signature>;

    CallbackEntry() = default;
    CallbackEntry (Callback callbackToUse) : callback (std::move (callbackToUse)) {}
    CallbackEntry (Callback callbackToUse, Events::EventHook& hook) : callback (std::move (callbackToUse))
    {
        guards.emplace_back (&hook);
    }

    bool isAlive() const
    {
        for (const auto& guard : guards)
            if (guard.get() == nullptr)
                return false;
        return true;
    }

    // Drops every dead entry (the others keep their order), then calls the rest in registration
    // order. The entries are called from a copy, so a callback may add to or notify the list, and
    // an entry whose hook dies during the notification is not called any more.
    template <typename... Args>
    static void notifyAll (std::vector<CallbackEntry>& list, Args&&... args)
    {
        list.erase (std::remove_if (list.begin(), list.end(), [] (const CallbackEntry& e) { return !e.isAlive(); }),
                    list.end());

        const auto entries = list;
        for (const auto& entry : entries)
            if (entry.isAlive() && entry.callback)
                entry.callback (args...);
    }

    std::vector<juce::WeakReference<Events::EventHook>> guards;
    Callback callback;
};
