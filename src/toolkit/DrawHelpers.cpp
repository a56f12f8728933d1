/*
 * Draws the toolkit's boxes from a stack of enabled and disabled appearance pairs, and offers
 * stateless helpers for arrows, images, rounded boxes, edge shading, text outlines and pixel to
 * millimetre conversion. A box is built as a path whose corners are squared where edges connect to
 * neighbours. It is then filled, shaded with gradients along its unconnected top, left and right
 * edges, and outlined half a pixel inside its bounds. The stack always keeps at least one
 * configuration, so current() is always valid. ScopedConfiguration pushes a copy for temporary
 * changes and pops it when it goes out of scope.
 */
#include "toolkit/DrawHelpers.h"

#include <cmath>

namespace vantor
{
namespace
{
// Scales only the HSB brightness, so hue and saturation stay; the disabled look is built from
// this.
juce::Colour halfBrightness (juce::Colour c)
{
    return c.withBrightness (c.getBrightness() * 0.5f);
}

// Gradients and tiled images count as visible whatever their colours; a plain colour counts only
// with non-zero alpha.
bool isVisible (const juce::FillType& fill)
{
    return fill.isGradient() || fill.isTiledImage() || fill.colour.getAlpha() != 0;
}

// A gradient from the colour at the edge to transparent black `size` pixels inside it. Edges are
// the justification flags 1 left, 2 right, 8 top, 16 bottom; the far edges are measured from the
// path's right and bottom so that a box that does not start at the origin is shaded where it is.
bool makeEdgeGradient (const juce::Path& path, int edge, float size, juce::Colour colour,
                       juce::ColourGradient& gradient)
{
    auto b = path.getBounds();
    juce::Point<float> from, to;
    switch (edge)
    {
    case juce::Justification::left:
        // The near edges start at the origin, not at the bounds: for bounds starting at x 20 and
        // size 5, the gradient spans x 0 to 25.
        from = {0.0f, 0.0f};
        to = {b.getX() + size, 0.0f};
        break;
    case juce::Justification::right:
        // Example: with bounds right at 100 and size 5, the colour sits at x 100 and fades to
        // transparent at x 95.
        from = {b.getRight(), 0.0f};
        to = {b.getRight() - size, 0.0f};
        break;
    case juce::Justification::top:
        from = {0.0f, 0.0f};
        to = {0.0f, b.getY() + size};
        break;
    case juce::Justification::bottom:
        from = {0.0f, b.getBottom()};
        to = {0.0f, b.getBottom() - size};
        break;
    default:
        // Any other value, including combined flags, draws nothing.
        return false;
    }
    // A gradient between two equal points has no direction for the renderer to divide by.
    if (from == to)
        return false;
    gradient = juce::ColourGradient (colour, from, juce::Colours::transparentBlack, to, false);
    return true;
}
} // namespace

DrawHelpers::ScopedConfiguration::ScopedConfiguration (DrawHelpers& h) : helpers (h)
{
    // The new top is a copy, so any changes made through current() are discarded by the pop.
    helpers.push();
}

DrawHelpers::ScopedConfiguration::~ScopedConfiguration()
{
    helpers.pop();
}

DrawHelpers::Configuration DrawHelpers::createDefaultConfiguration()
{
    Appearance a;
    a.fillColour = juce::Colour (0xff333333);
    a.topShadeColour = juce::Colour (0xff171817);
    a.sideShadeColour = juce::Colour (0xff171817);
    a.outlineColour = juce::Colour (0xff666666);
    a.highlightedOutlineColour = juce::Colour (0xffa5a5a5);
    a.downOutlineColour = juce::Colour (0xfff1f1f1);
    a.cornerRadius = 4;
    a.shadeSize = 5.0f;
    a.outlineThickness = 1.0f;

    // Corner radius, shade size and outline thickness are shared; only the six colours are
    // darkened for the disabled half.
    Appearance d = a;
    for (auto* c : {&d.fillColour, &d.topShadeColour, &d.sideShadeColour, &d.outlineColour,
                    &d.highlightedOutlineColour, &d.downOutlineColour})
        *c = halfBrightness (*c);
    return {a, d};
}

DrawHelpers::DrawHelpers()
{
    // Seeds the one entry that pop() never removes.
    stack.push_back (createDefaultConfiguration());
}

void DrawHelpers::push()
{
    // Copies the top, so the pushed level starts from the current style.
    stack.push_back (stack.back());
}

void DrawHelpers::pop()
{
    // An unmatched pop is ignored, so current() always has an entry to read.
    if (stack.size() > 1)
        stack.pop_back();
}

DrawHelpers::Appearance DrawHelpers::getAppearance (bool enabled) const
{
    return enabled ? current().enabled : current().disabled;
}

juce::Colour DrawHelpers::getOutlineColour (bool down, bool highlighted, bool enabled) const
{
    auto a = getAppearance (enabled);
    // Pressed takes precedence over highlighted, which takes precedence over the plain outline
    // colour.
    return down ? a.downOutlineColour : (highlighted ? a.highlightedOutlineColour : a.outlineColour);
}

juce::Path DrawHelpers::createBoxPath (juce::Rectangle<float> b, int edges, bool enabled) const
{
    const bool left = (edges & juce::Button::ConnectedOnLeft) != 0;
    const bool right = (edges & juce::Button::ConnectedOnRight) != 0;
    const bool top = (edges & juce::Button::ConnectedOnTop) != 0;
    const bool bottom = (edges & juce::Button::ConnectedOnBottom) != 0;
    const auto r = (float)getAppearance (enabled).cornerRadius;
    juce::Path p;
    // A corner is rounded only when neither adjacent edge is connected: with ConnectedOnLeft set,
    // the top-left and bottom-left corners are square and the right corners are round.
    p.addRoundedRectangle (b.getX(), b.getY(), b.getWidth(), b.getHeight(), r, r, !(left || top),
                           !(right || top), !(left || bottom), !(right || bottom));
    return p;
}

void DrawHelpers::drawBox (juce::Graphics& g, juce::Rectangle<float> bounds, bool down, bool highlighted,
                           bool enabled, int edges) const
{
    // Order matters: the fill goes first, shading over it and the outline last on top. The bottom
    // edge is never shaded.
    auto path = createBoxPath (bounds, edges, enabled);
    fillBox (g, path, enabled);
    if ((edges & juce::Button::ConnectedOnTop) == 0)
        shadeEdge (g, path, juce::Justification::top, enabled);
    if ((edges & juce::Button::ConnectedOnLeft) == 0)
        shadeEdge (g, path, juce::Justification::left, enabled);
    if ((edges & juce::Button::ConnectedOnRight) == 0)
        shadeEdge (g, path, juce::Justification::right, enabled);
    strokeOutline (g, path, down, highlighted, enabled);
}

void DrawHelpers::drawBox (juce::Graphics& g, juce::Rectangle<float> bounds, bool down, bool highlighted,
                           int edges) const
{
    // Shorthand for an enabled box.
    drawBox (g, bounds, down, highlighted, true, edges);
}

void DrawHelpers::fillBox (juce::Graphics& g, const juce::Path& path, bool enabled) const
{
    g.setColour (getAppearance (enabled).fillColour);
    g.fillPath (path);
}

void DrawHelpers::shadeEdges (juce::Graphics& g, const juce::Path& path, bool enabled) const
{
    for (auto edge : {juce::Justification::top, juce::Justification::left, juce::Justification::right})
        shadeEdge (g, path, edge, enabled);
}

void DrawHelpers::shadeEdge (juce::Graphics& g, const juce::Path& path, int edge, bool enabled) const
{
    auto a = getAppearance (enabled);
    // The top edge uses its own shade colour; left and right share the side colour.
    fillEdgeGradient (g, path, edge, a.shadeSize,
                      edge == juce::Justification::top ? a.topShadeColour : a.sideShadeColour);
}

juce::Path DrawHelpers::insetForOutline (const juce::Path& path)
{
    auto b = path.getBounds();
    // Example: bounds 0,0 10x10 become 0.5,0.5 9x9, so the path is scaled by 0.9 and a 1-pixel
    // stroke stays within the original bounds. Sizes clamp at zero.
    juce::Rectangle<float> target (b.getX() + 0.5f, b.getY() + 0.5f, std::max (0.0f, b.getWidth() - 1.0f),
                                   std::max (0.0f, b.getHeight() - 1.0f));
    juce::Path p (path);
    // A path with zero width or height cannot be scaled by a ratio and is returned unchanged.
    if (b.getWidth() > 0.0f && b.getHeight() > 0.0f)
        p.applyTransform (juce::AffineTransform::translation (-b.getX(), -b.getY())
                              .scaled (target.getWidth() / b.getWidth(), target.getHeight() / b.getHeight())
                              .translated (target.getX(), target.getY()));
    return p;
}

void DrawHelpers::strokeOutline (juce::Graphics& g, const juce::Path& path, bool down, bool highlighted,
                                 bool enabled) const
{
    g.setColour (getOutlineColour (down, highlighted, enabled));
    // Mitered joins keep the box corners sharp.
    g.strokePath (insetForOutline (path),
                  juce::PathStrokeType (getAppearance (enabled).outlineThickness,
                                        juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void DrawHelpers::drawArrow (juce::Graphics& g, juce::Rectangle<float> box, const juce::Colour& colour,
                             float scale, float heightRatio, bool pointDown)
{
    g.setColour (colour);
    juce::Path p;
    // A triangle one unit wide pointing up, with its apex at (0.5, 0) and its base at y
    // heightRatio; the flip about heightRatio makes it point down within the same height.
    p.addTriangle (0.5f, 0.0f, 1.0f, heightRatio, 0.0f, heightRatio);
    if (pointDown)
        p.applyTransform (juce::AffineTransform::verticalFlip (heightRatio));
    // Nothing is drawn for an empty box or a non-positive height ratio.
    if (box.isEmpty() || heightRatio <= 0.0f)
        return;
    // Fits the path to the box keeping its proportions, centred, then scales by scale about its
    // own centre, so values below 1 shrink the arrow inside the box.
    p.applyTransform (p.getTransformToScaleToFit (box, true, juce::Justification::centred));
    auto c = p.getBounds().getCentre();
    p.applyTransform (juce::AffineTransform::scale (scale, scale, c.x, c.y));
    g.fillPath (p);
}

void DrawHelpers::drawImageCentredFitting (juce::Graphics& g, const juce::Image& image,
                                           juce::Rectangle<int> box)
{
    if (!image.isValid())
        return;
    int w = image.getWidth(), h = image.getHeight();
    // Halves both sides until the image fits: for example, 400x300 in a 120x100 box goes to
    // 200x150, then 100x75. Integer halving can reach zero, which also ends the loop.
    while ((w > box.getWidth() || h > box.getHeight()) && (w > 0 || h > 0))
    {
        w /= 2;
        h /= 2;
    }
    // Nothing is drawn if halving reached zero on either side.
    if (w <= 0 || h <= 0)
        return;
    auto target = juce::Rectangle<int> (w, h).withCentre (box.getCentre());
    // The saved state restores the resampling quality after the draw.
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The final true fills the image's alpha channel with the current brush, so the image acts as
    // a mask in the current colour.
    g.drawImage (image, target.getX(), target.getY(), w, h, 0, 0, image.getWidth(), image.getHeight(), true);
}

void DrawHelpers::drawImageAsMask (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> box,
                                   juce::RectanglePlacement placement)
{
    if (image.isValid() && !box.isEmpty())
        g.drawImage (image, box.toFloat(), placement, true);
}

void DrawHelpers::drawRoundedBox (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                                  float outlineThickness, juce::FillType fill, juce::FillType outline,
                                  float shadeSize, juce::Colour shadeColour)
{
    // Empty areas are skipped before any path is built.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;
    juce::Path p;
    p.addRoundedRectangle (area, cornerRadius);
    if (isVisible (fill))
    {
        g.setFillType (fill);
        g.fillPath (p);
    }
    if (shadeSize > 0.0f && shadeColour.getAlpha() != 0)
    {
        auto b = p.getBounds();
        // The side shades use half the shade colour's alpha, rounded: alpha 200 gives 100.
        auto side = shadeColour.withAlpha (
            (juce::uint8)std::min (255, juce::roundToInt (shadeColour.getAlpha() / 2.0)));
        // As with the edge gradients, the top and left shades run from the origin to the box's top
        // or left plus shadeSize; the right shade fades inward from the right edge.
        g.setGradientFill (juce::ColourGradient (shadeColour, 0.0f, 0.0f,
                                                 shadeColour.withAlpha ((juce::uint8)0), 0.0f,
                                                 b.getY() + shadeSize, false));
        g.fillPath (p);
        g.setGradientFill (juce::ColourGradient (side, 0.0f, 0.0f, side.withAlpha ((juce::uint8)0),
                                                 b.getX() + shadeSize, 0.0f, false));
        g.fillPath (p);
        g.setGradientFill (juce::ColourGradient (side, b.getRight(), 0.0f, side.withAlpha ((juce::uint8)0),
                                                 b.getRight() - shadeSize, 0.0f, false));
        g.fillPath (p);
    }
    // No outline is drawn when it would use the same fill as the box.
    if (outlineThickness > 0.0f && outline != fill)
    {
        g.setFillType (outline);
        g.strokePath (insetForOutline (p), juce::PathStrokeType (outlineThickness));
    }
}

void DrawHelpers::fillEdgeGradient (juce::Graphics& g, const juce::Path& path, int edge, float size,
                                    juce::Colour colour)
{
    juce::ColourGradient gradient;
    // Invalid edges or degenerate gradients leave the graphics untouched.
    if (!makeEdgeGradient (path, edge, size, colour, gradient))
        return;
    g.setGradientFill (gradient);
    g.fillPath (path);
}

juce::Path DrawHelpers::createTextPath (const juce::String& text, const juce::Font& font,
                                        juce::Rectangle<float> box, int justification)
{
    juce::GlyphArrangement glyphs;
    // A very large width keeps the text on one line, laid out from the origin.
    glyphs.addJustifiedText (font, text, 0.0f, 0.0f, 1.0e10f, juce::Justification::left);
    juce::Path p;
    glyphs.createPath (p);
    if (p.isEmpty() || box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return {};

    auto b = p.getBounds();
    // The larger overflow ratio picks one uniform scale: glyphs of 200x20 in a 100x40 box give d 2
    // and become 100x10. Text that already fits is never enlarged.
    const float d = std::max (b.getHeight() / box.getHeight(), b.getWidth() / box.getWidth());
    if (d > 1.0f)
        p.applyTransform (juce::AffineTransform::scale (1.0f / d));

    b = p.getBounds();
    float dx, dy;
    // Left wins over right and top over bottom if both are set; with neither, the text is centred
    // on that axis.
    if ((justification & juce::Justification::left) != 0)
        dx = box.getX() - b.getX();
    else if ((justification & juce::Justification::right) != 0)
        dx = box.getRight() - b.getRight();
    else
        dx = box.getCentreX() - b.getCentreX();
    if ((justification & juce::Justification::top) != 0)
        dy = box.getY() - b.getY();
    else if ((justification & juce::Justification::bottom) != 0)
        dy = box.getBottom() - b.getBottom();
    else
        dy = box.getCentreY() - b.getCentreY();
    p.applyTransform (juce::AffineTransform::translation (dx, dy));
    return p;
}

namespace
{
struct ScreenMetrics
{
    // Fallbacks used when no display contains the point, or when the display reports a
    // non-positive dpi or scale.
    double dpi = 300.0;
    double scale = 1.0;
};

ScreenMetrics metricsAt (juce::Point<int> position)
{
    ScreenMetrics m;
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (position))
        if (display->dpi > 0.0 && display->scale > 0.0)
            m = {display->dpi, display->scale};
    return m;
}
} // namespace

double DrawHelpers::pixelsToMillimetres (double pixels, juce::Point<int> screenPosition)
{
    auto m = metricsAt (screenPosition);
    // Multiplying by scale turns logical pixels into physical ones before dividing by dots per
    // inch: at 96 dpi and scale 1, 96 pixels give 25.4 mm.
    return pixels * 25.4 * m.scale / m.dpi;
}

double DrawHelpers::millimetresToPixels (double millimetres, juce::Point<int> screenPosition)
{
    auto m = metricsAt (screenPosition);
    // The inverse of pixelsToMillimetres for the same point.
    return m.dpi * millimetres / (m.scale * 25.4);
}

} // namespace vantor
