#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

namespace Audio
{

namespace detail
{

// A value of any trivially copyable type behind a sequence lock. Readers never block the writer and
// never see a half-written value: they retry when a write overlapped their copy. Writers exclude
// one another through the sequence itself, so more than one thread may write (the worker, and a
// reset or a re-preparation on another thread).
// The words are stored with release and loaded with acquire (free on x86), so a reader that sees
// any word of a newer write also sees that write's odd sequence and retries; no standalone fences.
template <typename T> class SequenceLocked
{
public:
    explicit SequenceLocked (const T& initial) noexcept { writeWords (initial); }

    void store (const T& v) noexcept
    {
        auto s = sequence.load (std::memory_order_relaxed);
        for (int spins = 0;; ++spins)
        {
            if ((s & 1u) == 0 && sequence.compare_exchange_weak (s, s + 1, std::memory_order_acquire,
                                                                 std::memory_order_relaxed))
                break;
            if (spins > 64)
                std::this_thread::yield();
            s = sequence.load (std::memory_order_relaxed);
        }
        writeWords (v);
        sequence.store (s + 2, std::memory_order_release);
    }

    T load() const noexcept
    {
        std::uint64_t buffer[numWords];
        for (int spins = 0;; ++spins)
        {
            const auto s1 = sequence.load (std::memory_order_acquire);
            if ((s1 & 1u) == 0)
            {
                for (std::size_t i = 0; i < numWords; ++i)
                    buffer[i] = words[i].load (std::memory_order_acquire);
                if (sequence.load (std::memory_order_relaxed) == s1)
                    break;
            }
            if (spins > 64)
                std::this_thread::yield();
        }
        T v;
        std::memcpy (&v, buffer, sizeof (T));
        return v;
    }

private:
    static constexpr std::size_t numWords =
        (sizeof (T) + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t);

    void writeWords (const T& v) noexcept
    {
        std::uint64_t buffer[numWords] = {};
        std::memcpy (buffer, &v, sizeof (T));
        for (std::size_t i = 0; i < numWords; ++i)
            words[i].store (buffer[i], std::memory_order_release);
    }

    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::uint64_t> words[numWords];
};

template <typename T> class AtomicallyStored
{
public:
    explicit AtomicallyStored (const T& initial) noexcept : value (initial) {}
    void store (const T& v) noexcept { value.store (v, std::memory_order_release); }
    T load() const noexcept { return value.load (std::memory_order_acquire); }

private:
    std::atomic<T> value;
};

} // namespace detail

// A value that one thread writes and others read at any time, always whole: a single atomic when
// the type fits one, else a sequence lock. Reading and writing never allocate and never wait on a
// reader, so the worker can publish from its per-block path.
template <typename T> class PublishedValue
{
    static_assert (std::is_trivially_copyable<T>::value, "published values are copied bytewise");
    static_assert (std::is_default_constructible<T>::value, "published values are rebuilt from bytes");

public:
    static constexpr bool isSingleAtomic = std::atomic<T>::is_always_lock_free;

    PublishedValue() noexcept : storage (T{}) {}
    PublishedValue (const T& initial) noexcept : storage (initial) {}
    PublishedValue (const PublishedValue& other) noexcept : storage (other.get()) {}

    PublishedValue& operator= (const PublishedValue& other) noexcept
    {
        set (other.get());
        return *this;
    }

    PublishedValue& operator= (const T& v) noexcept
    {
        set (v);
        return *this;
    }

    T get() const noexcept { return storage.load(); }
    void set (const T& v) noexcept { storage.store (v); }
    operator T() const noexcept { return get(); }

private:
    std::conditional_t<isSingleAtomic, detail::AtomicallyStored<T>, detail::SequenceLocked<T>> storage;
};

} // namespace Audio
