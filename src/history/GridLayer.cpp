/*
 * Draws a grid over a view: vertical time lines computed from the view's time range, and
 * horizontal value lines from the marks a converter derives from the scale description. Each
 * labelled line draws its text from an image held in one of two least-recently-used caches keyed
 * by that text. viewResized measures the label widths and calls colourChanged, which empties both
 * caches and rebuilds both grids. After that, value changes rebuild the time grid and scale
 * description changes rebuild the value grid. The rebuilds store lines with positions in logical
 * pixels and render any missing label images, while draw only reads those lines and images under
 * the view's hide and placement flags.
 */
#include "history/GridLayer.h"

#include "toolkit/StyleFunctions.h"

#include <cmath>

// Keys of the view values the layer reads; the constructor registers all of them with
// addViewableIds.
const juce::Identifier GridLayer::ViewableIDs::referenceTime ("referenceTime");
const juce::Identifier GridLayer::ViewableIDs::invertGridTimeLabels ("invertGridTimeLabels");
const juce::Identifier GridLayer::ViewableIDs::placeGridLabelLeftOffLine ("placeGridLabelLeftOffLine");
const juce::Identifier GridLayer::ViewableIDs::hideScaleLabels ("hideScaleLabels");
const juce::Identifier GridLayer::ViewableIDs::hideGrid ("hideGrid");
const juce::Identifier GridLayer::ViewableIDs::hideTimeLabels ("hideTimeLabels");

namespace
{
// Every character handed to the glyph set at construction; time and value labels are laid out from
// that set.
const juce::String gridCharacters ("0123456789:-+LUFSdBTP");

juce::Array<juce::juce_wchar> toCharacters (const juce::String& text)
{
    juce::Array<juce::juce_wchar> characters;
    for (auto c : text)
        characters.add (c);
    return characters;
}

const juce::Array<juce::juce_wchar>& digits()
{
    // Built once, on the first call, and shared by every text layout call.
    static const auto characters = toCharacters ("0123456789");
    return characters;
}

juce::String zeroPadded (juce::int64 value, int width)
{
    // 7 at width 2 gives "07"; a wider value such as 123 is kept whole.
    return juce::String (value).paddedLeft ('0', width);
}

// With no display known (headless), pixels are taken one to one.
float displayScale()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return (float)display->scale;
    return 1.0f;
}

bool flag (const AbstractView& view, AbstractView::ViewableId id)
{
    return (bool)view.getValueOr (id, false);
}
} // namespace

juce::String formatTimeText (double x, const TimeTextFormat& format)
{
    // The fields come from the absolute value, with the sign only as a leading "-": 3725.5 gives 1
    // hour, 2 minutes, 5 seconds and 500 ms.
    const double a = std::abs (x);
    const auto hours = (juce::int64) (a / 3600.0);
    const auto minutes = (juce::int64) (a / 60.0) % 60;
    const auto seconds = (juce::int64)a % 60;
    const auto milliseconds = (juce::int64) (a * 1000.0) % 1000;
    juce::String text = x < 0.0 ? "-" : "";
    switch (format.hoursStyle)
    {
    // Style 2 drops leading fields that are zero: 65 s gives "01:05", and a value under a second
    // gives no whole-second text at all.
    case 2:
        if (hours != 0)
            text << zeroPadded (hours, 2) << ":";
        if (hours != 0 || minutes != 0)
            text << zeroPadded (minutes, 2) << ":";
        if (hours != 0 || minutes != 0 || seconds != 0)
            text << zeroPadded (seconds, 2);
        break;
    // Style 1 always shows all three fields, for example "01:02:05".
    case 1:
        text << zeroPadded (hours, 2) << ":" << zeroPadded (minutes, 2) << ":" << zeroPadded (seconds, 2);
        break;
    // Any other style writes units, such as "1h 2m 5s", leaving out leading zero fields in the
    // same way.
    default:
        if (hours != 0)
            text << hours << "h ";
        if (hours != 0 || minutes != 0)
            text << minutes << "m ";
        if (hours != 0 || minutes != 0 || seconds != 0)
            text << seconds << "s";
        break;
    }
    // Fraction style 0 or 1 appends milliseconds: as ":500ms" with unit text, otherwise as ":500"
    // for style 0, or as tenths (":5") for style 1.
    if (format.fractionStyle == 0 || format.fractionStyle == 1)
    {
        if (format.hoursStyle == 0)
            text << ":" << milliseconds << "ms";
        else if (format.fractionStyle == 0)
            text << ":" << zeroPadded (milliseconds, 3);
        else
            text << ":" << milliseconds / 100;
    }
    // Fraction style 2 with a positive frame rate appends frames from the fractional part of x:
    // 2.5 at 25 fps gives 12.5, which rounds to 13.
    if (format.framesPerSecond > 0.0f && format.fractionStyle == 2)
        text << ":" << zeroPadded (std::lround (format.framesPerSecond * (x - std::floor (x))), 2);
    return text;
}

