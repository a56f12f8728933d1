#pragma once

// Paints components into images and writes them as PNG files under the build tree
// (renders/<area>/<name>.png), so that a person can look at what a test drew.
#include <juce_gui_basics/juce_gui_basics.h>

namespace testgui
{
// The folder that holds the rendered images of one test area.
inline juce::File rendersFolder (const juce::String& area)
{
    return juce::File (KESTRA_TEST_RENDERS).getChildFile (area);
}

// The component and its children painted into an ARGB image of its size (times the scale), over
// the background colour (transparent by default).
inline juce::Image paintComponent (juce::Component& component, float scale = 1.0f,
                                   juce::Colour background = juce::Colours::transparentBlack)
{
    const auto width = juce::jmax (1, juce::roundToInt ((float)component.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float)component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

// Writes the image to renders/<area>/<name>.png, replacing an older one; answers the file, or a
// default file when writing failed.
inline juce::File writeRender (const juce::Image& image, const juce::String& area, const juce::String& name)
{
    auto file = rendersFolder (area).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream (image, out))
        return {};
    return file;
}

// Paints the component and writes it; answers the image for further checks.
inline juce::Image renderComponent (juce::Component& component, const juce::String& area,
                                    const juce::String& name, float scale = 1.0f,
                                    juce::Colour background = juce::Colours::transparentBlack)
{
    auto image = paintComponent (component, scale, background);
    writeRender (image, area, name);
    return image;
}

// The number of pixels in the area whose colour differs from the given one (for "something was
// drawn here" checks).
inline int countPixelsNotOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
                ++count;
    return count;
}
} // namespace testgui
