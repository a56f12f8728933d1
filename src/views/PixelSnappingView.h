#pragma once

// A view that can draw its marks on whole pixels: the true-peak history layer snaps while no
// measurement runs and draws smoothly while one does. The true-peak controller switches it.
class PixelSnappingView
{
public:
    virtual ~PixelSnappingView() = default;
    // Repaints the whole view when the setting changes.
    virtual void setSnapToPixels (bool shouldSnap) = 0;
    virtual bool isSnappingToPixels() const = 0;
};
