#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace Audio
{

// Holds the read lock of a unit's history until it is destroyed or released; the entries a query
// returned stay valid exactly as long.
class HistoryReadAccess
{
public:
    HistoryReadAccess() noexcept = default;

    // Takes over a read lock the caller has already entered.
    static HistoryReadAccess adopt (const juce::ReadWriteLock& lock) noexcept
    {
        HistoryReadAccess access;
        access.heldLock = &lock;
        return access;
    }

    HistoryReadAccess (HistoryReadAccess&& other) noexcept
        : heldLock (std::exchange (other.heldLock, nullptr))
    {
    }
    HistoryReadAccess& operator= (HistoryReadAccess&& other) noexcept
    {
        if (this != &other)
        {
            release();
            heldLock = std::exchange (other.heldLock, nullptr);
        }
        return *this;
    }
    HistoryReadAccess (const HistoryReadAccess&) = delete;
    HistoryReadAccess& operator= (const HistoryReadAccess&) = delete;

    ~HistoryReadAccess() { release(); }

    void release() noexcept
    {
        if (heldLock != nullptr)
            std::exchange (heldLock, nullptr)->exitRead();
    }

    bool holdsLock() const noexcept { return heldLock != nullptr; }

private:
    const juce::ReadWriteLock* heldLock = nullptr;
};

// The answer of a history query: the entries from first to end (when any entry lies at or after
// the range's start) and the read lock that keeps them valid.
template <typename Entry> struct HistoryItems
{
    using const_iterator = typename std::vector<Entry>::const_iterator;

    std::optional<std::pair<const_iterator, const_iterator>> items;
    HistoryReadAccess access;

    bool isValid() const noexcept { return items.has_value(); }
    const_iterator begin() const { return items->first; }
    const_iterator end() const { return items->second; }
    std::size_t size() const { return items ? static_cast<std::size_t> (items->second - items->first) : 0; }
};

} // namespace Audio
