/*
 * ImageSet keeps a list of images with a current index and a pixel area. ImageSetAnimation is a
 * component whose timer repaints it at its frame rate. Each paint pulls the next image from a set
 * that it does not own and stretches that image over the component.
 */
#include "toolkit/ImageSet.h"

namespace vantor
{

ImageSet::ImageSet (juce::Array<juce::Image> imagesToUse, juce::Rectangle<int> b)
    : images (std::move (imagesToUse)), bounds (b)
{
}

juce::Image ImageSet::getFirstImage() const
{
    return images.isEmpty() ? juce::Image() : images.getReference (0);
}

juce::Image ImageSet::getNextImage()
{
    if (images.isEmpty())
        return {};
    // Advances before reading, so with the index starting at 0 a three-image set yields indices 1,
    // 2, 0, 1 and so on.
    currentIndex = (currentIndex + 1) % images.size();
    return images.getReference (currentIndex);
}

juce::Rectangle<float> ImageSet::getLogicalBounds() const
{
    auto b = bounds.toFloat();
    // Halves every component: bounds (10, 20, 64, 32) give (5, 10, 32, 16).
    return {b.getX() / 2.0f, b.getY() / 2.0f, b.getWidth() / 2.0f, b.getHeight() / 2.0f};
}

void ImageSet::drawFirstImage (juce::Graphics& g, int, juce::Rectangle<float> target) const
{
    if (images.isEmpty() || g.getClipBounds().isEmpty())
        return;
    g.drawImage (images.getReference (0), target, juce::RectanglePlacement::stretchToFit);
}

ImageSetAnimation::ImageSetAnimation (ImageSet* s, float fps) : set (s), frameRate (fps) {}

ImageSetAnimation::~ImageSetAnimation()
{
    stopTimer();
}

void ImageSetAnimation::start()
{
    // The interval is the whole number of milliseconds per frame, truncated: 24 fps gives 41 ms. A
    // zero or negative rate leaves the timer stopped.
    if (frameRate > 0.0f)
        startTimer ((int)(1000.0f / frameRate));
}

void ImageSetAnimation::stop()
{
    stopTimer();
}

void ImageSetAnimation::timerCallback()
{
    // The timer only requests a repaint; the frame advances in paint, so any extra repaint also
    // advances it.
    repaint();
}

void ImageSetAnimation::paint (juce::Graphics& g)
{
    if (set == nullptr)
        return;
    auto image = set->getNextImage();
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

} // namespace vantor
