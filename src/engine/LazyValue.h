#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <utility>

namespace Audio
{

// A result computed on demand: the worker marks it dirty when the data behind it changed, and the
// next reader asks the provider. Recomputing and copying happen under a guard lock, the same lock
// that the owner holds while it changes the data the provider reads, so a reader on any thread
// gets a whole value computed from consistent data.
template <typename T> class LazyValue
{
public:
    explicit LazyValue (T fallbackValue, const juce::CriticalSection* guardLock = nullptr)
        : fallback (fallbackValue), cached (fallback), guard (guardLock != nullptr ? guardLock : &ownLock)
    {
        provider = [this] { return fallback; };
    }

    LazyValue (const LazyValue&) = delete;
    LazyValue& operator= (const LazyValue&) = delete;

    // Set up by the owner before any reader exists.
    void setProvider (std::function<T()> newProvider) { provider = std::move (newProvider); }

    T get() const
    {
        const juce::ScopedLock lock (*guard);
        if (dirty.exchange (false))
            cached = provider();
        return cached;
    }

    // As get, into a value the caller keeps, so a list reuses its memory.
    void copyTo (T& destination) const
    {
        const juce::ScopedLock lock (*guard);
        if (dirty.exchange (false))
            cached = provider();
        destination = cached;
    }

    void markDirty() noexcept { dirty.store (true); }
    bool isDirty() const noexcept { return dirty.load(); }

    // Recomputes at once.
    void refresh()
    {
        const juce::ScopedLock lock (*guard);
        dirty.store (false);
        cached = provider();
    }

    void resetToFallback()
    {
        const juce::ScopedLock lock (*guard);
        dirty.store (false);
        cached = fallback;
    }

    const T& getFallback() const noexcept { return fallback; }

private:
    const T fallback;
    mutable T cached;
    mutable std::atomic<bool> dirty{true};
    std::function<T()> provider;
    juce::CriticalSection ownLock;
    const juce::CriticalSection* guard;
};

} // namespace Audio
