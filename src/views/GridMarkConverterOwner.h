#pragma once

#include "views/AbstractView.h"
#include "views/ScaleToScaleMarksWithReferenceAndHotZone.h"

#include <memory>

// A grid that draws its lines from a converter the scale controllers install. The history grid
// implements it, so the controllers reach it without depending on the history views.
class GridMarkConverterOwner
{
public:
    virtual ~GridMarkConverterOwner() = default;
    // Replaces (and deletes) the converter in use and rebuilds the lines.
    virtual void
    setGridMarkConverter (std::unique_ptr<ScaleDescriptionToGridMarkConverterBase> converter) = 0;
    // The id of the time the grid counts from: a reference level must never shift it.
    virtual AbstractView::ViewableId getReferenceTimeId() const = 0;
};
