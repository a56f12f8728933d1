/*
 * Shows one time value as glyph text in a framed box. Values arrive through setValue: valuesDiffer
 * drops time changes of 0.1 s or less, and each accepted change repaints the whole box. Its draw
 * builds the text with getText and fills it as one path from the digit glyph cache.
 */
#include "history/TimeView.h"

#include "history/GridLayer.h"

#include <cmath>

const juce::Identifier TimeView::ViewableIDs::timeInSec ("timeInSec");
const juce::Identifier TimeView::ViewableIDs::framesPerSecond ("framesPerSecond");
const juce::Identifier TimeView::ViewableIDs::showFPS ("showFPS");

namespace
{
juce::Array<juce::juce_wchar> toCharacters (const juce::String& text)
{
    juce::Array<juce::juce_wchar> characters;
    for (auto c : text)
        characters.add (c);
    return characters;
}
} // namespace

TimeView::TimeView() : glyphs (juce::Font ("lato", "medium", 12.0f), toCharacters ("0123456789:-"))
{
    addViewableIds ({&ViewableIDs::timeInSec, &ViewableIDs::framesPerSecond, &ViewableIDs::showFPS});
    setColour (textColourId, juce::Colour (0xffffffff));
}

TimeView::~TimeView() = default;

std::optional<double> TimeView::timeToShow (const Audio::TimeRange& host, const Audio::TimeRange& measured,
                                            bool measuring, bool relative)
{
    Audio::TimeRange range = host;
    // A valid, non-empty host range is used as it is. Otherwise its start is kept and its end
    // comes from the measured range: the later of both ends while measuring or when the measured
    // range is empty, else the measured end alone.
    if (!(host.isValid() && !host.isEmpty()))
    {
        Audio::Time end;
        if (!measured.isValid())
            end = host.getEnd();
        else if (measuring || measured.isEmpty())
            end = measured.getEnd().samples > host.getEnd().samples ? measured.getEnd() : host.getEnd();
        else
            end = measured.getEnd();
        range = Audio::TimeRange (host.getStart(), end);
    }
    if (!range.isValid())
        return std::nullopt;
    const auto& end = range.getEnd();
    // Example at 48000 Hz: a range from 48000 to 144000 samples gives 2.0 s when relative and 3.0
    // s otherwise.
    const auto samples = relative ? end.samples - range.getStart().samples : end.samples;
    return (double)samples / end.sampleRate;
}

bool TimeView::valuesDiffer (ViewableId id, const juce::var& current, const juce::var& proposed)
{
    // The frame settings count on any change, the time only on a move of more than 0.1 s: 1.00 to
    // 1.05 is no change, 1.00 to 1.11 is.
    if (id == &ViewableIDs::framesPerSecond || id == &ViewableIDs::showFPS)
        return current != proposed;
    return std::abs ((double)proposed - (double)current) > 0.1;
}

void TimeView::valueChanged (ViewableId id)
{
    repaintArea (*id, getLocalBounds());
}

juce::String TimeView::getText() const
{
    const bool frames = (bool)getValueOr (&ViewableIDs::showFPS, false);
    const auto seconds = (double)getValueOr (&ViewableIDs::timeInSec, 0.0);
    if (!frames)
        return formatTimeText (seconds, {1, 1, -1.0f});
    // The frame rate goes in as the last field, 25 when none is set; without frames that field is
    // -1.
    return formatTimeText (seconds, {1, 2, (float)(double)getValueOr (&ViewableIDs::framesPerSecond, 25.0)});
}

void TimeView::draw (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (juce::Colour (0xff171b21));
    g.fillRect (4, 4, w - 8, h - 8);
    if (!getLocalBounds().isEmpty() && g.getClipBounds().intersects (getLocalBounds()))
    {
        g.setColour (juce::Colour (0xff17191f));
        g.drawRect (getLocalBounds(), 4);
    }
    juce::Path path;
    // The text area is the box inset by 4 pixels, clamped at zero for boxes narrower or lower than
    // 8 pixels.
    glyphs.getTextArea (getText(), {4, 4, juce::jmax (w - 8, 0), juce::jmax (h - 8, 0)},
                        juce::Justification::centred, true, toCharacters ("0123456789"), path);
    if (!path.isEmpty())
    {
        g.setColour (findColour (textColourId));
        g.fillPath (path);
    }
}
