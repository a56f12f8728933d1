/*
 * Turns SVG documents compiled into the binary into drawables and pixel images. Every call parses
 * the text afresh and nothing is cached here, so callers that need an image repeatedly keep their
 * own copy.
 */
#include "toolkit/ToolkitArtwork.h"

#include "KestraToolkitArtwork.h"

namespace vantor
{
namespace ToolkitArtwork
{
namespace
{
juce::String text (const char* data, int size)
{
    // The embedded data comes with an explicit byte count, so exactly that many bytes are read as
    // UTF-8.
    return juce::String::fromUTF8 (data, size);
}

juce::Image renderAtSize (const juce::String& svg, int width, int height)
{
    auto drawable = createDrawableFromSvg (svg);
    if (drawable == nullptr)
        return {};
    // The image starts cleared to transparent, so whatever the drawable does not cover stays
    // clear. A failed parse returns an invalid image instead.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The drawable is scaled to fit with its proportions kept and centred, so a different aspect
    // ratio leaves transparent margins.
    drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return image;
}
} // namespace

std::unique_ptr<juce::Drawable> createDrawableFromSvg (const juce::String& svgText)
{
    if (auto xml = juce::parseXML (svgText))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}

juce::String getLogoSvg()
{
    return text (KestraToolkitArtwork::Logo_svg, KestraToolkitArtwork::Logo_svgSize);
}

std::unique_ptr<juce::Drawable> createLogo()
{
    return createDrawableFromSvg (getLogoSvg());
}

juce::Image createDialogIcon (int dialogType)
{
    // Type 3 and any other value fall to the default and yield an invalid image.
    switch (dialogType)
    {
    case 0:
        return renderAtSize (
            text (KestraToolkitArtwork::DialogInfo_svg, KestraToolkitArtwork::DialogInfo_svgSize), 64, 64);
    case 1:
        return renderAtSize (
            text (KestraToolkitArtwork::DialogWarning_svg, KestraToolkitArtwork::DialogWarning_svgSize), 64,
            64);
    case 2:
        return renderAtSize (
            text (KestraToolkitArtwork::DialogError_svg, KestraToolkitArtwork::DialogError_svgSize), 64, 64);
    case 4:
        return renderAtSize (
            text (KestraToolkitArtwork::DialogQuestion_svg, KestraToolkitArtwork::DialogQuestion_svgSize), 64,
            64);
    default:
        return {};
    }
}

std::unique_ptr<ImageSet> createInformationPicture()
{
    auto image = renderAtSize (
        text (KestraToolkitArtwork::InformationPicture_svg, KestraToolkitArtwork::InformationPicture_svgSize),
        160, 90);
    // A failed render gives null rather than a set holding an invalid image.
    if (!image.isValid())
        return nullptr;
    return std::make_unique<ImageSet> (juce::Array<juce::Image>{image}, image.getBounds());
}

} // namespace ToolkitArtwork
} // namespace vantor
