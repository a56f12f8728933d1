#pragma once

#include "editor/PluginLookAndFeel.h"

#include <memory>

namespace Styles
{
namespace ControlSection
{
namespace Components
{
// The face of the control area's image buttons: the plug-in look's button face (its background
// colour following the toggle state, the light veil and white frame under the mouse) with the
// image inset by 3 pixels on every side.
struct ImageButton
{
    class LookAndFeel : public PluginLookAndFeel
    {
    public:
        void drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW,
                              int imageH, const juce::Colour& overlayColour, float imageOpacity,
                              juce::ImageButton& button) override;
    };

    // Gives the button a look of its own (owned by the button); answers the button.
    static juce::ImageButton& applyTo (juce::ImageButton& button);
};
} // namespace Components
} // namespace ControlSection

// The control area's "SyncToHost" and "ResetAll" buttons, with their images and face.
std::unique_ptr<juce::ImageButton> createSyncToHostButton();
std::unique_ptr<juce::ImageButton> createResetAllButton();
} // namespace Styles
