#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace vantor
{

class InternalStateModul;

// Told when a module's state changed and when a module is destroyed.
struct InternalStateObserver
{
    virtual ~InternalStateObserver() = default;
    virtual void moduleStateChanged (const juce::String& moduleName) = 0;
    virtual void moduleBeingDestroyed (InternalStateModul& module) = 0;
};

// A module of a tree of state modules: its own state (a tree whose type is the module's name) and
// the child modules it assembles into its state. Modules do not own each other. Message thread only.
class InternalStateModul
{
public:
    // A module with an empty state of the given type.
    explicit InternalStateModul (const juce::Identifier& name);
    virtual ~InternalStateModul();

    // Tells the observer that a state changed: the given module's, or this one's when the name is
    // empty.
    virtual void stateChanged (juce::String moduleName);
    // Registers a child (its observer is cleared) and writes its state below this module's.
    virtual void addChild (InternalStateModul* child);

    // Writes the assembled state into the target: this state's properties and children, then every
    // child module into the child of the target of that module's type.
    void writeStateTo (juce::ValueTree target) const;

    juce::ValueTree state;
    bool hasState = true;
    InternalStateObserver* observer = nullptr;
    juce::Array<InternalStateModul*> children;

    JUCE_DECLARE_NON_COPYABLE (InternalStateModul)
};

// The root module: it stores the assembled state, serialised and base-64 encoded, in the user
// settings under its type, whenever a state changes and on every tick of its timer.
class InternalStateMasterModul : public InternalStateModul, public juce::Timer
{
public:
    InternalStateMasterModul (const juce::Identifier& name, juce::ApplicationProperties& settingsToUse);
    ~InternalStateMasterModul() override;

    void stateChanged (juce::String moduleName) override;
    virtual bool isMaster() const { return true; }
    void timerCallback() override;

    // Stores the assembled state; false when there are no user settings.
    bool save();

private:
    juce::ApplicationProperties& settings;
};

} // namespace vantor
