/*
 * Shared base for numeric readouts. It caches number glyphs, reads values, the unit and the
 * parameter name through the view's transforms, and offers drawing steps that subclasses combine:
 * a frame, a name row with chevron and separator, and number text with an optional underline.
 * Every repaint here covers the whole view under allActionId. The parameter name is kept as text
 * and refreshed when the name changes, on resize and when transforms change. Mouse-up goes to the
 * number, unit or name callbacks, tested in that order.
 */
#include "views/BaseNumericView.h"

#include "toolkit/StyleDrawing.h"

const juce::Identifier BaseNumericView::allActionId ("ALL");

namespace
{
const juce::Colour innerFill (0xff171b21);
const juce::Colour separatorColour (0xff41444f);

juce::Array<juce::juce_wchar> toCharacters (const char* text)
{
    juce::Array<juce::juce_wchar> result;
    for (auto* c = text; *c != 0; ++c)
        result.add (static_cast<juce::juce_wchar> (*c));
    return result;
}
} // namespace

// Passed to the glyph cache so these digits get their special handling while signs and points keep
// their own.
const juce::Array<juce::juce_wchar>& BaseNumericView::getFixedAdvanceDigits()
{
    static const auto digits = toCharacters ("0123456789");
    return digits;
}

// The cache also holds signs, the point and the letters of "inf"; any detected mouse movement
// repaints the whole view.
BaseNumericView::BaseNumericView()
    : glyphCache (juce::Font ("lato", "reqular", 16.0f), toCharacters ("0123456789+-.inf")),
      mouseMovement ([this] { repaintWhole (allActionId); })
{
    setOrientation (0);
    setColour (numberColourId, juce::Colour (0xffffffff));
    setColour (parameterNameColourId, juce::Colour (0xff8895a7));
    setColour (unitColourId, juce::Colour (0xff6c717f));
    setColour (frameColourId, juce::Colour (0x00000000));
}

BaseNumericView::~BaseNumericView() = default;

void BaseNumericView::setNumberUnderlined (bool shouldBeUnderlined)
{
    // An unchanged flag returns early, so no repaint happens.
    if (numberUnderlined == shouldBeUnderlined)
        return;
    numberUnderlined = shouldBeUnderlined;
    valueChanged (&NumericViewableIDs::numberDisplay);
}

juce::String BaseNumericView::getUnitText() const
{
    // A unit value, when present, wins over the scale's label.
    if (hasNumber (&NumericViewableIDs::unitName))
        return getValue (&NumericViewableIDs::unitName).toString();
    return juce::String (getScaleDescription().getLabel());
}

bool BaseNumericView::hasNumber (ViewableId id) const
{
    // Any non-void value counts, even one that isn't a number.
    return !getValueOr (id, juce::var()).isVoid();
}

bool BaseNumericView::isBelowScale (ViewableId id) const
{
    const auto start = getScaleDescription().getStartValue();
    const auto value = getValueOr (id, juce::var());
    // A missing value stands in as the scale start, so it is only below the scale if the
    // transforms move it there; with no transform, a start of -60 and a value of -70 gives true.
    const auto raw = value.isVoid() ? juce::var (start) : value;
    const auto shown = static_cast<float> (static_cast<double> (applyValueTransforms (id, raw)));
    return start > shown;
}

juce::String BaseNumericView::getNumberText (ViewableId id) const
{
    const auto shown =
        static_cast<float> (static_cast<double> (applyValueTransforms (id, getValueOr (id, {}))));
    // Formats with numberOfDecimals, so -23.456 with one decimal reads "-23.5".
    return juce::String (shown, numberOfDecimals);
}

void BaseNumericView::drawNumberText (const juce::String& text, juce::Rectangle<float> area,
                                      int justificationFlags, bool underlineAllowed, juce::Path& path) const
{
    path.clear();
    // Nonzero winding makes overlapping glyph and underline outlines fill solidly.
    path.setUsingNonZeroWinding (true);
    const auto target = roundEdges (area);
    // An empty area leaves the path empty.
    if (target.getWidth() <= 0 || target.getHeight() <= 0)
        return;
    glyphCache.getTextArea (text, target, juce::Justification (justificationFlags), true,
                            getFixedAdvanceDigits(), path);
    if (numberUnderlined && underlineAllowed && !path.isEmpty())
    {
        const auto b = path.getBounds();
        // A one-pixel underline 2 pixels below the text's bounds, added only if some text was
        // drawn.
        path.addLineSegment ({b.getX(), b.getBottom() + 2.0f, b.getRight(), b.getBottom() + 2.0f}, 1.0f);
    }
}

void BaseNumericView::valueChanged (ViewableId id)
{
    // Cached before the base call so the repaint it causes sees the new name.
    if (id == &NumericViewableIDs::parameterName)
        parameterNameText = readParameterName();
    ComponentView::valueChanged (id);
}

void BaseNumericView::viewResized()
{
    // The name that fits depends on the width.
    valueChanged (&NumericViewableIDs::parameterName);
}

void BaseNumericView::valueTransformsChanged()
{
    // A name transform added after the name was set rewrites it; a new reference moves the numbers.
    {
        // The cached name is written under the view's lock.
        const juce::ScopedLock sl (getLock());
        parameterNameText = readParameterName();
    }
    repaintWhole (allActionId);
}

void BaseNumericView::orientationChanged (int)
{
    // Switching orientation changes the layout, so it is recomputed.
    resized();
}

void BaseNumericView::scaleDescriptionChanged()
{
    repaintWhole (allActionId);
}

// Hover changes the name row's white outline, so the whole view repaints on enter and exit.
void BaseNumericView::mouseEnter (const juce::MouseEvent&)
{
    repaintWhole (allActionId);
}

