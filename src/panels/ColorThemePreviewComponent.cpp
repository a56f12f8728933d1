/*
 * Renders a theme's colours into an image at the display's pixel scale on each resize, and paints
 * that image as a popup menu item. Colour i takes the stretch getStretch gives, a gradient shade
 * is laid over all the colours, and the bottom two rows stay clear. A 50 ms timer repaints while
 * the mouse is inside. paint then shows only the left share of the image that getHoverFraction
 * gives for the current time.
 */
#include "panels/ColorThemePreviewComponent.h"

#include <cmath>

// Passing false to CustomComponent turns off automatic triggering; mouseUp triggers the item
// itself.
ColorThemePreviewComponent::ColorThemePreviewComponent (const ColorTheme& theme, juce::Rectangle<int> bounds,
                                                        int orientationToUse)
    : juce::PopupMenu::CustomComponent (false), themeName (theme.name), colours (theme.colours),
      orientation (orientationToUse), idealBounds (bounds)
{
    startTimer (50);
}

ColorThemePreviewComponent::~ColorThemePreviewComponent()
{
    stopTimer();
}

std::pair<float, float> ColorThemePreviewComponent::getStretch (int i, int n)
{
    if (n <= 0)
        return {0.0f, 0.0f};
    // Boundaries follow log2(1 + k/n), from 0 at k = 0 to 1 at k = n: with n = 2, colour 0 spans 0
    // to 0.585 and colour 1 spans 0.585 to 1, so earlier colours get longer stretches.
    const auto at = [n] (int k) { return (float)std::log2 (1.0 + (double)k / (double)n); };
    return {at (i), at (i + 1)};
}

float ColorThemePreviewComponent::getHoverFraction (juce::int64 timeMs)
{
    // Phase runs from 0 to 1 each second, and sin(pi * phase) rises to 1 at half a second and
    // falls back. Its level, clamped to -50 to 0 dB, is mapped to 0.5 to 1: at 500 ms the result
    // is 1, at 0 ms it is 0.5.
    const double phase = (double)(timeMs % 1000) / 1000.0;
    const double s = std::sin (juce::MathConstants<double>::pi * phase);
    const double level = s > 0.0 ? juce::jlimit (-50.0, 0.0, 20.0 * std::log10 (s)) : -50.0;
    return (float)((level + 100.0) / 100.0);
}

float ColorThemePreviewComponent::getDisplayScale() const
{
    // Falls back to 1 when no display is found or its scale is not positive.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        if (display->scale > 0.0)
            return (float)display->scale;
    return 1.0f;
}

void ColorThemePreviewComponent::resized()
{
    const float scale = getDisplayScale();
    const int width = juce::roundToInt ((float)getWidth() * scale);
    const int height = juce::roundToInt ((float)getHeight() * scale);
    if (width <= 0 || height <= 0)
    {
        preview = {};
        return;
    }

    preview = juce::Image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (preview);
    const float w = (float)width;
    // d leaves the bottom two pixel rows unpainted, or every row when the image is under two
    // pixels high.
    const float d = (float)(height - std::min (height, 2));
    const int n = (int)colours.size();
    for (int i = 0; i < n; ++i)
    {
        const auto [start, end] = getStretch (i, n);
        g.setColour (colours[(size_t)i]);
        // Stacked bars are flipped so stretch 0 sits at the bottom, at y = d.
        if (orientation == 1)
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (0.0f, d - d * end, w, d - d * start));
        else
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (w * start, 0.0f, w * end, d));
    }

    const auto shade = juce::Colours::black.withAlpha ((juce::uint8)0x99);
    // When stacked, the shade runs from clear at half height to dark at the bottom; otherwise it
    // runs from clear at the right edge to dark at the left.
    if (orientation == 1)
        g.setGradientFill (
            juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, d * 0.5f, shade, 0.0f, d, false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, w, d * 0.5f, shade, 0.0f,
                                                 d * 0.5f, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, d));
}

void ColorThemePreviewComponent::paint (juce::Graphics& g)
{
    if (!preview.isValid())
        return;
    if (!isMouseOver())
    {
        g.drawImageAt (preview, 0, 0);
        return;
    }
    const float f = getHoverFraction (juce::Time::currentTimeMillis());
    // The share is taken of the image width divided by the scale, which is the width in component
    // units.
    const int part = juce::roundToInt (f * (float)preview.getWidth() / getDisplayScale());
    g.drawImage (preview, 0, 0, part, preview.getHeight(), 0, 0, part, preview.getHeight());
}

void ColorThemePreviewComponent::timerCallback()
{
    // Repaints only while the mouse is inside, about 20 times a second, and stops once it leaves.
    if (getLocalBounds().contains (getMouseXYRelative()))
        repaint();
}

void ColorThemePreviewComponent::mouseUp (const juce::MouseEvent&)
{
    triggerMenuItem();
}

void ColorThemePreviewComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = idealBounds.getWidth();
    idealHeight = idealBounds.getHeight();
}
