/*
 * Buffers repaint requests per action id and turns them into one repaint of their union.
 * beginUpdate chooses the id, addArea grows that id's pending area, and endUpdate returns to the
 * common id, flushing at once only when no timer runs; otherwise the timer flushes. The target's
 * paint calls collectPaintedAreas, which records fully covered pending areas as painted and drops
 * the pending ones, so a pending area is repainted on every flush until a paint takes it.
 */
#include "toolkit/RepaintAreaOptimizer.h"

#include <cmath>
#include <map>

namespace vantor
{

bool ComponentTarget::isVisibleAtACorner() const
{
    if (!component->isShowing())
        return false;

    auto* top = component->getTopLevelComponent();
    // Corners are tested in top-level coordinates, where getComponentAt finds the component lying
    // at each point.
    const auto area = top->getLocalArea (component, component->getLocalBounds());
    const juce::Point<int> corners[] = {area.getTopLeft(), area.getTopRight(), area.getBottomLeft(),
                                        area.getBottomRight()};
    for (auto corner : corners)
        if (top->getComponentAt (corner) == component)
            return true;
    return false;
}

juce::Rectangle<int> ComponentTarget::localAreaToGlobal (juce::Rectangle<int> area) const
{
    return component->localAreaToGlobal (area);
}

juce::Rectangle<int> ComponentTarget::globalAreaToLocal (juce::Rectangle<int> area) const
{
    return component->getLocalArea (nullptr, area);
}

class RepaintAreaOptimizer::Impl : public juce::Timer
{
public:
    Impl (std::unique_ptr<RepaintTarget> targetToUse, float frequency) : target (std::move (targetToUse))
    {
        startAtFrequency (frequency);
    }

    ~Impl() override { stopTimer(); }

    void startAtFrequency (float frequency)
    {
        // Ties go to the even integer, as the default rounding mode does.
        const auto n = (int)std::nearbyint (frequency);
        // Example: 30 Hz gives a 33 ms interval; 2.5 rounds to 2 and gives 500 ms; 0.4 or a
        // negative frequency rounds to at most 0 and stops the timer.
        if (n > 0)
            startTimer (1000 / n);
        else
            stopTimer();
    }

    void setFrequency (float frequency)
    {
        // The running frequency is read back from the interval: 33 ms gives 30, so asking for 30
        // again changes nothing; a stopped timer counts as 0.
        const auto current = isTimerRunning() ? 1000 / getTimerInterval() : 0;
        if (frequency == (float)current)
            return;
        startAtFrequency (frequency);
    }

    void addArea (juce::Rectangle<int> area)
    {
        // The entry is made before the clip test, so an id whose area falls outside still gets an
        // empty pending area, and the next flush then repaints that id's last painted area.
        auto& pending = pendingAreas[currentId];
        // Example: with bounds 0,0,100,100 the area 90,90,20,20 becomes 90,90,10,10.
        const auto clipped = area.getIntersection (target->getLocalBounds());
        if (clipped.getWidth() < 1 || clipped.getHeight() < 1)
            return;
        pending = pending.isEmpty() ? clipped : pending.getUnion (clipped);
    }

    juce::Rectangle<int> combinedArea() const
    {
        juce::Rectangle<int> result;
        for (const auto& [id, pending] : pendingAreas)
        {
            // An id's painted area counts only while that id has a pending entry, so content that
            // moved repaints its old place as well as its new one.
            if (auto painted = paintedAreas.find (id); painted != paintedAreas.end())
                result = result.getUnion (painted->second);
            result = result.getUnion (pending);
        }
        return result;
    }

    void flush()
    {
        const auto area = combinedArea();
        if (area.getWidth() > 0 && area.getHeight() > 0)
            target->repaint (area);
    }

    void endUpdate()
    {
        // Areas added outside a begin/end pair fall under the common id.
        currentId = commonId;
        if (!isTimerRunning())
            flush();
    }

    void collectPaintedAreas (juce::Rectangle<int> clip)
    {
        for (const auto& [id, pending] : pendingAreas)
            if (clip.contains (pending))
                paintedAreas[id] = pending;

        // Every id painted at some time goes, even when its newest area lay outside this paint.
        for (auto it = pendingAreas.begin(); it != pendingAreas.end();)
            it = paintedAreas.count (it->first) != 0 ? pendingAreas.erase (it) : std::next (it);
    }

    void timerCallback() override { flush(); }

    std::unique_ptr<RepaintTarget> target;
    std::map<juce::Identifier, juce::Rectangle<int>> pendingAreas;
    std::map<juce::Identifier, juce::Rectangle<int>> paintedAreas;
    const juce::Identifier commonId{"commonRepaintActionId"};
    juce::Identifier currentId{commonId};
};

RepaintAreaOptimizer::RepaintAreaOptimizer (juce::Component& component, float frequency)
    : RepaintAreaOptimizer (std::make_unique<ComponentTarget> (component), frequency)
{
}

RepaintAreaOptimizer::RepaintAreaOptimizer (std::unique_ptr<RepaintTarget> target, float frequency)
    : impl (std::make_unique<Impl> (std::move (target), frequency))
{
}

RepaintAreaOptimizer::~RepaintAreaOptimizer() = default;

void RepaintAreaOptimizer::beginUpdate (const juce::Identifier& actionId)
{
    if (impl)
        impl->currentId = actionId;
}

void RepaintAreaOptimizer::addArea (juce::Rectangle<int> area)
{
    if (impl)
        impl->addArea (area);
}

void RepaintAreaOptimizer::endUpdate()
{
    if (impl)
        impl->endUpdate();
}

void RepaintAreaOptimizer::collectPaintedAreas (const juce::Graphics& g)
{
    if (impl)
        impl->collectPaintedAreas (g.getClipBounds());
}

juce::Rectangle<int> RepaintAreaOptimizer::getCombinedArea() const
{
    return impl ? impl->combinedArea() : juce::Rectangle<int>();
}

void RepaintAreaOptimizer::clear()
{
    if (impl)
    {
        // With both maps empty, a flush repaints nothing until new areas are added.
        impl->pendingAreas.clear();
        impl->paintedAreas.clear();
    }
}

void RepaintAreaOptimizer::setRepaintFrequency (float frequency)
{
    if (impl)
        impl->setFrequency (frequency);
}

bool RepaintAreaOptimizer::isTimerRunning() const
{
    return impl && impl->isTimerRunning();
}

int RepaintAreaOptimizer::getTimerInterval() const
{
    return impl && impl->isTimerRunning() ? impl->getTimerInterval() : 0;
}

} // namespace vantor
