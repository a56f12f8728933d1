#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

namespace vantor
{

// The toolkit draws its boxes, buttons, menus and sliders from one small set of style values kept
// on a stack, so that a look can change them for one drawing call and get the old ones back.
class DrawHelpers
{
public:
    struct Appearance
    {
        juce::Colour fillColour;
        juce::Colour topShadeColour;
        juce::Colour sideShadeColour;
        juce::Colour outlineColour;
        juce::Colour highlightedOutlineColour;
        juce::Colour downOutlineColour;
        int cornerRadius = 0;
        float shadeSize = 0.0f;
        float outlineThickness = 0.0f;
    };

    struct Configuration
    {
        Appearance enabled;
        Appearance disabled;
    };

    // Pushes a copy of the current configuration for the caller to change, and pops it again.
    class ScopedConfiguration
    {
    public:
        explicit ScopedConfiguration (DrawHelpers& helpers);
        virtual ~ScopedConfiguration();

    private:
        DrawHelpers& helpers;
        JUCE_DECLARE_NON_COPYABLE (ScopedConfiguration)
    };

    // The toolkit look's own colours; the disabled appearance is the same at half brightness.
    static Configuration createDefaultConfiguration();

    DrawHelpers();

    Configuration& current() { return stack.back(); }
    const Configuration& current() const { return stack.back(); }
    void push();
    void pop(); // never removes the last configuration
    size_t size() const { return stack.size(); }

    Appearance getAppearance (bool enabled) const;
    juce::Colour getOutlineColour (bool down, bool highlighted, bool enabled) const;

    // Connected edges are the framework's button flags (1 left, 2 right, 4 top, 8 bottom); a corner is
    // rounded only when neither of its edges is connected.
    juce::Path createBoxPath (juce::Rectangle<float> bounds, int connectedEdges, bool enabled) const;
    void drawBox (juce::Graphics& g, juce::Rectangle<float> bounds, bool down, bool highlighted, bool enabled,
                  int connectedEdges) const;
    void drawBox (juce::Graphics& g, juce::Rectangle<float> bounds, bool down, bool highlighted,
                  int connectedEdges) const;
    void fillBox (juce::Graphics& g, const juce::Path& path, bool enabled) const;
    void shadeEdges (juce::Graphics& g, const juce::Path& path, bool enabled) const; // top, left and right
    void shadeEdge (juce::Graphics& g, const juce::Path& path, int edge, bool enabled) const;
    void strokeOutline (juce::Graphics& g, const juce::Path& path, bool down, bool highlighted,
                        bool enabled) const;

    static void drawArrow (juce::Graphics& g, juce::Rectangle<float> box, const juce::Colour& colour,
                           float scale, float heightRatio, bool pointDown);
    // Draws the image as a mask at its full, half, quarter ... size, the first that fits the box.
    static void drawImageCentredFitting (juce::Graphics& g, const juce::Image& image,
                                         juce::Rectangle<int> box);
    static void drawImageAsMask (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> box,
                                 juce::RectanglePlacement placement);
    static void drawRoundedBox (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                                float outlineThickness, juce::FillType fill, juce::FillType outline,
                                float shadeSize, juce::Colour shadeColour);
    // Edge 1 left, 2 right, 8 top, 16 bottom.
    static void fillEdgeGradient (juce::Graphics& g, const juce::Path& path, int edge, float size,
                                  juce::Colour colour);
    // The glyph outlines of one line of text, scaled down to fit the box and placed by the flags.
    static juce::Path createTextPath (const juce::String& text, const juce::Font& font,
                                      juce::Rectangle<float> box, int justification);

    static double pixelsToMillimetres (double pixels, juce::Point<int> screenPosition);
    static double millimetresToPixels (double millimetres, juce::Point<int> screenPosition);

    // The outline sits on the half pixel inside the shape's bounds.
    static juce::Path insetForOutline (const juce::Path& path);

private:
    std::deque<Configuration> stack;
};

} // namespace vantor
