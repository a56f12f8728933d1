#pragma once

#include "engine/PublishedValue.h"
#include "engine/RealtimeParameterIdentifier.h"
#include "engine/StateKeys.h"

#include <memory>
#include <vector>

// A value that the worker publishes and the window, the logger and the report read whenever they
// like. Both the value and its default are published whole (see Audio::PublishedValue), so a
// reader on any thread never sees a time or a range half written.
template <typename T> struct RealtimeParameter
{
    RealtimeParameter (RealtimeParameterIdentifier id, const T& initialDefault)
        : identifier (std::move (id)), defaultValue (initialDefault), value (initialDefault)
    {
    }

    RealtimeParameter (const RealtimeParameter& other)
        : identifier (other.identifier), defaultValue (other.defaultValue.get()), value (other.value.get())
    {
    }

    RealtimeParameter& operator= (const RealtimeParameter&) = delete;

    T get() const noexcept { return value.get(); }
    void set (const T& v) noexcept { value.set (v); }
    void reset() noexcept { value.set (defaultValue.get()); }

    // Fixed at construction; readers may use it from any thread.
    const RealtimeParameterIdentifier identifier;
    Audio::PublishedValue<T> defaultValue;
    Audio::PublishedValue<T> value;
};

// A list of realtime values, one per channel, that a re-preparation replaces as a whole. Readers
// take a snapshot: its elements stay alive and valid for as long as the snapshot is held, even if
// the list is rebuilt meanwhile, while the worker keeps writing the values of the current one.
template <typename T> class RealtimeParameterList
{
public:
    using Elements = std::vector<RealtimeParameter<T>>;
    using Snapshot = std::shared_ptr<Elements>;

    RealtimeParameterList (RealtimeParameterIdentifier base, const T& elementDefault)
        : baseIdentifier (std::move (base)), elementDefaultValue (elementDefault),
          elements (std::make_shared<Elements>())
    {
    }

    RealtimeParameterList (const RealtimeParameterList&) = delete;
    RealtimeParameterList& operator= (const RealtimeParameterList&) = delete;

    Snapshot get() const { return std::atomic_load (&elements); }
    std::size_t size() const { return get()->size(); }

    // Replaces the list by one element per channel, named by the base identifier with the channel
    // decoration "@ [i]", each at the default.
    void build (int numChannels)
    {
        auto fresh = std::make_shared<Elements>();
        fresh->reserve (static_cast<std::size_t> (juce::jmax (0, numChannels)));
        for (int i = 0; i < numChannels; ++i)
            fresh->emplace_back (
                baseIdentifier.withDecoration (RealtimeParameterIdentifiers::Decorations::channel (i)),
                elementDefaultValue);
        std::atomic_store (&elements, std::move (fresh));
    }

    void clear() { std::atomic_store (&elements, std::make_shared<Elements>()); }

    void resetAll()
    {
        for (auto& e : *get())
            e.reset();
    }

    const RealtimeParameterIdentifier& getBaseIdentifier() const noexcept { return baseIdentifier; }
    const T& getElementDefault() const noexcept { return elementDefaultValue; }

private:
    const RealtimeParameterIdentifier baseIdentifier;
    const T elementDefaultValue;
    Snapshot elements;
};
