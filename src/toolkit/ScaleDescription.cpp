/*
 * Maps plain values to positions in 0..1 and back through a list of points, each pairing a value
 * with a position, kept sorted by position and interpolated linearly between neighbours. addPoint
 * is the checked way in: once three points exist, it rejects values outside the first and last
 * values. The with-methods and subdivided return changed copies, and withReferenceAndStep lays
 * evenly stepped points around a reference. The variant converter stores the points as
 * value-position pairs followed by the label.
 */
#include "toolkit/ScaleDescription.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantor
{

namespace
{
// Stepped points of a derived scale are counted in whole steps; an absurdly small step must not
// make the loop run (or allocate) without end.
constexpr double maxSteps = 100000.0;

int wholeSteps (float steps)
{
    if (!(steps > 0.0f))
        return 0;
    // Example: 2.7 steps gives 2; zero, negative or NaN gives 0; anything above the cap gives
    // 100000.
    return (int) std::min ((double) steps, maxSteps);
}
} // namespace

ScaleDescription::ScaleDescription()
{
    // The default scale spans the whole float range, which is why getValueForPosition forms the
    // span in double.
    points.add ({std::numeric_limits<float>::lowest(), 0.0f});
    points.add ({std::numeric_limits<float>::max(), 1.0f});
}

ScaleDescription::ScaleDescription (float minimum, float maximum)
{
    addPoint ({minimum, 0.0f});
    addPoint ({maximum, 1.0f});
}

ScaleDescription::ScaleDescription (const juce::Array<Point>& pointsToUse) : points (pointsToUse) {}

ScaleDescription& ScaleDescription::operator= (const ScaleDescription& other)
{
    if (this != &other)
    {
        points = other.points;
        label = other.label;
    }
    return *this;
}

ScaleDescription::~ScaleDescription() = default;

void ScaleDescription::sortByPosition()
{
    // The sort is stable, so points sharing a position keep the order they were added in, which
    // lets two points at one position form a step.
    std::stable_sort (points.begin(), points.end(),
                      [] (const Point& a, const Point& b) { return a.relativePosition < b.relativePosition; });
}

bool ScaleDescription::addPoint (Point point)
{
    if (!point.isValid())
        return false;

    // Example: with 0, 50 and 100 held, a point of value 120 is rejected; with only two points
    // held it would be accepted.
    if (points.size() >= 3 && (point.value < points.getFirst().value || point.value > points.getLast().value))
        return false;

    points.add (point);
    sortByPosition();
    return true;
}

ScaleDescription::Point ScaleDescription::getPoint (int index) const
{
    if (index < 0 || index >= points.size())
        return {};
    return points.getReference (index);
}

ScaleDescription::Segment ScaleDescription::getSegment (int index) const
{
    const int last = points.size() - 1;
    // Guards index + 1 against int overflow. With both indices capped at the last point, index 5
    // of a three-point scale gives points 2 and 2, and a negative index gives default points.
    const int second = index < std::numeric_limits<int>::max() ? index + 1 : index;
    return {getPoint (std::min (index, last)), getPoint (std::min (second, last))};
}

int ScaleDescription::indexOfPoint (Point point) const
{
    for (int i = 0; i < points.size(); ++i)
        if (points.getReference (i) == point)
            return i;
    return -1;
}

bool ScaleDescription::removePoint (int index)
{
    if (index < 0 || index >= points.size())
        return false;
    points.remove (index);
    return true;
}

float ScaleDescription::getStartValue() const
{
    return points.isEmpty() ? 0.0f : points.getFirst().value;
}

float ScaleDescription::getEndValue() const
{
    return points.isEmpty() ? 0.0f : points.getLast().value;
}

bool ScaleDescription::containsValue (float value) const
{
    return !points.isEmpty() && getStartValue() <= value && value <= getEndValue();
}

int ScaleDescription::getNearestInnerPointIndex (float position) const
{
    const int count = points.size();
    // End points never count: two points have no inner one and three have exactly one; fewer than
    // two points also give -1, as the loop never runs.
    if (count == 2)
        return -1;
    if (count == 3)
        return 1;

    float bestPosition = -1.0f;
    int result = -1;

    for (int i = 1; i < count - 1; ++i)
    {
        const float candidate = points.getReference (i).relativePosition;
        const float distance = std::abs (candidate - position);
        const float bestDistance = std::abs (bestPosition - position);

        // At equal distance the point below the position wins.
        const bool better = candidate <= position ? distance <= bestDistance : distance < bestDistance;
        // Example: inner points at 0.2 and 0.6 with position 0.4 are both 0.2 away; 0.2 comes
        // first and 0.6 is not strictly nearer, so 0.2 wins.
        if (better)
        {
            bestPosition = candidate;
            result = i;
        }
    }
    return result;
}

ScaleDescription::Point ScaleDescription::getNearestInnerPoint (float position) const
{
    const int index = getNearestInnerPointIndex (position);
    if (index > 0 && index < points.size())
        return points.getReference (index);
    return {};
}

float ScaleDescription::getValueForPosition (float position) const
{
    // A NaN position passes both tests, matches no segment and gives 0.
    const float p = position < 0.0f ? 0.0f : (position > 1.0f ? 1.0f : position);

    for (int i = 0; i + 1 < points.size(); ++i)
    {
        const Point& a = points.getReference (i);
        const Point& b = points.getReference (i + 1);

        if (a.relativePosition <= p && p <= b.relativePosition)
        {
            // Two points at one position make a step, and the first of the two gives the value.
            if (a.relativePosition == b.relativePosition)
                return a.value;

            // Example: with points 0 at 0, 10 at 0.5 and 100 at 1, position 0.75 lies in the
            // second segment with t 0.5, giving 10 + 0.5 × 90 = 55.
            const float t = (p - a.relativePosition) * (1.0f / (b.relativePosition - a.relativePosition));
            // The span may exceed the float range (the default scale), so it is formed in double.
            return (float) ((double) t * ((double) b.value - (double) a.value)) + a.value;
        }
    }
    // Reached when fewer than two points exist or no segment covers the position.
    return 0.0f;
}

float ScaleDescription::getPositionForValue (float value, bool clampToRange) const
{
    const int count = points.size();
    if (count == 0)
        return 0.0f;

    const Point& first = points.getReference (0);
    const Point& last = points.getReference (count - 1);

    if (value <= first.value)
    {
        if (clampToRange)
            return 0.0f;
        // Unclamped, values below the range extend the line from the first point to the first
        // point with a position above 0; with 0 at 0 and 10 at 0.5, value -5 gives -0.25.
        for (int i = 0; i < count; ++i)
        {
            const Point& q = points.getReference (i);
            if (q.relativePosition > 0.0f)
                return (value - first.value) / (q.value - first.value) * q.relativePosition;
        }
        return 0.0f;
    }

    if (value >= last.value)
    {
        if (clampToRange)
            return 1.0f;
        // Unclamped, values above the range use the last point below position 1; with 0 at 0 and
        // 10 at 1, value 15 gives 1.5.
        for (int i = count - 1; i >= 0; --i)
        {
            const Point& r = points.getReference (i);
            if (r.relativePosition < 1.0f)
                return (value - r.value) / (last.value - r.value) * last.relativePosition;
        }
        return 1.0f;
    }

    // The first segment whose values enclose the value is used, which assumes values rise with
    // position; with 0 at 0, 10 at 0.5 and 100 at 1, value 55 gives 45 / 90 × 0.5 + 0.5 = 0.75.
    for (int i = 0; i + 1 < count; ++i)
    {
        const Point& a = points.getReference (i);
        const Point& b = points.getReference (i + 1);
        if (a.value <= value && value <= b.value)
            return (value - a.value) / (b.value - a.value) * (b.relativePosition - a.relativePosition)
                   + a.relativePosition;
    }

    // Only a NaN value gets here.
    return std::numeric_limits<float>::quiet_NaN();
}

bool ScaleDescription::operator== (const ScaleDescription& other) const
{
    if (points.size() != other.points.size())
        return false;
    for (int i = 0; i < points.size(); ++i)
        if (points.getReference (i) != other.points.getReference (i))
            return false;
    return label == other.label;
}

ScaleDescription ScaleDescription::withLabel (const std::string& newLabel) const
{
    ScaleDescription copy (*this);
    copy.label = newLabel;
    return copy;
}

ScaleDescription ScaleDescription::withOffset (float delta) const
{
    ScaleDescription copy (*this);
    // Only values move and positions stay, so a 0..100 scale offset by 5 maps 0..1 to 5..105.
    for (auto& point : copy.points)
        point.value += delta;
    return copy;
}

ScaleDescription ScaleDescription::withPoint (Point point) const
{
    ScaleDescription copy (*this);
    // A point that addPoint rejects is dropped silently, and the copy then equals the original.
    copy.addPoint (point);
    return copy;
}

ScaleDescription ScaleDescription::subdivided (int pointsPerSegment) const
{
    ScaleDescription copy (*this);
    if (pointsPerSegment <= 0)
        return copy;

    juce::Array<Point> added;
    for (int i = 0; i + 1 < points.size(); ++i)
    {
        const Point& a = points.getReference (i);
        const Point& b = points.getReference (i + 1);
        // New points are taken from this scale's segments and added after the loop, so they never
        // split each other. Example: one point per segment on 0 at 0 and 10 at 1 adds 5 at 0.5.
        for (int k = 1; k <= pointsPerSegment; ++k)
        {
            const float f = (float) k / (float) (pointsPerSegment + 1);
            added.add ({a.value + std::abs (b.value - a.value) * f,
                        a.relativePosition + std::abs (b.relativePosition - a.relativePosition) * f});
        }
    }

    for (const auto& point : added)
        copy.addPoint (point);
    return copy;
}

ScaleDescription ScaleDescription::withReferenceAndStep (Point reference, float step) const
{
    ScaleDescription copy (*this);
    if (copy.points.size() >= 3)
    {
        // Three or more points collapse to the two ends at positions 0 and 1, keeping the start
        // and end values.
        juce::Array<Point> ends;
        ends.add ({copy.getStartValue(), 0.0f});
        ends.add ({copy.getEndValue(), 1.0f});
        copy = ScaleDescription (ends);
    }

    const float upSpan = copy.getEndValue() - reference.value;
    const float downSpan = reference.value - copy.getStartValue();
    const float upSteps = upSpan / step;
    const float downSteps = downSpan / step;

    const float a = reference.relativePosition == 0.0f ? 1.0f / upSteps : upSteps / reference.relativePosition;
    const float b = reference.relativePosition / downSteps;
    // d is the position change per step. Example: a 0..100 scale, reference 50 at 0.5 and step 10
    // give 5 steps each way, a = 10 and b = 0.1, so d = 0.1; when one span is 0, the other side's
    // figure is taken.
    float d;
    if (downSpan == 0.0f)
        d = a;
    else if (upSpan == 0.0f)
        d = b;
    else
        d = std::min (b, a);

    // The reference is added before the step check, so even an invalid step leaves it in the copy;
    // with only two points held, it is not range-checked.
    copy.addPoint (reference);

    // A step that is not a positive number gives no stepped points.
    if (!(step > 0.0f) || !std::isfinite (step))
        return copy;

    const int up = wholeSteps (upSteps);
    for (int i = 1; i <= up; ++i)
    {
        const Point candidate {reference.value + (float) i * step, reference.relativePosition + (float) i * d};
        // Points at or past the end are skipped: in the example, 60 to 90 go in at 0.6 to 0.9, and
        // 100 at 1 does not.
        if (candidate.value < copy.getEndValue() && candidate.relativePosition < 1.0f)
            copy.addPoint (candidate);
    }

    const int down = wholeSteps (downSteps);
    for (int i = 1; i <= down; ++i)
    {
        const Point candidate {reference.value - (float) i * step, reference.relativePosition - (float) i * d};
        // Likewise 40 down to 10 go in at 0.4 down to 0.1, and 0 at position 0 is left out.
        if (candidate.value > copy.getStartValue() && candidate.relativePosition > 0.0f
            && candidate.relativePosition <= 1.0f)
            copy.addPoint (candidate);
    }
    return copy;
}

} // namespace vantor

