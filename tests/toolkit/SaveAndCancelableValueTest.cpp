/*
 * Tests SaveAndCancelableValue over juce::File: set changes the current value while the source
 * stays, cancel goes back to the source, and save makes the current value the source. Recorder
 * logs each listener call by file name, including the call made while the value is destroyed. Each
 * table step checks the current value, the source and the single event expected, if any.
 */
#include "toolkit/SaveAndCancelableValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Value = vantor::SaveAndCancelableValue<juce::File>;

struct Recorder : Value::Listener
{
    void valueChanged (Value& v) override { events.push_back ("changed " + v.get().getFileName()); }
    void valueBeingDeleted (Value& v) override { events.push_back ("deleted " + v.get().getFileName()); }
    std::vector<juce::String> events;
};

const juce::File base = juce::File::getSpecialLocation (juce::File::tempDirectory);
} // namespace

TEST (SaveAndCancelableValue, SetCancelSaveAndListeners)
{
    Recorder recorder;
    auto value = std::make_unique<Value> (base.getChildFile ("a"));
    value->addListener (&recorder);

    struct Step
    {
        const char* action;
        const char* file;
        const char* current;
        const char* source;
        const char* event;
    };
    // A cancel with nothing pending, and a cancel after save, change nothing and send no event.
    const Step steps[] = {
        {"set", "b", "b", "a", "changed b"},
        {"set", "b", "b", "a", nullptr}, // the same file again: no news
        {"cancel", nullptr, "a", "a", "changed a"},
        {"cancel", nullptr, "a", "a", nullptr},
        {"set", "c", "c", "a", "changed c"},
        {"save", nullptr, "c", "c", nullptr},
        {"cancel", nullptr, "c", "c", nullptr},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.action);
        recorder.events.clear();
        const juce::String action (s.action);
        if (action == "set")
            value->set (base.getChildFile (s.file));
        else if (action == "cancel")
            value->cancel();
        else
            value->save();
        EXPECT_EQ (value->get(), base.getChildFile (s.current));
        EXPECT_EQ (value->getSource(), base.getChildFile (s.source));
        EXPECT_EQ (recorder.events,
                   s.event != nullptr ? std::vector<juce::String>{s.event} : std::vector<juce::String>{});
    }

    recorder.events.clear();
    // Destroying the value tells the listener once, with the current file c; recorder is declared
    // first and outlives it.
    value.reset();
    EXPECT_EQ (recorder.events, std::vector<juce::String>{"deleted c"});
}

TEST (SaveAndCancelableValue, ARemovedListenerHearsNothing)
{
    Recorder recorder;
    {
        Value value (base.getChildFile ("a"));
        value.addListener (&recorder);
        // The listener is removed before the change, so set reaches no one.
        value.removeListener (&recorder);
        value.set (base.getChildFile ("b"));
    }
    EXPECT_TRUE (recorder.events.empty());
}
