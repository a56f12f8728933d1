/*
 * Watches tree properties through a hidden Impl that is both the tree listener and an async
 * updater. A change of a watched property name is queued, without duplicates, in a list guarded by
 * a spin lock. The next async update then calls every entry whose place equals a queued one, with
 * the value read at that moment. The outer class forwards each call to Impl, and its overloads
 * taking a function without arguments wrap that function so it ignores place and value.
 */
#include "engine/ValueTreePropertyListener.h"

class ValueTreePropertyListener::Impl : public juce::ValueTree::Listener, public juce::AsyncUpdater
{
public:
    // Cancelling first ensures handleAsyncUpdate is not run for an object being destroyed;
    // unregistering then stops new changes from being queued.
    ~Impl() override
    {
        cancelPendingUpdate();
        removeAllProperties();
    }

    void addProperty (const ValueTreeProperty& place, Callback callback, juce::NotificationType notification)
    {
        // Equality compares tree type and name, so a second tree of the same type with the same
        // property is ignored here, even though it is a different tree.
        for (const auto& e : entries)
            if (e->place == place)
                return;

        // Entries live on the heap so that each one's tree copy, which carries our registration,
        // never moves when the list grows.
        entries.push_back (std::make_unique<Entry> (Entry{place, std::move (callback)}));
        entries.back()->place.tree.addListener (this);

        // The current value is not delivered now: it is queued like a change, so it arrives with
        // the next async update. The name check in valueTreePropertyChanged passes because the
        // entry was just added.
        if (notification != juce::dontSendNotification)
        {
            // A copy, because the listener method takes a non-const tree reference and place is
            // const.
            auto tree = place.tree;
            valueTreePropertyChanged (tree, place.property);
        }
    }

    void removeAllProperties()
    {
        for (auto& e : entries)
            e->place.tree.removeListener (this);
        entries.clear();
    }

    // Matches by name only, so when two watched trees share a property name, the one added first
    // answers.
    juce::var getPropertyValue (const juce::Identifier& name, const juce::var& defaultValue) const
    {
        for (const auto& e : entries)
            if (e->place.property == name)
                return e->place.tree.getProperty (name, defaultValue);
        return defaultValue;
    }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // Only changes of watched names are queued: a change made before its place was watched is
        // never delivered later to the new watcher.
        if (!watchesName (property))
            return;

        {
            const juce::SpinLock::ScopedLockType lock (pendingLock);
            // Repeated changes of one place collapse into a single queued entry: setting a
            // property three times before the update runs delivers it once.
            const ValueTreeProperty changed{tree, property};
            if (!pending.contains (changed))
                pending.add (changed);
        }
        triggerAsyncUpdate();
    }

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

    void handleAsyncUpdate() override
    {
        // Changes made by the callbacks go into a fresh list, delivered by the next update.
        juce::Array<ValueTreeProperty> delivering;
        {
            const juce::SpinLock::ScopedLockType lock (pendingLock);
            delivering.swapWith (pending);
        }

        // Impl holds the only shared owner of lifetime; if a callback destroys the listener, the
        // weak copy expires and the loop stops before touching freed members.
        const std::weak_ptr<bool> alive = lifetime;
        for (const auto& changed : delivering)
        {
            // By index: a callback may add places or remove them all.
            for (std::size_t i = 0; i < entries.size(); ++i)
            {
                if (entries[i]->place != changed)
                    continue;
                const auto callback = entries[i]->callback; // survives the callback removing its entry
                // Read at delivery, so several changes in between yield only the latest value.
                const auto value = changed.tree.getProperty (changed.property);
                if (callback)
                    callChecked (callback, changed, value);
                if (alive.expired()) // the callback destroyed the listener
                    return;
            }
        }
    }

private:
    // A failing callback (a profile lookup, a reset) is logged; it neither stops the other
    // callbacks nor reaches the message loop.
    static void callChecked (const Callback& callback, const ValueTreeProperty& changed,
                             const juce::var& value)
    {
        try
        {
            callback (changed, value);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog ("property change of " + changed.property.toString() +
                                      " failed: " + e.what());
        }
        catch (...)
        {
            juce::Logger::writeToLog ("property change of " + changed.property.toString() + " failed");
        }
    }

    struct Entry
    {
        ValueTreeProperty place;
        Callback callback;
    };

    bool watchesName (const juce::Identifier& property) const
    {
        for (const auto& e : entries)
            if (e->place.property == property)
                return true;
        return false;
    }

    std::vector<std::unique_ptr<Entry>> entries;
    juce::Array<ValueTreeProperty> pending;
    juce::SpinLock pendingLock;
    std::shared_ptr<bool> lifetime = std::make_shared<bool> (true);
};

namespace
{
// An empty function gives a callback that does nothing.
ValueTreePropertyListener::Callback ignoringArguments (std::function<void()> f)
{
    return [f = std::move (f)] (const ValueTreeProperty&, const juce::var&)
    {
        if (f)
            f();
    };
}
} // namespace

ValueTreePropertyListener::ValueTreePropertyListener() : impl (std::make_unique<Impl>()) {}

// Watching starts without delivering the current value.
ValueTreePropertyListener::ValueTreePropertyListener (const ValueTreeProperty& place, Callback callback)
    : ValueTreePropertyListener()
{
    addProperty (place, std::move (callback), juce::dontSendNotification);
}

ValueTreePropertyListener::ValueTreePropertyListener (const ValueTreeProperty& place,
                                                      std::function<void()> callback)
    : ValueTreePropertyListener (place, ignoringArguments (std::move (callback)))
{
}

ValueTreePropertyListener::~ValueTreePropertyListener()
{
    removeAllProperties();
    impl.reset();
}

void ValueTreePropertyListener::addProperty (const ValueTreeProperty& place, Callback callback,
                                             juce::NotificationType notification)
{
    impl->addProperty (place, std::move (callback), notification);
}

void ValueTreePropertyListener::addProperty (const ValueTreeProperty& place, std::function<void()> callback,
                                             juce::NotificationType notification)
{
    impl->addProperty (place, ignoringArguments (std::move (callback)), notification);
}

// True asks for one asynchronous delivery of the current value; false for none.
void ValueTreePropertyListener::addProperty (const ValueTreeProperty& place, std::function<void()> callback,
                                             bool deliverCurrentValue)
{
    addProperty (place, std::move (callback),
                 deliverCurrentValue ? juce::sendNotificationAsync : juce::dontSendNotification);
}

void ValueTreePropertyListener::removeAllProperties()
{
    impl->removeAllProperties();
}

juce::var ValueTreePropertyListener::getPropertyValue (const juce::Identifier& name,
                                                       const juce::var& defaultValue) const
{
    return impl->getPropertyValue (name, defaultValue);
}