void BaseNumericView::mouseExit (const juce::MouseEvent&)
{
    repaintWhole (allActionId);
}

void BaseNumericView::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Areas of ids the view doesn't show are ignored; only the first matching area fires.
    const auto inArea = [this, p] (ViewableId id)
    { return isViewable (id) && areaContains (getRepaintArea (id, {}, {}), p); };
    if (inArea (&NumericViewableIDs::numberDisplay))
        CallbackEntry<>::notifyAll (numberClickCallbacks);
    else if (inArea (&NumericViewableIDs::unitName))
        CallbackEntry<>::notifyAll (unitClickCallbacks);
    else if (inArea (&NumericViewableIDs::parameterName))
        CallbackEntry<>::notifyAll (parameterNameClickCallbacks);
}

juce::String BaseNumericView::getTooltip()
{
    const auto* name = &NumericViewableIDs::parameterName;
    // The tooltip shows over the name row, or anywhere when no name row is shown, and is empty
    // elsewhere.
    if (!isViewable (name) || areaContains (getRepaintArea (name, {}, {}), getMousePositionInView()))
        return juce::SettableTooltipClient::getTooltip();
    return {};
}

void BaseNumericView::colourChanged()
{
    scaleDescriptionChanged();
}

void BaseNumericView::repaintWhole (const juce::Identifier& actionId)
{
    repaintArea (actionId, {0, 0, getWidth(), getHeight()});
}

juce::String BaseNumericView::readParameterName() const
{
    // A missing name gives empty text rather than running the transforms.
    const auto name = getValueOr (&NumericViewableIDs::parameterName, juce::var());
    if (name.isVoid())
        return {};
    return applyValueTransforms (&NumericViewableIDs::parameterName, name).toString();
}

juce::Rectangle<int> BaseNumericView::drawFrame (juce::Graphics& g, juce::Colour borderColour, bool withFrame)
{
    const auto bounds = getLocalBounds();
    // Unclipped painting uses the full bounds; otherwise only the clip area is filled, and it is
    // returned for the later steps.
    const auto paintArea = isPaintingUnclipped() ? bounds : g.getClipBounds();
    const auto inner = bounds.reduced (4).getIntersection (paintArea);
    if (!inner.isEmpty())
    {
        g.setColour (innerFill);
        g.fillRect (inner);
    }
    Styles::fillBorder (g, paintArea, bounds, juce::BorderSize<int> (4), borderColour);
    // The one-pixel frame goes on top of the 4-pixel border.
    if (withFrame)
        Styles::fillBorder (g, paintArea, bounds, juce::BorderSize<int> (1), findColour (frameColourId));
    return paintArea;
}

void BaseNumericView::drawNameRow (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& name,
                                   const juce::Font& font, bool withChevron)
{
    const auto nameColour = findColour (parameterNameColourId);
    g.setFont (font);
    g.setColour (nameColour);
    g.drawText (name, row, juce::Justification::centred, true);
    // The chevron shows only when asked for and while the mouse has recently moved.
    if (!withChevron || !isMouseRecentlyMoved())
        return;
    const auto s = juce::jmin (row.getWidth(), row.getHeight());
    // Example: a 100 by 20 row gives s 20 and a 16 by 16 box 18 pixels from the row's right end
    // and 3 down.
    const juce::Rectangle<float> box ((float)(row.getX() + row.getWidth() - s + 2), (float)(row.getY() + 3),
                                      (float)juce::jmax (s - 4, 0),
                                      (float)juce::jmax (row.getHeight() - 4, 0));
    // Disabled views draw it at 30% of the name's alpha, so 255 becomes 77.
    const auto alpha =
        juce::jmin (255, juce::roundToInt (nameColour.getAlpha() * (isEnabled() ? 1.0f : 0.3f)));
    Styles::drawChevron (g, box, 0.5f, juce::Colour (0xe6171b21), nameColour.withAlpha ((juce::uint8)alpha));
}

void BaseNumericView::drawSeparator (juce::Graphics& g, juce::Rectangle<int> paintArea, int y)
{
    // Spans the width less 4 pixels on each side and is skipped when that is empty or outside the
    // paint area.
    const juce::Rectangle<int> line (4, y, getWidth() - 8, 1);
    if (line.getWidth() <= 0 || !line.intersects (paintArea))
        return;
    g.setColour (separatorColour);
    g.fillRect (line);
}

juce::Rectangle<int> BaseNumericView::drawNameRowWithSeparator (juce::Graphics& g, juce::Rectangle<int> paintArea,
                                                                const juce::Font& font)
{
    const auto nameRow = roundEdges (getRepaintArea (&NumericViewableIDs::parameterName, {}, {}));
    if (!nameRow.isEmpty() && nameRow.intersects (paintArea))
        drawNameRow (g, nameRow, parameterNameText, font, true);
    // The separator sits on the name row's top edge.
    drawSeparator (g, paintArea, nameRow.getY());
    if (isMouseOver (false))
    {
        g.setColour (juce::Colours::white);
        g.drawRect (nameRow, 1);
    }
    return nameRow;
}

bool BaseNumericView::areaContains (juce::Rectangle<float> area, juce::Point<int> p)
{
    // Half-open: a point on the right or bottom edge isn't inside, so an area 0 to 50 wide doesn't
    // hold x 50 and two touching areas never both match.
    return area.getX() <= (float)p.x && (float)p.x < area.getRight() && area.getY() <= (float)p.y &&
           (float)p.y < area.getBottom();
}

juce::Point<int> BaseNumericView::getMousePositionInView() const
{
    // Uses the global mouse position, so it works outside mouse events, as in getTooltip.
    return getLocalPoint (nullptr, juce::Desktop::getMousePosition());
}
