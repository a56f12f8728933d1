/*
 * Paints only the soft shadow of a path, never the path itself. The one-path constructor builds
 * its own shadow path, while the two-path constructor and copies keep both paths unchanged.
 */
#include "toolkit/BlurredPath.h"

namespace vantor
{

BlurredPath::BlurredPath (const juce::Path& p, const juce::Path& s, const juce::DropShadow& d)
    : path (p), shadowPath (s), shadow (d)
{
}

BlurredPath::BlurredPath (const juce::Path& p, const juce::DropShadow& d)
    : path (p), shadowPath (p), shadow (d)
{
    auto b = p.getBounds();
    // The bounds' origin is rounded before it is negated, so the shadow copy moves by whole
    // pixels; e.g. bounds starting at (10.4, 3.6) move by (-10, -4).
    shadowPath.applyTransform (juce::AffineTransform::translation ((float)-juce::roundToInt (b.getX()),
                                                                   (float)-juce::roundToInt (b.getY())));
}

void BlurredPath::paint (juce::Graphics& g)
{
    shadow.drawForPath (g, shadowPath);
}

std::unique_ptr<juce::Drawable> BlurredPath::createCopy() const
{
    // The copy gets the already-moved shadow path through the two-path constructor, so it is not
    // moved a second time.
    return std::make_unique<BlurredPath> (path, shadowPath, shadow);
}

} // namespace vantor