namespace juce
{

vantor::ScaleDescription VariantConverter<vantor::ScaleDescription>::fromVar (const var& v)
{
    using Point = vantor::ScaleDescription::Point;

    const auto* elements = v.getArray();
    if (elements == nullptr)
        return vantor::ScaleDescription (Array<Point>());

    Array<Point> points;
    // The last element is the label, so only the ones before it can be points; a one-element array
    // holds the label alone.
    if (elements->size() >= 2)
    {
        points.ensureStorageAllocated (elements->size() - 1);
        for (int i = 0; i < elements->size() - 1; ++i)
        {
            const auto* pair = elements->getReference (i).getArray();
            if (pair != nullptr && pair->size() == 2)
                points.add ({(float) (double) pair->getFirst(), (float) (double) pair->getLast()});
            else
                points.add ({});
        }
    }

    const String text = elements->isEmpty() ? String() : elements->getLast().toString();
    // Points are used in stored order, neither sorted nor checked.
    return vantor::ScaleDescription (points).withLabel (text.toStdString());
}

var VariantConverter<vantor::ScaleDescription>::toVar (const vantor::ScaleDescription& description)
{
    Array<var> elements;
    for (const auto& point : description.getPoints())
    {
        // Written only when the position lies in 0..1; a NaN position fails the test as well.
        if (!point.isValid())
            continue;
        elements.add (Array<var> ({(double) point.value, (double) point.relativePosition}));
    }
    // The label always goes last, where fromVar looks for it.
    elements.add (String (description.getLabel()));
    return elements;
}

} // namespace juce
