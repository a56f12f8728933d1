#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>

namespace vantor
{

// A meter or history scale: a piecewise linear map between measured values and relative positions
// along the scale (0 at the start, 1 at the end), with the unit label shown next to it.
//
// The conversions assume at least two points, the first at position 0 and the last at position 1,
// with values rising along the scale. The constructors produce that form; nothing else enforces it.
class ScaleDescription
{
public:
    struct Point
    {
        float value = 0.0f;
        float relativePosition = -1.0f;

        Point() = default;
        Point (float v, float position) : value (v), relativePosition (position) {}

        bool operator== (const Point& other) const
        {
            return value == other.value && relativePosition == other.relativePosition;
        }
        bool operator!= (const Point& other) const { return !(*this == other); }

        bool isValid() const { return relativePosition >= 0.0f && relativePosition <= 1.0f; }
    };

    using Segment = std::pair<Point, Point>;

    // The whole single-precision range, with an empty label.
    ScaleDescription();
    // (minimum, 0) and (maximum, 1); the order of the two is not checked.
    ScaleDescription (float minimum, float maximum);
    // Takes the points as given: neither sorted nor checked.
    explicit ScaleDescription (const juce::Array<Point>& points);

    ScaleDescription (const ScaleDescription&) = default;
    ScaleDescription& operator= (const ScaleDescription& other);
    virtual ~ScaleDescription();

    // Inserts a point if its position lies in 0..1 and, once three or more points exist, its value
    // lies inside the end values. The points stay sorted by position.
    bool addPoint (Point point);

    int getNumPoints() const { return points.size(); }
    int getNumSegments() const { return points.size() - 1; }
    Point getPoint (int index) const;
    Segment getSegment (int index) const;
    juce::Array<Point> getPoints() const { return points; }
    bool containsPoint (Point point) const { return indexOfPoint (point) >= 0; }
    int indexOfPoint (Point point) const;
    bool removePoint (int index);

    float getStartValue() const;
    float getEndValue() const;
    float getValueSpan() const { return getEndValue() - getStartValue(); }
    bool containsValue (float value) const;

    int getNearestInnerPointIndex (float position) const;
    Point getNearestInnerPoint (float position) const;

    float getValueForPosition (float position) const;
    float getPositionForValue (float value, bool clampToRange) const;

    const std::string& getLabel() const { return label; }

    bool operator== (const ScaleDescription& other) const;
    bool operator!= (const ScaleDescription& other) const { return !(*this == other); }

    ScaleDescription withLabel (const std::string& newLabel) const;
    ScaleDescription withOffset (float delta) const;
    ScaleDescription withPoint (Point point) const;
    ScaleDescription subdivided (int pointsPerSegment) const;
    ScaleDescription withReferenceAndStep (Point reference, float step) const;

private:
    void sortByPosition();

    juce::Array<Point> points;
    std::string label;
};

} // namespace vantor

namespace juce
{

// The stored form in state-tree properties: one [value, position] array per point whose position
// lies in 0..1, then the label as the last element.
template <>
struct VariantConverter<vantor::ScaleDescription>
{
    static vantor::ScaleDescription fromVar (const var& v);
    static var toVar (const vantor::ScaleDescription& description);
};

} // namespace juce
