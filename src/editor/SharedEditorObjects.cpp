/*
 * Keeps one tooltip window and one look-and-feel for the whole process. Each is held only through
 * a weak_ptr in a function-local static, so a getter returns the live object while any shared_ptr
 * holds it, and builds a new one after the last holder lets go. A spin lock makes the
 * check-then-create step atomic. The look-and-feel's deleter removes it as the desktop default,
 * but only while it still is the default, and then notifies the top-level components.
 */
#include "editor/SharedEditorObjects.h"

#include "editor/PluginLookAndFeel.h"

namespace
{
constexpr int tooltipDelayMs = 700;

template <typename T> struct WeakHolder
{
    juce::SpinLock lock;
    std::weak_ptr<T> object;
};

void tellTopLevelComponents()
{
    auto& desktop = juce::Desktop::getInstance();
    // Counts down from the last desktop component; null entries are skipped.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i))
            c->sendLookAndFeelChange();
}
} // namespace

std::shared_ptr<juce::TooltipWindow> getSharedTooltipWindow()
{
    // The static holder lasts for the process, but its weak pointer does not keep the window
    // alive.
    static WeakHolder<juce::TooltipWindow> holder;
    const juce::SpinLock::ScopedLockType l (holder.lock);
    // lock() yields null both before the first call and after the last holder released the object.
    auto window = holder.object.lock();
    if (window == nullptr)
    {
        // The window has no parent component, so it sits on the desktop and serves tooltips for
        // any window.
        window = std::make_shared<juce::TooltipWindow> (nullptr, tooltipDelayMs);
        holder.object = window;
    }
    return window;
}

std::shared_ptr<PluginLookAndFeel> getSharedPluginLookAndFeel()
{
    static WeakHolder<PluginLookAndFeel> holder;
    const juce::SpinLock::ScopedLockType l (holder.lock);
    auto look = holder.object.lock();
    if (look == nullptr)
    {
        look = std::shared_ptr<PluginLookAndFeel> (new PluginLookAndFeel(),
                                                   [] (PluginLookAndFeel* p)
                                                   {
                                                       // The default is reset only if it is still this
                                                       // object, so a default installed later by other code
                                                       // survives.
                                                       if (&juce::LookAndFeel::getDefaultLookAndFeel() == p)
                                                       {
                                                           juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
                                                           tellTopLevelComponents();
                                                       }
                                                       delete p;
                                                   });
        holder.object = look;
        // Installed only on creation, so later callers share the default already in place.
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
        tellTopLevelComponents();
    }
    return look;
}
