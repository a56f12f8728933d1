/*
 * Turns a scale description into grid marks. Labelled and unlabelled scale marks come first, then
 * one reference mark, then hot-zone marks at unit steps. Subdivision density follows the view's
 * height and the wanted pixel spacing. Hot-zone steps that fall on a scale line or on the
 * reference position are removed, so no position is drawn twice by those marks.
 */
#include "views/ScaleToScaleMarksWithReferenceAndHotZone.h"

#include "views/ComponentView.h"

#include <algorithm>
#include <cmath>

namespace
{
// Only one occurrence is removed, and only on exact float equality, so a position that differs by
// rounding stays.
void removeFirst (std::vector<float>& positions, float p)
{
    const auto found = std::find (positions.begin(), positions.end(), p);
    if (found != positions.end())
        positions.erase (found);
}

// Marks beyond one per pixel draw nothing more; the bounds keep an odd height, spacing or hot
// zone from asking for endless lists.
constexpr float maximumSubdivisions = 10000.0f;
constexpr std::size_t maximumHotMarks = 10000;
} // namespace

ScaleToScaleMarksWithReferenceAndHotZone::ScaleToScaleMarksWithReferenceAndHotZone (
    float referenceValue, float hotStart, float hotEnd, int spacing, const ComponentView* viewToUse)
    : reference (referenceValue), hotZoneStart (hotStart), hotZoneEnd (hotEnd), markSpacing (spacing),
      view (viewToUse)
{
}

std::string ScaleToScaleMarksWithReferenceAndHotZone::formatLabel (float value)
{
    // Clamping to ±1e15 keeps the conversion to long long in range; at the default rounding mode
    // 2.5 gives "+2" and -0.4 gives "0".
    const auto rounded = static_cast<long long> (std::nearbyint (juce::jlimit (-1.0e15f, 1.0e15f, value)));
    return (rounded > 0 ? "+" : "") + std::to_string (rounded);
}

std::vector<GridMark>
ScaleToScaleMarksWithReferenceAndHotZone::convert (const vantor::ScaleDescription& scale)
{
    const float height = view != nullptr ? static_cast<float> (view->getViewHeight()) : 0.0f;
    const int numPoints = scale.getNumPoints();

    // Example: height 300, 4 points and spacing 10 give 300 / 4 / 10 = 7.5, which floors to 7
    // subdivisions.
    float k = 0.0f;
    if (numPoints > 0 && markSpacing > 0)
        k = std::floor (height / static_cast<float> (numPoints) / static_cast<float> (markSpacing));
    // The negated test also turns NaN, as well as negative values, into 0.
    if (!(k > 0.0f))
        k = 0.0f;
    const auto subdivided = scale.subdivided (static_cast<int> (std::min (k, maximumSubdivisions)));

    std::vector<float> hotPositions;
    // Example: start -3 and end 0 give steps at -3, -2 and -1; the end itself is excluded.
    for (float e = hotZoneStart; e < hotZoneEnd && hotPositions.size() < maximumHotMarks; e += 1.0f)
        hotPositions.push_back (subdivided.getPositionForValue (e, true));

    std::vector<GridMark> marks;
    for (const auto& point : subdivided.getPoints())
    {
        // Points outside 0 to 1, or NaN positions, are dropped.
        if (!(point.relativePosition >= 0.0f && point.relativePosition <= 1.0f))
            continue;
        // Only points of the original scale carry a label; subdivision points stay blank.
        const auto label = scale.containsPoint (point) ? formatLabel (point.value) : std::string();
        marks.emplace_back (point.relativePosition, label, GridMark::scaleMark);
        // A hot step lying exactly on a scale line is dropped, so no hot-zone mark is drawn there.
        removeFirst (hotPositions, point.relativePosition);
    }

    const float referencePosition = subdivided.getPositionForValue (reference, true);
    marks.emplace_back (referencePosition, std::string(), GridMark::referenceMark);
    removeFirst (hotPositions, referencePosition);

    // Equal ends mean no hot zone, even though steps could still have been collected.
    if (hotZoneStart != hotZoneEnd)
        for (const float t : hotPositions)
            if (t >= 0.0f && t <= 1.0f)
                marks.emplace_back (t, std::string(), GridMark::hotZoneMark);

    return marks;
}
