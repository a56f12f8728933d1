#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// A drawable that paints the soft shadow of a path; its bounds and outline are the path's own.
class BlurredPath : public juce::Drawable
{
public:
    BlurredPath (const juce::Path& path, const juce::Path& shadowPath, const juce::DropShadow& shadow);
    // The shadow is drawn from a copy of the path moved to start at whole pixels at the origin.
    BlurredPath (const juce::Path& path, const juce::DropShadow& shadow);

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::Drawable> createCopy() const override;
    juce::Path getOutlineAsPath() const override { return path; }
    juce::Rectangle<float> getDrawableBounds() const override { return path.getBounds(); }

    const juce::Path& getShadowPath() const { return shadowPath; }
    const juce::DropShadow& getShadow() const { return shadow; }

private:
    juce::Path path;
    juce::Path shadowPath;
    juce::DropShadow shadow;
};

} // namespace vantor
