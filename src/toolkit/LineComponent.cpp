/*
 * Draws a line whose end points are stored as expression strings. They are evaluated at each paint
 * against the component's current width and height, so the line follows every resize without any
 * recalculation. create fills the fields and makes the component opaque only when the background
 * is opaque. createHorizontal gives a 1-pixel line across the vertical middle.
 */
#include "toolkit/LineComponent.h"

namespace
{
// Answers "width" and "height" from the component's current size and hands any other symbol to the
// base scope.
struct SizeScope : juce::Expression::Scope
{
    explicit SizeScope (const juce::Component& c) : component (c) {}
    juce::Expression getSymbolValue (const juce::String& symbol) const override
    {
        if (symbol == "width")
            return juce::Expression ((double)component.getWidth());
        if (symbol == "height")
            return juce::Expression ((double)component.getHeight());
        return juce::Expression::Scope::getSymbolValue (symbol);
    }
    const juce::Component& component;
};
} // namespace

std::unique_ptr<LineComponent> LineComponent::create (const juce::String& x1, const juce::String& y1,
                                                      const juce::String& x2, const juce::String& y2,
                                                      int thickness, juce::Colour line,
                                                      juce::Colour background)
{
    auto c = std::make_unique<LineComponent>();
    c->startX = x1;
    c->startY = y1;
    c->endX = x2;
    c->endY = y2;
    c->thickness = thickness;
    c->lineColour = line;
    c->backgroundColour = background;
    c->setOpaque (background.isOpaque());
    return c;
}

std::unique_ptr<LineComponent> LineComponent::createHorizontal (juce::Colour line, juce::Colour background)
{
    return create ("0", "height / 2", "width", "height / 2", 1, line, background);
}

float LineComponent::resolve (const juce::String& expression) const
{
    // Our own fixed expressions; an unknown symbol evaluates to 0 rather than throwing further.
    juce::String error;
    const juce::Expression e (expression, error);
    // A parse error makes this coordinate 0, so a bad expression draws toward the origin instead
    // of failing the paint.
    if (error.isNotEmpty())
        return 0.0f;
    try
    {
        return (float)e.evaluate (SizeScope (*this));
    }
    catch (...)
    {
        return 0.0f;
    }
}

void LineComponent::paint (juce::Graphics& g)
{
    // A fully transparent background skips the fill, so the parent shows through.
    if (backgroundColour.getAlpha() != 0)
        g.fillAll (backgroundColour);
    g.setColour (lineColour);
    g.drawLine (resolve (startX), resolve (startY), resolve (endX), resolve (endY), (float)thickness);
}
