/*
 * Paints a horizontal slider in layers. First come a rounded box, the value text, a bar between
 * the origin and the thumb, and the thumb line. Then come the edge shading and outline, and the
 * text again in a contrasting colour clipped to the bar. Last come the end images, in a darker
 * tint where they lie left of the thumb. getSliderLayout keeps one thumb width free at each end
 * and has no text box.
 */
#include "toolkit/LinearSliderLookAndFeel.h"

namespace vantor
{

void LinearSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int, int, float sliderPos, float,
                                                float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float W = (float)slider.getWidth(), H = (float)slider.getHeight();
    const bool enabled = slider.isEnabled();
    const auto A = styles.getAppearance (enabled);
    // The box is always filled with the enabled appearance, while A, which follows the real state,
    // supplies the outline thickness and the image tint.
    const auto E = styles.getAppearance (true);
    const float t = A.outlineThickness;

    auto track = slider.findColour (juce::Slider::trackColourId);
    if (!enabled)
        track = track.withSaturation (0.1f).withAlpha ((juce::uint8)0x33);

    const auto box = createRoundedRectanglePath ({0.0f, 0.0f, W, H}, (float)E.cornerRadius);
    g.setColour (E.fillColour);
    g.fillPath (box);

    // The inset is the outline thickness rounded down to whole pixels, and o is the clamped origin
    // as an x position. For example, W 102 and t 1.5 give i 1, an inner width of 100, and an
    // origin of 0.5 gives o 51.5.
    const float i = (float)(int)t;
    const juce::Rectangle<float> inner (i, i, std::max (0.0f, W - 2.0f * i), std::max (0.0f, H - 2.0f * i));
    const float o = inner.getWidth() * juce::jlimit (0.0f, 1.0f, origin) + t;

    auto textArea = inner;
    // For a bipolar slider the text moves to the side of the origin away from the thumb, so the
    // bar does not cover it.
    if (bipolar)
        textArea = sliderPos > o ? inner.withRight (std::max (inner.getX(), o))
                                 : inner.withLeft (std::min (inner.getRight(), o));

    // With a formatter the text is rebuilt and stored on every paint, which overrides any text
    // given to setValueText.
    if (valueFormatter != nullptr)
    {
        std::string text;
        valueFormatter->format (slider.getValue(), text);
        valueText = juce::String (text) + slider.getTextValueSuffix();
    }
    const auto font = juce::Font (std::max (1.0f, H * 0.6f));
    if (valueText.isNotEmpty())
    {
        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
        g.setFont (font);
        g.drawText (valueText, textArea, juce::Justification::centred, true);
    }

    // The bar spans from the smaller to the larger of thumb and origin, so it works for a thumb on
    // either side.
    const float barLeft = (float)juce::roundToInt (std::min (sliderPos, o));
    const float barRight = (float)juce::roundToInt (std::max (sliderPos, o));
    const juce::Rectangle<float> bar (barLeft, inner.getY(), barRight - barLeft, inner.getHeight());
    if (showBar)
    {
        g.setColour (track);
        g.fillRect (bar);
    }

    auto thumb = slider.findColour (juce::Slider::thumbColourId);
    if (!enabled)
        thumb = thumb.withAlpha ((juce::uint8)0x33);
    g.setColour (thumb);
    g.drawLine (sliderPos, t, sliderPos, H - t, (float)thumbWidth);

    styles.shadeEdges (g, box, enabled);
    styles.strokeOutline (g, box, false, enabled && slider.isMouseOver (true), enabled);

    // The second text pass is clipped to the bar and drawn in a colour contrasting with the track,
    // so it stays readable where the bar covers it.
    if (valueText.isNotEmpty() && !bar.isEmpty())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (bar.getSmallestIntegerContainer());
        g.setColour (track.contrasting (1.0f));
        g.setFont (font);
        g.drawText (valueText, textArea, juce::Justification::centred, true);
    }

    g.setColour (lighten (A.fillColour));
    drawEndImage (g, leftImage, true, W, H);
    drawEndImage (g, rightImage, false, W, H);
    if (showBar)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (
            juce::Rectangle<float> (0.0f, 0.0f, std::max (0.0f, sliderPos), H).getSmallestIntegerContainer());
        g.setColour (darken (A.fillColour));
        drawEndImage (g, leftImage, true, W, H);
        drawEndImage (g, rightImage, false, W, H);
    }
}

void LinearSliderLookAndFeel::drawEndImage (juce::Graphics& g, const juce::Image& image, bool atLeft, float W,
                                            float H)
{
    // An image is scaled to at most 80% of the slider height, keeps its aspect ratio and sits 5
    // pixels in from its end.
    if (!image.isValid() || image.getHeight() <= 0)
        return;
    const float h = std::min (0.8f * H, (float)image.getHeight());
    const float w = h * (float)image.getWidth() / (float)image.getHeight();
    const juce::Rectangle<float> area (atLeft ? 5.0f : W - 5.0f - w, (H - h) / 2.0f, w, h);
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, area, juce::RectanglePlacement::centred, true);
}

juce::Slider::SliderLayout LinearSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = {thumbWidth, 0, std::max (0, slider.getWidth() - 2 * thumbWidth),
                           slider.getHeight()};
    layout.textBoxBounds = {};
    return layout;
}

LinearSliderSettings LinearSliderLookAndFeel::getSettings() const
{
    return {valueText, bipolar, origin, showBar, thumbWidth, leftImage, rightImage};
}

} // namespace vantor
