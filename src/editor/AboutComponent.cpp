/*
 * Lays out and paints the About panel. resized() centres the logo child, and paint() reads the
 * logo's bounds through getProductLogoArea(), so the product logo follows wherever resized() last
 * put it. The product logo path is stretched into that area, and the text from createText() is
 * laid out below the path. createText() is static and rebuilds the whole string on every paint.
 */
#include "editor/AboutComponent.h"

#include "editor/PluginLookAndFeel.h"
#include "platform/BuildInformation.h"

namespace
{
const juce::Colour textColour{0xff8f95a3};
const juce::Colour productLogoColour{0xffadff2f};
constexpr int logoWidth = 80;
constexpr int logoHeight = 50;
} // namespace

AboutComponent::AboutComponent() : logo (juce::Colour (0xffffa500), juce::Colour (0xffffffff))
{
    addAndMakeVisible (logo);
}

AboutComponent::~AboutComponent() = default;

void AboutComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The logo is always centred horizontally. Its top is fixed at 25 unless the panel is shorter
    // than 100, when it is centred vertically instead. For example, w=400 and h=300 give (160,
    // 25); h=80 gives y=15.
    logo.setBounds ((w - logoWidth) / 2, h < 100 ? (h - logoHeight) / 2 : 25, logoWidth, logoHeight);
}

juce::Rectangle<int> AboutComponent::getProductLogoArea() const
{
    const auto b = logo.getBounds();
    // The area starts 20 left of the logo and 40 below its top, and is 40 wider and taller. A logo
    // at (160, 25, 80, 50) gives (140, 65, 120, 90), so the product logo overlaps the lower part
    // of the maker's logo.
    return {b.getX() - 20, b.getY() + 40, std::max (b.getWidth() + 40, 0), std::max (b.getHeight() + 40, 0)};
}

juce::AttributedString AboutComponent::createText()
{
    using Info = vantor::BuildInformation;
    juce::AttributedString text;
    text.setLineSpacing (0.0f);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification (12));

    const juce::Font font ("lato", "medium", 16.0f);
    const auto add = [&] (const juce::String& piece) { text.append (piece, font, textColour); };

    add ("\n\n\n");
    // The architecture suffix is appended only for 8-byte pointers, giving "x86_64"; any other
    // pointer size shows plain "x86".
    add (juce::String ("KESTRA") + " v" + Info::getVersionText() + " (build: " + Info::getBuildId() + ", "
         + Info::getOperatingSystemName() + ", x86" + (sizeof (void*) == 8 ? "_64" : "") + ")");
    add (juce::String ("\n") + "Loudness metering by Vantor");
    add (juce::String ("\n\n\n") + "Design:" + "\n" + "The Vantor design team");
    add (juce::String ("\n\n\n") + "Measurement core:" + "\n" + "Vantor loudness and true-peak engine");
    add (juce::String ("\n\n\n") + "Third party libraries:" + "\n" + "Built with " + juce::SystemStats::getJUCEVersion()
         + "\n" + "Lato typeface by the Lato project (SIL Open Font License)");
    return text;
}

void AboutComponent::paint (juce::Graphics& g)
{
    auto path = PluginLookAndFeel::createLogoPath (1);
    const auto area = getProductLogoArea().toFloat();
    // A path with empty bounds is left untransformed, since there is no source box to fit.
    // fillDestination stretches the path to fill the area on both axes rather than keeping its
    // proportions.
    if (!path.getBounds().isEmpty())
        path.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                                 .getTransformToFit (path.getBounds(), area));
    // Filling is skipped when the path is empty or nothing of the component is inside the clip
    // region.
    if (!path.isEmpty() && !g.getClipBounds().isEmpty())
    {
        g.setColour (productLogoColour);
        g.fillPath (path);
    }

    juce::TextLayout layout;
    // Wrapping happens at three quarters of the width. The very large height keeps the layout from
    // cutting off any lines.
    layout.createLayout (createText(), 0.75f * (float)getWidth(), 10000000.0f);
    // The text starts at the bottom edge of the product logo path, as it is after the transform.
    layout.draw (g, juce::Rectangle<float> (0.0f, path.getBounds().getBottom(), (float)getWidth(),
                                            (float)getHeight()));
}
