#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>

// A layer's drawing kept as an image while nothing it was drawn from has changed, so that a
// repaint without a change (the 30 Hz ticks between two updater cycles, a neighbour's repaint)
// only copies pixels instead of building and rasterising paths again. The owner invalidates it
// whenever its data, range, look, scale or transforms change; size and pixel scale are checked
// here.
class LayerImageCache
{
public:
    // Any thread: the updater calls it with the swap of the draw data.
    void invalidate() noexcept { ++version; }

    // Message thread: draws through the cache. A drawing whose inputs changed since the previous
    // paint is drawn directly (a scrolling history would only pay for the image); once a paint
    // finds nothing changed since the previous one, the drawing is kept and copied from then on.
    template <typename Render> void draw (juce::Graphics& g, int width, int height, Render&& render)
    {
        const auto current = version.load();
        const bool settled = current == lastSeenVersion;
        lastSeenVersion = current;
        if (!settled)
        {
            render (g);
            return;
        }

        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int w = juce::roundToInt ((float)width * scale);
        const int h = juce::roundToInt ((float)height * scale);
        if (w <= 0 || h <= 0)
            return;
        if (!image.isValid() || current != drawnVersion || scale != drawnScale || w != image.getWidth() ||
            h != image.getHeight())
        {
            if (image.isValid() && image.getWidth() == w && image.getHeight() == h)
                image.clear (image.getBounds());
            else
                image = juce::Image (juce::Image::ARGB, w, h, true);
            juce::Graphics rendering (image);
            rendering.addTransform (juce::AffineTransform::scale (scale));
            render (rendering);
            drawnVersion = current;
            drawnScale = scale;
        }
        if (scale == 1.0f)
            g.drawImageAt (image, 0, 0);
        else
            g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, (float)width, (float)height));
    }

private:
    std::atomic<unsigned> version{0};
    unsigned lastSeenVersion = ~0u;
    unsigned drawnVersion = 0;
    float drawnScale = 0.0f;
    juce::Image image;
};
