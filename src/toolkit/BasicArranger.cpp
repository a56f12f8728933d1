/*
 * Stacks a section's children along one axis with optional spacer sections before, between or
 * after them. withSpacers builds that working list on each call; getLimits and getRequiredSize sum
 * over it, and arrange shares the along-axis room within each child's limits, then places each
 * child across by its justification.
 */
#include "toolkit/BasicArranger.h"

#include "toolkit/Section.h"

namespace vantor::Layout
{
BasicArranger::BasicArranger (int orientationToUse, SectionLimits::IntRange spacerSize, int placement)
    : orientation (orientationToUse), childSpacerSize (spacerSize), childSpacerPlacement (placement)
{
}

BasicArranger::BasicArranger (const Settings& settings)
    : orientation (settings.orientation), relativeSizeMode (settings.relativeSizeMode),
      childSpacerSize (settings.childSpacerSize), childSpacerPlacement (settings.childSpacerPlacement)
{
}

bool BasicArranger::Arrangement::isSpacer (const Section* s) const
{
    for (auto& spacer : spacers)
        if (spacer.get() == s)
            return true;
    return false;
}

std::unique_ptr<Section> BasicArranger::makeSpacer() const
{
    auto spacer = std::make_unique<Section> (juce::String());
    spacer->setArranger (nullptr);

    // Along the axis a spacer spans the clamped range and across it takes 0; e.g. (-3, 12) gives 0
    // to 12, and (10, 5) gives 5 to 5.
    auto min = std::max (childSpacerSize.min, 0);
    const auto max = std::min (childSpacerSize.max, SectionLimits::maxSize);
    min = std::min (min, max);

    const auto along = isVertical() ? Axis::vertical : Axis::horizontal;
    const auto across = isVertical() ? Axis::horizontal : Axis::vertical;
    spacer->setLimit (along, true, max);
    spacer->setLimit (along, false, min);
    spacer->setLimit (across, true, 0);
    spacer->setLimit (across, false, 0);
    spacer->setBounds ({0, 0, min, min});
    return spacer;
}

BasicArranger::Arrangement BasicArranger::withSpacers (const juce::Array<Section*>& children) const
{
    Arrangement result;
    result.sections = children;
    auto addSpacer = [&]
    {
        result.spacers.push_back (makeSpacer());
        return result.spacers.back().get();
    };

    // After goes first, then between from the back so earlier indices still match, then before:
    // with all three, A B C becomes S A S B S C S. A collapsed child gets no spacer in front.
    if ((childSpacerPlacement & after) != 0)
        result.sections.add (addSpacer());
    if ((childSpacerPlacement & between) != 0)
        for (int i = children.size() - 1; i >= 1; --i)
            if (children[i]->getEffectiveVisibility() != collapsed)
                result.sections.insert (i, addSpacer());
    if ((childSpacerPlacement & before) != 0)
        result.sections.insert (0, addSpacer());
    return result;
}

SectionLimits BasicArranger::getLimits (juce::Array<Section*> children)
{
    auto total = SectionLimits::zero();
    const auto arrangement = withSpacers (children);
    for (auto* s : arrangement.sections)
        total.accumulate (isVertical(), s->getLimits());
    return total;
}

juce::Rectangle<int> BasicArranger::getRequiredSize (juce::Array<Section*> children)
{
    juce::Rectangle<int> total;
    const auto arrangement = withSpacers (children);
    for (auto* s : arrangement.sections)
    {
        if (s->getEffectiveVisibility() == collapsed)
            continue;
        // Each visible section starts where the total ends; vertical 100x20 then 80x30 puts the
        // second at y 20, giving 100x50. Sections without width or height add nothing.
        auto r = s->getRequiredSize();
        r.setPosition (isVertical() ? juce::Point<int> (0, total.getHeight())
                                    : juce::Point<int> (total.getWidth(), 0));
        if (r.getWidth() <= 0 || r.getHeight() <= 0)
            continue;
        total = total.isEmpty() ? r : total.getUnion (r);
    }
    return total;
}

void BasicArranger::arrange (juce::Array<Section*> children, juce::Rectangle<int> area)
{
    // With no children nothing is placed and no limits are restored.
    if (children.isEmpty())
        return;

    const auto arrangement = withSpacers (children);
    const auto& list = arrangement.sections;
    const auto n = list.size();
    const auto alongAxis = isVertical() ? Axis::vertical : Axis::horizontal;

    // The base of the relative limits.
    auto base = area;
    // Relative limits are measured against the extent minus the minimum of every section without
    // one, floored at 0; height 300 with a fixed child of minimum 100 leaves 200.
    if (relativeSizeMode == remainingArea)
    {
        auto extent = isVertical() ? base.getHeight() : base.getWidth();
        for (auto* s : list)
            if (!s->hasRelativeLimit (alongAxis))
                extent = std::max (0, extent - s->getLimits().effective (alongAxis).min);
        if (isVertical())
            base.setHeight (extent);
        else
            base.setWidth (extent);
    }
    for (auto* s : list)
        s->applyRelativeLimits (base);

    const auto total = getLimits (children);
    // Clamps the area's extent into the total range: for 50 to 200, a width of 300 becomes 200 and
    // 30 becomes 50.
    auto targetOf = [] (int extent, SectionLimits::IntRange range)
    { return extent < range.min ? range.min : std::min (extent, range.max); };
    const auto targetWidth = targetOf (area.getWidth(), total.effectiveWidth);
    const auto targetHeight = targetOf (area.getHeight(), total.effectiveHeight);
    const auto targetAlong = isVertical() ? targetHeight : targetWidth;
    const auto targetAcross = isVertical() ? targetWidth : targetHeight;

    std::vector<SectionLimits> limits;
    std::vector<int> size;
    int sum = 0;
    for (auto* s : list)
    {
        limits.push_back (s->getLimits());
        size.push_back (limits.back().effective (alongAxis).min);
        sum += size.back();
    }

    // Share the room left one pixel at a time. A section still at a positive minimum waits while all
    // others are smaller, so they catch up before it grows.
    std::vector<bool> active ((size_t)n, true);
    int activeCount = n;
    int cursor = n;
    // E.g. ranges 0..10 and 5..10 with target 12 start at 0 and 5; the second waits while the
    // first climbs to 5, then they alternate to 6 and 6. The loop also ends once every section has
    // reached its maximum, leaving sum short.
    while (sum < targetAlong && activeCount > 0)
    {
        cursor = (cursor + 1) % n;
        const auto i = (size_t)cursor;
        if (!active[i])
            continue;
        const auto c = size[i];
        const auto& range = limits[i].effective (alongAxis);
        if (range.min > 0 && c == range.min && activeCount >= 2)
        {
            bool othersSmaller = true;
            for (size_t j = 0; j < size.size() && othersSmaller; ++j)
                othersSmaller = j == i || size[j] < c;
            if (othersSmaller)
                continue;
        }
        if (c < range.max)
        {
            ++size[i];
            ++sum;
        }
        else
        {
            active[i] = false;
            --activeCount;
        }
    }

    const auto acrossAxis = isVertical() ? Axis::horizontal : Axis::vertical;
    const auto acrossStart = isVertical() ? area.getX() : area.getY();
    const auto acrossExtent = isVertical() ? area.getWidth() : area.getHeight();
    const auto alongStart = isVertical() ? area.getY() : area.getX();
    int offset = 0;
    for (int k = 0; k < n; ++k)
    {
        auto* s = list[k];
        const auto i = (size_t)k;
        // Across the axis a section gets its maximum capped by the target, shifted by half the
        // spare room when centred or all of it when far-justified; 100 wide in 300, centred, sits
        // 100 in.
        const auto acrossSize = std::min (limits[i].effective (acrossAxis).max, targetAcross);
        const auto alongSize = size[i];

        const auto flags = s->getJustification().getFlags();
        auto acrossPos = acrossStart;
        const auto centredFlag =
            isVertical() ? juce::Justification::horizontallyCentred : juce::Justification::verticallyCentred;
        const auto farFlag = isVertical() ? juce::Justification::right : juce::Justification::bottom;
        if ((flags & centredFlag) != 0)
            acrossPos += (acrossExtent - acrossSize) / 2;
        else if ((flags & farFlag) != 0)
            acrossPos += acrossExtent - acrossSize;

        const auto alongPos = alongStart + offset;
        offset += alongSize;
        // Spacers only advance the offset and receive no bounds.
        if (arrangement.isSpacer (s))
            continue;
        s->setBounds (isVertical() ? juce::Rectangle<int> (acrossPos, alongPos, acrossSize, alongSize)
                                   : juce::Rectangle<int> (alongPos, acrossPos, alongSize, acrossSize));
    }

    // Pairs with applyRelativeLimits above; spacers are not included.
    for (auto* child : children)
        child->restoreConfiguredLimits();
}
} // namespace vantor::Layout
