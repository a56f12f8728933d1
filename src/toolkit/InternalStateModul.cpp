/*
 * State modules form a tree in which each module owns a ValueTree named after it. addChild
 * registers a child and writes its state below this module's state. writeStateTo assembles the
 * module's properties and plain child trees into a target, then recurses so each child module
 * fills the target child of its type. The master module serialises that assembled tree into the
 * user settings whenever stateChanged is called on it and on every timer tick.
 */
#include "toolkit/InternalStateModul.h"

namespace vantor
{

InternalStateModul::InternalStateModul (const juce::Identifier& name) : state (name) {}

InternalStateModul::~InternalStateModul()
{
    // The observer hears of the destruction while the module's members still exist.
    if (observer != nullptr)
        observer->moduleBeingDestroyed (*this);
}

void InternalStateModul::stateChanged (juce::String moduleName)
{
    if (observer != nullptr)
        observer->moduleStateChanged (moduleName.isEmpty() ? state.getType().toString() : moduleName);
}

void InternalStateModul::addChild (InternalStateModul* child)
{
    if (child == nullptr)
        return;
    // The child's observer is cleared, so the child reports nothing until an observer is set on it
    // again.
    child->observer = nullptr;
    children.add (child);
    // A child with hasState false is registered, but nothing is written for it now.
    if (child->hasState)
        child->writeStateTo (state.getOrCreateChildWithName (child->state.getType(), nullptr));
}

void InternalStateModul::writeStateTo (juce::ValueTree target) const
{
    // ValueTree equality means the same shared tree, so writing into the module's own state is
    // skipped rather than copied onto itself.
    if (hasState && target.isValid() && target != state)
        target.copyPropertiesFrom (state, nullptr);

    // Trees of the child modules' types are skipped here: the modules themselves write them below,
    // so a copy taken at registration neither doubles their children nor outlives their changes.
    const auto writtenByModule = [this] (const juce::Identifier& type)
    {
        for (auto* child : children)
            if (child->state.getType() == type)
                return true;
        return false;
    };
    // When the target is the state itself, its children are already there, and appending copies
    // would duplicate them.
    if (target != state)
        for (const auto& child : state)
            if (!writtenByModule (child.getType()))
                target.appendChild (child.createCopy(), nullptr);

    // Each child module writes into the target child of its type, created if missing, so two
    // modules of one type share the same target child.
    for (auto* child : children)
        child->writeStateTo (target.getOrCreateChildWithName (child->state.getType(), nullptr));
}

InternalStateMasterModul::InternalStateMasterModul (const juce::Identifier& name,
                                                    juce::ApplicationProperties& settingsToUse)
    : InternalStateModul (name), settings (settingsToUse)
{
}

InternalStateMasterModul::~InternalStateMasterModul()
{
    stopTimer();
}

void InternalStateMasterModul::stateChanged (juce::String)
{
    save();
}

void InternalStateMasterModul::timerCallback()
{
    // No saving happens while the application is still initialising; with no application instance
    // at all, saving goes ahead.
    if (auto* app = juce::JUCEApplicationBase::getInstance(); app != nullptr && app->isInitialising())
        return;
    save();
}

bool InternalStateMasterModul::save()
{
    // A fresh tree on every save means properties removed from the modules do not linger in what
    // is stored.
    juce::ValueTree tree (state.getType());
    writeStateTo (tree);

    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);

    auto* userSettings = settings.getUserSettings();
    if (userSettings == nullptr)
        return false;
    // Stored under the module's name as base-64 text of the binary stream.
    userSettings->setValue (state.getType().toString(), stream.getMemoryBlock().toBase64Encoding());
    return true;
}

} // namespace vantor