//==============================================================================
const juce::Image* GridLayer::LabelImageCache::find (const std::string& text)
{
    // A hit is spliced to the front of the list, marking it most recently used; splice moves the
    // node without invalidating the iterators kept in index. The returned pointer stays valid
    // until the entry is evicted or the cache is cleared.
    const auto found = index.find (text);
    if (found == index.end())
        return nullptr;
    entries.splice (entries.begin(), entries, found->second);
    return &found->second->second;
}

void GridLayer::LabelImageCache::insert (const std::string& text, const juce::Image& image)
{
    // For a known key, find has just moved its entry to the front, so front() is that entry and
    // only its image is replaced.
    if (find (text) != nullptr)
    {
        entries.front().second = image;
        return;
    }
    entries.emplace_front (text, image);
    index[text] = entries.begin();
    // The least recently used entries leave from the back, each removed from index first, until
    // the size is back within capacity.
    while (entries.size() > capacity)
    {
        index.erase (entries.back().first);
        entries.pop_back();
    }
}

void GridLayer::LabelImageCache::clear()
{
    entries.clear();
    index.clear();
}

//==============================================================================
GridLayer::GridLayer (const juce::Identifier& name)
    : LayerBaseView (name), font ("lato", "medium", 14.0f), glyphs (font, toCharacters (gridCharacters))
{
    addViewableIds ({&ViewableIDs::referenceTime, &ViewableIDs::invertGridTimeLabels,
                     &ViewableIDs::placeGridLabelLeftOffLine, &ViewableIDs::hideScaleLabels,
                     &ViewableIDs::hideGrid, &ViewableIDs::hideTimeLabels});
    // Defaults for the three colour ids; renderLabel and draw read them back through findColour.
    setColour (lineColourId, juce::Colour (0xff808080));
    setColour (labelTextColourId, juce::Colour (0xffffffff));
    setColour (labelBackgroundColourId, juce::Colour (0xff000000));
}

GridLayer::~GridLayer() = default;

void GridLayer::setGridMarkConverter (std::unique_ptr<ScaleDescriptionToGridMarkConverterBase> newConverter)
{
    // A different converter replaces the current one, and a null one drops it. Either way the
    // value grid is rebuilt, so with no converter it becomes empty.
    if (newConverter.get() != converter.get())
        converter = std::move (newConverter);
    rebuildValueGrid();
}

std::vector<GridLayer::GridLine> GridLayer::computeTimeLines (const Audio::TimeRange& range, int width,
                                                              int labelWidth, bool invertLabels)
{
    std::vector<GridLine> lines;
    const auto start = range.getStart().samples;
    const auto end = range.getEnd().samples;
    const double startRate = range.getStart().sampleRate;
    const double endRate = range.getEnd().sampleRate;
    // An empty range, a zero width or a rate below 1 gives no lines.
    if (start == end || width == 0 || startRate < 1.0 || endRate < 1.0)
        return lines;
    // h is how many 30-pixel steps two label widths plus two gaps take, rounded up.
    const double h = std::ceil (2.0 * (labelGap + labelWidth) / 30.0);
    // l is seconds per 30 pixels: 60 s over 600 pixels gives 3.
    const double l = (double)(end - start) / endRate / (double)width * 30.0;
    // From 0.75 on, the step is l rounded to whole seconds, so 3 stays 3; below that it is 0.5,
    // 0.2 or 0.1 s.
    const double step = l >= 0.75 ? (double)std::llround (l) : l >= 0.25 ? 0.5 : l >= 0.125 ? 0.2 : 0.1;
    // At least one sample a step: at very low rates the step would otherwise be zero.
    const auto o = juce::jmax ((juce::int64)1, (juce::int64) (startRate * step));
    const auto labelStep = (juce::int64) ((double)o * h);
    // Only lines on multiples of divisor get a label, so labels are at least a second and at least
    // h steps apart. Labelled lines are kind 0 and the others kind 2.
    const auto divisor = juce::jmax ((juce::int64)1, juce::jmax (labelStep, (juce::int64)startRate));
    // Lines start at the start rounded down to a step and run up to the end rounded up. With o =
    // 30, start 10 and end 100, lines fall at 0, 30, 60 and 90, so the first x can be negative.
    const auto last = end + o - (end % o);
    const double sign = invertLabels ? -1.0 : 1.0;
    for (auto t = start - (start % o); t < last; t += o)
    {
        const float x = (float)(t - start) / (float)(end - start) * (float)width;
        if (t % divisor == 0)
            lines.push_back (
                {0, x, formatTimeText (sign * (double)t / startRate, {1, 2, -1.0f}).toStdString()});
        else
            lines.push_back ({2, x, {}});
    }
    return lines;
}

