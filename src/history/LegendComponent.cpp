/*
 * Lays out and paints the legend's rows and handles its dragging, resizing and fading. Text widths
 * are measured once per string, as fractions of the font height, and cached. Column widths are
 * those cached ratios scaled to the row height, so the preferred width grows in proportion to the
 * height. Setting a row resizes the legend to that preferred width, and the constrainer keeps the
 * same proportion while the corner is dragged. Moves and resizes repaint the area under the legend
 * through the parent inspection layer, because the legend floats over it.
 */
#include "history/LegendComponent.h"

#include "history/InspectionLayer.h"

#include <cmath>

namespace
{
// All values share one width, measured from widestValue under this key, so a changing number never
// changes the column.
const juce::String valueKey ("value");
const juce::String widestValue ("-999.9");
constexpr int handleWidth = 10;
constexpr float marginWidth = 10.0f;

// A colour darkened the way the grip lines are: each channel times 5/7, truncated.
juce::Colour darkenedTwice (juce::Colour c)
{
    // Two passes leave each channel at about half its value: a channel of 85 becomes 60, then 42.
    for (int i = 0; i < 2; ++i)
        c = juce::Colour ((juce::uint8) (c.getRed() * 0.71428573f),
                          (juce::uint8) (c.getGreen() * 0.71428573f),
                          (juce::uint8) (c.getBlue() * 0.71428573f), c.getAlpha());
    return c;
}
} // namespace

void LegendComponent::DrawHandleUpdater::mouseEnter (const juce::MouseEvent&)
{
    legend.setResizerShown (true);
}

void LegendComponent::DrawHandleUpdater::mouseExit (const juce::MouseEvent&)
{
    legend.setResizerShown (false);
}

void LegendComponent::CustomConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                      const juce::Rectangle<int>&,
                                                      const juce::Rectangle<int>&, bool isStretchingTop,
                                                      bool isStretchingLeft, bool isStretchingBottom,
                                                      bool isStretchingRight)
{
    const auto* parent = legend.getParentComponent();
    // Without a parent, the bounds' own right and bottom edges act as the limit, so nothing is
    // cut.
    const int parentWidth = parent != nullptr ? parent->getWidth() : bounds.getRight();
    const int parentHeight = parent != nullptr ? parent->getHeight() : bounds.getBottom();

    // Any stretching flag means the corner is being dragged; with none set, the legend is being
    // moved.
    if (isStretchingTop || isStretchingLeft || isStretchingBottom || isStretchingRight)
    {
        const int height = juce::jmax (bounds.getHeight(), getMinimumHeight());
        // The preferred width at the new height, which keeps the rows' proportions.
        const int preferred = legend.getPreferredBounds (height).getWidth();
        // The width is cut to the room between the legend's left edge and the parent's right edge.
        // Example: preferred 200 at height 100 with only 150 of room gives width 150 and height
        // round(150 × 100 / 200) = 75.
        const int width = juce::jmax (0, juce::jmin (preferred, parentWidth - bounds.getX()));
        // The height follows the width at the rows' own aspect ratio.
        const int newHeight =
            preferred > 0 ? juce::jmax (0, juce::roundToInt ((double)width * height / preferred)) : height;
        bounds.setSize (width, newHeight);
        return;
    }

    // A move keeps the size, shrinking it only where it exceeds the parent, and clamps the
    // position so the legend stays wholly inside.
    bounds.setSize (juce::jmin (bounds.getWidth(), parentWidth),
                    juce::jmin (bounds.getHeight(), parentHeight));
    bounds.setPosition (juce::jlimit (0, juce::jmax (0, parentWidth - bounds.getWidth()), bounds.getX()),
                        juce::jlimit (0, juce::jmax (0, parentHeight - bounds.getHeight()), bounds.getY()));
}

LegendComponent::LegendComponent() : font ("lato", "light", 13.0f)
{
    constrainer.setMinimumSize (80, 60);
    setAlwaysOnTop (true);
    addChildComponent (resizer);
    // Children are included, so the pointer entering the resizer or any other child still reaches
    // the updater.
    addMouseListener (&handleUpdater, true);
    setBounds (0, 0, 80, 60);
}

LegendComponent::~LegendComponent()
{
    removeMouseListener (&handleUpdater);
}

