#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// An ordered list of images with a current position and a pixel area: the frames of a small
// animation, or one picture made at twice the size at which it is shown.
class ImageSet
{
public:
    ImageSet() = default;
    ImageSet (juce::Array<juce::Image> images, juce::Rectangle<int> bounds);

    void addImage (const juce::Image& image) { images.add (image); }
    void setBounds (juce::Rectangle<int> b) { bounds = b; }
    int size() const { return images.size(); }

    juce::Image getFirstImage() const;
    // Advances to the next image (wrapping) and returns it; an empty set gives an invalid image.
    juce::Image getNextImage();
    juce::Rectangle<int> getBounds() const { return bounds; }
    juce::Rectangle<float> getLogicalBounds() const;
    void drawFirstImage (juce::Graphics& g, int unused, juce::Rectangle<float> target) const;

private:
    juce::Array<juce::Image> images;
    int currentIndex = 0;
    juce::Rectangle<int> bounds;
};

// Shows the images of a set one after another; every paint advances the set by one frame.
class ImageSetAnimation : public juce::Component, private juce::Timer
{
public:
    ImageSetAnimation (ImageSet* set, float framesPerSecond);
    ~ImageSetAnimation() override;

    void start();
    void stop();
    bool isRunning() const { return isTimerRunning(); }
    int getInterval() const { return getTimerInterval(); }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    ImageSet* set;
    float frameRate;
};

} // namespace vantor
