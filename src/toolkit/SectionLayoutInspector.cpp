/*
 * Draws a debug overlay over a target component that outlines every shown section of a layout
 * tree. The overlay lets clicks through to the target except on its toggle button. A 50 ms timer
 * keeps it at the target's size and repaints it, and stops once the target is gone. While the
 * toggle is on, paint gives each section a random colour that it keeps across repaints. It
 * outlines each section relative to the root, draws the ones under the mouse thicker, and shows a
 * text box with the name, bounds and own limits of the deepest hovered one.
 */
#include "toolkit/SectionLayoutInspector.h"

using vantor::Layout::Section;

namespace
{
// Pre-order, parents before children, so the last hovered section found in paint is the innermost
// one.
void collect (Section& section, juce::Array<Section*>& out)
{
    out.add (&section);
    for (auto* child : section.getChildren())
        collect (*child, out);
}

bool shownWithAncestors (const Section& section)
{
    // Any ancestor that isn't visible hides the section, matching the section's own
    // effective-visibility rule.
    for (auto* s = &section; s != nullptr; s = s->getParent())
        if (s->getVisibility() != vantor::Layout::visible)
            return false;
    return true;
}
} // namespace

SectionLayoutInspector::SectionLayoutInspector (juce::Component& targetComponent, Section* rootSection)
    : target (&targetComponent), root (rootSection)
{
    // Clicks go through to the target, except on the toggle button.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (enabled);
    setAlwaysOnTop (true);
    targetComponent.addAndMakeVisible (this);
    setBounds (targetComponent.getLocalBounds());
    // The overlay receives no mouse events, so a regular repaint is what keeps the hover highlight
    // current.
    startTimer (50);
}

SectionLayoutInspector::~SectionLayoutInspector()
{
    stopTimer();
}

juce::Colour SectionLayoutInspector::getSectionColour (Section* section) const
{
    // A section without a colour yet gets the map's default value.
    return sectionColours[section];
}

void SectionLayoutInspector::resized()
{
    enabled.setBounds (4, 4, 80, 24);
}

void SectionLayoutInspector::timerCallback()
{
    if (auto* t = target.get())
    {
        // Follows the target's size on every tick, so no resize listener is needed.
        setBounds (0, 0, t->getWidth(), t->getHeight());
        repaint();
    }
    else
    {
        stopTimer();
    }
}

juce::String SectionLayoutInspector::rectangleText (juce::Rectangle<int> r)
{
    // The largest size stands for "unlimited" and is shown as "~": an unlimited maximum reads "0,
    // 0, ~, ~".
    auto extent = [] (int v)
    { return v == vantor::Layout::SectionLimits::maxSize ? juce::String ("~") : juce::String (v); };
    return juce::String (r.getX()) + ", " + juce::String (r.getY()) + ", " + extent (r.getWidth()) + ", " +
           extent (r.getHeight());
}

juce::StringArray SectionLayoutInspector::describe (Section& section)
{
    const auto& limits = section.getOwnLimits();
    // Uses the section's own limits, not the merged ones from getLimits; the rectangle carries
    // only sizes, so its position reads 0, 0.
    const juce::Rectangle<int> minSize (limits.effectiveWidth.min, limits.effectiveHeight.min);
    const juce::Rectangle<int> maxSize (limits.effectiveWidth.max, limits.effectiveHeight.max);
    return {section.getName(), rectangleText (section.getBounds()) + " | min " + rectangleText (minSize) +
                                   " | max " + rectangleText (maxSize)};
}

void SectionLayoutInspector::paint (juce::Graphics& g)
{
    if (!enabled.getToggleState() || root == nullptr)
        return;

    juce::Array<Section*> sections;
    collect (*root, sections);

    // The mouse in the overlay's own coordinates: the pointer relative to the top-level component,
    // less the overlay's position in it.
    auto* topLevel = getTopLevelComponent();
    // The overlay's origin in top-level coordinates, subtracted from the pointer to express it
    // locally.
    const auto offset = topLevel->getLocalPoint (this, juce::Point<int>());
    const auto mouse = topLevel->getMouseXYRelative() - offset;

    // Only sections without a colour draw one, so colours stay fixed while new sections get fresh
    // ones.
    juce::Random random (juce::Time::currentTimeMillis());
    for (auto* s : sections)
        if (!sectionColours.contains (s))
            sectionColours.set (
                s, juce::Colour::fromHSV (random.nextFloat(), 0.5f + 0.5f * random.nextFloat(), 1.0f, 1.0f));

    const auto rootPosition = root->getBounds().getPosition();
    Section* described = nullptr;
    for (auto* s : sections)
    {
        if (!shownWithAncestors (*s))
            continue;
        // Section bounds are drawn relative to the root's position.
        const auto r = s->getBounds() - rootPosition;
        const bool hovered = r.contains (mouse);
        g.setColour (sectionColours[s]);
        g.drawRect (r, hovered ? 3 : 1);
        // A later hovered section overrides an earlier one, so with pre-order collection the
        // innermost hovered section wins.
        if (hovered)
            described = s;
    }
    if (described == nullptr)
        return;

    const auto lines = describe (*described);
    const auto font = g.getCurrentFont();
    float widest = 0.0f;
    for (auto& line : lines)
        widest = std::max (widest, font.getStringWidthFloat (line));
    // The box is no wider or taller than the overlay, and jlimit then keeps it inside it next to
    // the mouse.
    const auto boxWidth = std::min ((int)std::ceil (widest), getWidth());
    const auto boxHeight = std::min ((int)std::ceil ((float)lines.size() * font.getHeight()), getHeight());
    const auto x = juce::jlimit (0, getWidth() - boxWidth, mouse.x);
    const auto y = juce::jlimit (0, getHeight() - boxHeight, mouse.y);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)0x80));
    g.fillRect (x, y, boxWidth, boxHeight);
    g.setColour (juce::Colours::white);
    for (int i = 0; i < lines.size(); ++i)
    {
        juce::GlyphArrangement glyphs;
        // Each line's baseline is one ascent below the box top plus one line height per earlier
        // line.
        glyphs.addJustifiedText (font, lines[i], (float)x,
                                 (float)y + font.getAscent() + (float)i * font.getHeight(), (float)getWidth(),
                                 juce::Justification::left);
        glyphs.draw (g);
    }
}
