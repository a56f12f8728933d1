#pragma once

#include "toolkit/ScaleDescription.h"

#include <string>
#include <vector>

class ComponentView;

// One line of a scale grid.
struct GridMark
{
    enum Kind
    {
        referenceMark = 0,
        scaleMark = 2,
        hotZoneMark = 3
    };

    GridMark (float relativePosition, std::string text, int markKind)
        : position (relativePosition), label (std::move (text)), kind (markKind)
    {
    }

    bool operator== (const GridMark& other) const
    {
        return position == other.position && label == other.label && kind == other.kind;
    }

    float position; // 0 at the start (bottom) of the scale, 1 at its end
    std::string label;
    int kind;
};

// Turns a scale into the lines a grid draws.
class ScaleDescriptionToGridMarkConverterBase
{
public:
    virtual ~ScaleDescriptionToGridMarkConverterBase() = default;
    virtual std::vector<GridMark> convert (const vantor::ScaleDescription& scale) = 0;
};

// Labelled marks at the scale's own points, unlabelled ones between them as far as the view's
// height allows, then a reference mark and a mark at every unit step of the hot zone.
class ScaleToScaleMarksWithReferenceAndHotZone : public ScaleDescriptionToGridMarkConverterBase
{
public:
    // The hot zone runs from its start up to (not including) its end; equal ends mean none.
    ScaleToScaleMarksWithReferenceAndHotZone (float reference, float hotZoneStart, float hotZoneEnd,
                                              int markSpacing, const ComponentView* view);

    std::vector<GridMark> convert (const vantor::ScaleDescription& scale) override;

    // The text beside a scale point: the value to the nearest integer (halves to even), signed
    // when not zero ("+6", "0", "-12").
    static std::string formatLabel (float value);

private:
    float reference;
    float hotZoneStart;
    float hotZoneEnd;
    int markSpacing;
    const ComponentView* view;
};