float LegendComponent::textWidth (const juce::String& text)
{
    // Widths are stored rounded up and divided by the font height, so they scale linearly to any
    // row height.
    return std::ceil (font.getStringWidthFloat (text)) / font.getHeight();
}

bool LegendComponent::setRow (const juce::Identifier& id, const std::string& label,
                              const juce::String& valueText, const juce::String& unitText, int colour)
{
    const Row row{juce::String (label), valueText, unitText, colour};
    const auto key = id.toString();
    const auto found = rows.find (key);
    // An unchanged row returns early, so repeated identical updates cause no layout and no
    // repaint.
    if (found != rows.end() && found->second == row)
        return false;

    // Each distinct string is measured only the first time it is seen. A label is measured with
    // its separator appended but stored under the bare label.
    const auto measure = [this] (const juce::String& key, const juce::String& text)
    {
        if (textWidths.find (key) == textWidths.end())
            textWidths[key] = textWidth (text);
    };
    measure (row.label, row.label + juce::String (separator));
    measure (row.unitText, row.unitText);
    measure (valueKey, widestValue);

    rows[key] = row;
    updateColumnWidths();
    // The width follows the rows at the current height; the height is left as it is.
    const int preferred = getPreferredBounds (getHeight()).getWidth();
    if (preferred != getWidth())
        setBounds (0, 0, preferred, getHeight());
    // The parent is asked to repaint underneath only while the legend is shown.
    if (isVisible())
        repaintUnderneath (getBounds());
    repaint();
    return true;
}

LegendComponent::Widths LegendComponent::columnWidthsFor (int height) const
{
    Widths w;
    // With no rows, all three widths stay zero.
    if (rows.empty())
        return w;
    const auto stored = [this] (const juce::String& key)
    {
        const auto found = textWidths.find (key);
        return found != textWidths.end() ? found->second : 0.0f;
    };
    for (const auto& [key, row] : rows)
    {
        w.label = juce::jmax (w.label, stored (row.label));
        // Every row gets the same value width, the one measured from widestValue.
        w.value = juce::jmax (w.value, stored (valueKey));
        w.unit = juce::jmax (w.unit, stored (row.unitText));
    }
    // s is the pixel height of one row. Example: height 60 with 3 rows gives s = 20, so a label
    // ratio of 2.5 becomes 50 pixels. Units are further scaled by unitSizeFactor because they are
    // drawn in the smaller font.
    const float s = (float)height / (float)rows.size();
    return {w.label * s, w.value * s, w.unit * s * unitSizeFactor};
}

juce::Rectangle<int> LegendComponent::getPreferredBounds (int height) const
{
    if (rows.empty())
        return {0, 0, 0, height};
    const auto w = columnWidthsFor (height);
    const int width = (int)std::ceil (w.label + w.value + w.unit + 2.0f * marginWidth);
    // Never narrower than the drag handle.
    return {0, 0, juce::jmax (width, handleWidth), height};
}

void LegendComponent::setResizerShown (bool shown)
{
    if (resizer.isVisible() == shown)
        return;
    resizer.setVisible (shown);
    repaint();
    repaintUnderneath (getBounds());
}

void LegendComponent::resized()
{
    // The resizer takes the bottom right corner, at most 10 pixels square and smaller when the
    // legend is.
    const int corner = juce::jmin (getWidth(), 10);
    resizer.setBounds (getWidth() - corner, getHeight() - juce::jmin (getHeight(), 10), corner,
                       juce::jmin (getHeight(), 10));
    // The drag handle is the left strip, up to 10 pixels wide, over the full height.
    dragHandleArea = {0, 0, juce::jmin (getWidth(), handleWidth), getHeight()};
    updateColumnWidths();
}

void LegendComponent::updateColumnWidths()
{
    const auto w = columnWidthsFor (getHeight());
    labelColumnWidth = w.label;
    valueColumnWidth = w.value;
    unitColumnWidth = w.unit;
    margin = marginWidth;
}