juce::Image GridLayer::renderLabel (const std::string& text, int labelWidth, int inset,
                                    juce::Colour textColour) const
{
    // Images are made in physical pixels and are at least one by one: at a display scale of 2, a
    // 40-pixel label is 80 pixels wide. draw scales them back by the inverse.
    const float s = displayScale();
    juce::Image image (juce::Image::ARGB, juce::jmax (1, (int)std::ceil ((float)labelWidth * s)),
                       juce::jmax (1, (int)std::ceil (font.getHeight() * s)), true);
    juce::Graphics g (image);
    g.setColour (findColour (labelBackgroundColourId));
    g.fillAll();
    juce::Path path;
    const auto area = image.getBounds().reduced (inset);
    // Glyph outlines are laid into the area left after the inset, with its size kept from going
    // below zero.
    glyphs.getTextArea (text,
                        area.withSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight())),
                        juce::Justification (0x21), true, digits(), path);
    if (!path.isEmpty())
    {
        g.setColour (textColour);
        g.fillPath (path);
    }
    return image;
}

void GridLayer::rebuildTimeGrid()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;
    auto range = getTimeRange();
    const auto reference = juce::VariantConverter<Audio::Time>::fromVar (
        getValueOr (&ViewableIDs::referenceTime, juce::VariantConverter<Audio::Time>::toVar ({})));
    // A reference time with a rate of at least 1 shifts the range so that labels count from it;
    // otherwise the labels show the range's own times.
    if (reference.sampleRate >= 1.0)
        range = Audio::TimeRange (range.getStart().withSamples (range.getStart().samples - reference.samples),
                                  range.getEnd().withSamples (range.getEnd().samples - reference.samples));
    auto lines = computeTimeLines (range, getWidth(), timeLabelWidth,
                                   flag (*this, &ViewableIDs::invertGridTimeLabels));
    const auto textColour = Styles::lightenColour (findColour (labelTextColourId));
    // Only labels missing from the cache are rendered, and time labels use a lightened text
    // colour.
    for (const auto& line : lines)
        if (!line.label.empty() && timeLabelImages.find (line.label) == nullptr)
            timeLabelImages.insert (line.label, renderLabel (line.label, timeLabelWidth, 0, textColour));
    // The new lines replace the old ones and the whole view is repainted, whether anything changed
    // or not.
    timeLines = std::move (lines);
    repaintArea (getLocalBounds());
}

void GridLayer::rebuildValueGrid()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;
    std::vector<GridLine> lines;
    if (converter != nullptr)
    {
        const int lo = roundToPixel (font.getHeight());
        const int hi = juce::jmax (lo, roundToPixel ((float)getHeight() - font.getHeight()));
        for (const auto& mark : converter->convert (getScaleDescription()))
        {
            // Mark positions run from 0 at the bottom to 1 at the top: at a height of 200,
            // position 0.25 gives y = 150.
            const int y = roundToPixel ((1.0f - mark.position) * (float)getHeight());
            // Marks within a font height of either edge are dropped, as are marks of a kind
            // outside 1 to 3 and marks with no label. Kinds 1, 2 and 3 become line kinds 1, 0 and
            // 2.
            if (y < lo || y >= hi || mark.kind < 1 || mark.kind > 3 || mark.label.empty())
                continue;
            lines.push_back ({mark.kind == 1 ? 1 : mark.kind == 2 ? 0 : 2, (float)y, mark.label});
        }
    }
    // Value labels are inset by 3 logical pixels, scaled to physical ones.
    const int inset = roundToPixel (3.0f * displayScale());
    for (const auto& line : lines)
        if (valueLabelImages.find (line.label) == nullptr)
            valueLabelImages.insert (
                line.label, renderLabel (line.label, valueLabelWidth, inset, findColour (labelTextColourId)));
    const auto same = [] (const GridLine& a, const GridLine& b)
    {
        // Positions are compared to a hundredth of a pixel, so a rebuild that moves nothing skips
        // the repaint; the label images are already cached by then.
        return a.kind == b.kind && (int)(a.position * 100.0f) == (int)(b.position * 100.0f) &&
               a.label == b.label;
    };
    if (std::equal (lines.begin(), lines.end(), valueLines.begin(), valueLines.end(), same))
        return;
    valueLines = std::move (lines);
    repaintArea (getLocalBounds());
}

