/*
 * Lays child bar views out side by side. addView takes ownership of each child and makes it
 * visible. viewResized gives every child a run of pixels proportional to its weight over the
 * summed weights, always at the full height.
 */
#include "views/SimpleStandardBarMeterCollectionView.h"

SimpleStandardBarMeterCollectionView::SimpleStandardBarMeterCollectionView()
{
    setOpaque (false);
}

void SimpleStandardBarMeterCollectionView::addView (std::unique_ptr<ComponentView> view, float weight)
{
    view->setVisible (true);
    addChildComponent (*view);
    view->toFront (false);
    entries.push_back ({std::move (view), weight});
}

ComponentView* SimpleStandardBarMeterCollectionView::getView (int index) const
{
    return juce::isPositiveAndBelow (index, (int)entries.size()) ? entries[(size_t)index].view.get()
                                                                 : nullptr;
}

void SimpleStandardBarMeterCollectionView::viewResized()
{
    float sum = 0.0f;
    for (const auto& e : entries)
        sum += e.weight;
    // With no positive total weight, the children keep their previous bounds.
    if (sum <= 0.0f)
        return;
    // The window only stacks vertical bars; for the others the share is taken of the height.
    const int W = getWidth();
    const int H = getHeight();
    const int extent = getOrientation() < 2 ? W : H;
    int remaining = W;
    int x = 0;
    for (auto& e : entries)
    {
        // Each width is the child's rounded share, capped by what is left. Weights 1 and 3 over
        // 100 px give 25 and 75.
        const int width = juce::jmin (roundToPixel (e.weight / sum * (float)extent), remaining);
        e.view->setBounds (x, 0, width, H);
        x += width;
        remaining -= width;
    }
}