void LegendComponent::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    g.setColour (juce::Colour (0xff1b2028));
    g.fillRect (g.getClipBounds());
    g.setColour (juce::Colour (0xff555b64));
    g.drawRect (0, 0, width, height, 1);

    const auto handle = dragHandleArea.toFloat();
    // The handle and its two grip lines show only together with the resizer, which is while the
    // mouse is over the legend.
    if (resizer.isVisible())
    {
        g.setColour (juce::Colour (0xff555b64));
        g.fillRect (dragHandleArea);
        g.setColour (darkenedTwice (juce::Colour (0xff555b64)));
        const float top = handle.getY() + 0.27f * handle.getHeight();
        const float length = 0.46f * handle.getHeight();
        for (const float at : {0.27f, 0.73f})
        {
            const int x = juce::roundToInt (handle.getX() + at * handle.getWidth());
            g.fillRect ((float)x, top, 1.0f, length);
        }
    }

    const int n = (int)rows.size();
    if (n == 0)
        return;
    // Half the resizer width serves as the inset of the text area at the sides and top and bottom.
    const int t = resizer.getWidth() / 2;
    const int handleW = dragHandleArea.getWidth();
    // avail is the width right of the handle. The label column takes its share first, then the
    // gap, then the unit column, each from what is left. Value text is right-aligned at the unit
    // column's left edge.
    const int avail = juce::jmax (juce::jmax (width - handleW, 0) - 2 * t, 0);
    // Rows share the height equally; integer division drops the remainder.
    const int rowHeight = juce::jmax (height - 2 * t, 0) / n;
    const int labelColumn = juce::jmin (avail, juce::roundToInt (labelColumnWidth));
    const int rest = avail - labelColumn;
    const int gap = juce::jmin (rest, juce::roundToInt (margin));
    const int unitColumn = juce::jmin (rest - gap, juce::roundToInt (unitColumnWidth));
    const int right = handleW + t + avail;

    auto rowFont = font.withHeight ((float)rowHeight);
    auto unitFont = font.withHeight (unitSizeFactor * (float)rowHeight);
    int index = 0;
    for (const auto& [key, row] : rows)
    {
        const auto colour = juce::Colour ((juce::uint32)row.colour);
        // A colour with zero alpha draws in the border colour instead of being invisible.
        g.setColour (colour.getAlpha() == 0 ? juce::Colour (0xff555b64) : colour);
        // Each row's baseline sits one descent above the row's bottom edge, with rows counted down
        // from the top inset.
        const int baseline =
            t + juce::roundToInt ((float)(index * rowHeight) - rowFont.getDescent()) + rowHeight;
        g.setFont (rowFont);
        // The label is right-aligned at the end of the label column, and the unit at the right
        // edge of the text area.
        g.drawSingleLineText (row.label + juce::String (separator), handleW + t + labelColumn, baseline,
                              juce::Justification::right);
        g.drawSingleLineText (row.valueText, right - unitColumn, baseline, juce::Justification::right);
        g.setFont (unitFont);
        g.drawSingleLineText (row.unitText, right, baseline, juce::Justification::right);
        ++index;
    }
}

void LegendComponent::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (dragHandleArea.contains (e.getPosition()) ? juce::MouseCursor::DraggingHandCursor
                                                              : juce::MouseCursor::NormalCursor);
}

void LegendComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown())
    {
        // In fifths, so that rounding never skips a step: 1.0, 0.8, ... 0.2, then 1.0 again.
        int level = juce::roundToInt (getAlpha() * 5.0f) - 1;
        // At alpha 0.2 the level computes to 0, which wraps to 5.
        if (level < 1)
            level = 5;
        setAlpha ((float)level / 5.0f);
        return;
    }
    // Only a press inside the handle strip starts a drag; a press elsewhere does nothing.
    if (dragHandleArea.contains (e.getPosition()))
    {
        dragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        dragger.startDraggingComponent (this, e);
    }
}

void LegendComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const auto before = getBounds();
    dragger.dragComponent (this, e, &constrainer);
    // The union of the old and new bounds is repainted underneath, so the spot the legend left is
    // redrawn too.
    repaintUnderneath (before.getUnion (getBounds()));
}

void LegendComponent::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void LegendComponent::broughtToFront()
{
    // Runs the current bounds through the constrainer as a move, pulling the legend back inside a
    // parent that may have shrunk.
    constrainer.setBoundsForComponent (this, getBounds(), false, false, false, false);
}

void LegendComponent::repaintUnderneath (juce::Rectangle<int> area)
{
    // Only an InspectionLayer parent is asked to repaint; under any other parent nothing happens.
    if (auto* layer = dynamic_cast<InspectionLayer*> (getParentComponent()))
        layer->repaintArea (area);
}