void GridLayer::valueChanged (ViewableId)
{
    // Any view value change rebuilds and repaints only the time grid; the value grid follows scale
    // description changes.
    rebuildTimeGrid();
}

void GridLayer::scaleDescriptionChanged()
{
    rebuildValueGrid();
}

void GridLayer::viewResized()
{
    // The label widths are the laid-out widths of a sample time label and a sample value label.
    const auto measure = [this] (const juce::String& text)
    {
        juce::Path path;
        const auto area =
            glyphs.getTextArea (text, getLocalBounds(), juce::Justification (0x21), false, digits(), path);
        return (int)std::ceil (area.getWidth());
    };
    timeLabelWidth = measure ("00:00:00");
    valueLabelWidth = measure ("-120");
    // colourChanged renders every label anew at the widths just measured and rebuilds both grids.
    colourChanged();
}

void GridLayer::visibilityChanged()
{
    LayerBaseView::visibilityChanged();
    // Becoming visible re-renders every label and rebuilds both grids.
    if (isVisible())
        colourChanged();
}

void GridLayer::colourChanged()
{
    // The caches are emptied first, so the rebuilds render every label again in the current
    // colours.
    valueLabelImages.clear();
    rebuildValueGrid();
    timeLabelImages.clear();
    rebuildTimeGrid();
}

void GridLayer::draw (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // m maps the physical pixels of label images back to logical ones.
    const float m = 1.0f / displayScale();
    const auto fontHeight = (int)font.getHeight();
    g.setColour (findColour (lineColourId));
    if (!flag (*this, &ViewableIDs::hideGrid))
    {
        // Value lines of kinds 0 and 1 start right of the label column e, and kind 1 gets a second
        // line one pixel below. Kind 2 spans the full width.
        const int e = (int)((float)valueLabelWidth * m);
        for (const auto& line : valueLines)
        {
            const int y0 = roundToPixel (line.position);
            if (line.kind == 2)
            {
                if (w > 0)
                    g.fillRect (0, y0, w, 1);
            }
            else if (w > e)
            {
                g.fillRect (e, y0, w - e, 1);
                if (line.kind == 1)
                    g.fillRect (e, roundToPixel (line.position + 1.0f), w - e, 1);
            }
        }
        for (const auto& line : timeLines)
        {
            const int x0 = roundToPixel (line.position);
            if (line.kind == 2)
            {
                // Kind 2 time lines stop above the strip for the time labels; kinds 0 and 1 run
                // the full height, with kind 1 doubled one pixel to the right.
                if (h - (labelGap + fontHeight) > 0)
                    g.fillRect (x0, 0, 1, h - (labelGap + fontHeight));
            }
            else if (h > 0)
            {
                g.fillRect (x0, 0, 1, h);
                if (line.kind == 1)
                    g.fillRect (roundToPixel (line.position + 1.0f), 0, 1, h);
            }
        }
    }
    const bool left = flag (*this, &ViewableIDs::placeGridLabelLeftOffLine);
    g.setColour (findColour (labelBackgroundColourId));
    // Value labels sit at the left edge, centred vertically on their lines, and kind 2 lines have
    // none. Each lookup also refreshes the entry's place in the cache.
    if (!flag (*this, &ViewableIDs::hideScaleLabels) && !g.getClipBounds().isEmpty())
        for (const auto& line : valueLines)
            if (line.kind != 2)
                if (const auto* image = valueLabelImages.find (line.label))
                    g.drawImageTransformed (*image,
                                            juce::AffineTransform::scale (m).translated (
                                                0.0f, line.position - (float)(image->getHeight() / 2) * m));
    if (!flag (*this, &ViewableIDs::hideTimeLabels))
        for (const auto& line : timeLines)
            if (line.kind != 2)
                if (const auto* image = timeLabelImages.find (line.label))
                {
                    // Time labels sit at the bottom, labelGap to the right of the line. With
                    // placeGridLabelLeftOffLine they move left by their width and two gaps, so
                    // they end labelGap to the left of it.
                    const float shift = left ? (float)image->getWidth() * m + 2.0f * labelGap : 0.0f;
                    g.drawImageTransformed (*image, juce::AffineTransform::scale (m).translated (
                                                        line.position + labelGap - shift,
                                                        (float)h - (float)image->getHeight() * m));
                }
}
