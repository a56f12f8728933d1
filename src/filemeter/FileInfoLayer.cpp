/*
 * Turns the shared file record into text lines and paints them, bottom-aligned, in the view's
 * lower left. The record is copied under its lock and the lines are rebuilt on every paint.
 * zeroPad and formatDuration build the colon-separated length shown in those lines.
 */
#include "filemeter/FileInfoLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

std::string zeroPad (unsigned long long value, int digits)
{
    // Counts the digits of value up to digits + 1. For value 5 and digits 2, power 10 exceeds 5,
    // so length stays 1 and one zero is inserted ("05"); 123 reaches length 3 and is written in
    // full.
    int length = 1;
    unsigned long long power = 1;
    for (int k = 1; k <= digits; ++k)
    {
        // Past the largest power that fits, every further step counts too.
        if (power > std::numeric_limits<unsigned long long>::max() / 10)
            break;
        power *= 10;
        if (value >= power)
            ++length;
    }
    std::string text = std::to_string (value);
    if (length < digits)
        text.insert (0, static_cast<std::size_t> (digits - length), '0');
    return text;
}

std::string formatDuration (double seconds)
{
    std::string text;
    if (seconds < 0.0)
        text += "-";
    // Each part is truncated, so a length never reads longer than it is (0.9996 s is :999).
    // A product just below a whole millisecond is that millisecond: 1.001 s is 1000.9999... ms in
    // binary and must read 01:001.
    const double exact = std::abs (seconds) * 1000.0;
    const double nearest = std::round (exact);
    // Snaps to the nearest millisecond only within a relative 1e-12 of it. For 0.9996 s, exact is
    // 999.6 and nearest 1000, too far apart, so the floor 999 is used.
    const double whole = nearest - exact <= 1.0e-12 * std::max (1.0, nearest) ? nearest : std::floor (exact);
    // A non-finite or too large duration becomes zero, which reads ":000".
    const auto total =
        std::isfinite (whole) && whole < 9.2e18 ? static_cast<unsigned long long> (whole) : 0ull;
    // For 3725.25 s, total is 3725250: ms 250, s 5, m 2, h 1, giving "01:02:05:250".
    const auto ms = total % 1000;
    const auto s = (total / 1000) % 60;
    const auto m = (total / 60000) % 60;
    const auto h = total / 3600000;
    if (h != 0)
        text += zeroPad (h, 2) + ":";
    if (h != 0 || m != 0)
        text += zeroPad (m, 2) + ":";
    // Below one second only the milliseconds remain: 0.5 s gives ":500".
    if (h != 0 || m != 0 || s != 0)
        text += zeroPad (s, 2);
    text += ":" + zeroPad (ms, 3);
    return text;
}

namespace
{
juce::String formatRate (double rate)
{
    // A whole rate prints without decimals (48000.0 gives "48000"); any other rate uses
    // juce::String's own double form.
    if (rate == std::floor (rate) && std::abs (rate) < 1.0e15)
        return juce::String (static_cast<juce::int64> (rate));
    return juce::String (rate);
}
} // namespace

FileInfoLayer::FileInfoLayer (const SharedFileInfo& infoToShow)
    : LayerBaseView ("FileInfoLayer"), info (infoToShow)
{
}

juce::StringArray FileInfoLayer::makeLines (const FileInfo& info)
{
    juce::StringArray lines;
    // Both separator kinds are cut, so only the file name is left on either platform's paths.
    lines.add ("File: " +
               info.path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false));

    // A file that was not measured says why, and nothing else.
    if (info.problem.isNotEmpty())
    {
        lines.add ("Not measured: " + info.problem);
        return lines;
    }

    const auto& range = info.range;
    // An end rate below 1 means no usable range, so the length and rate lines are left out. The
    // length uses the end's rate, while the rate line shows the start's.
    if (range.getEnd().sampleRate >= 1.0)
    {
        const double seconds = static_cast<double> (range.getEnd().samples - range.getStart().samples) /
                               range.getEnd().sampleRate;
        lines.add ("Length: " + juce::String (formatDuration (seconds)));
        lines.add ("SR: " + formatRate (range.getStart().sampleRate) + "Hz");
    }
    lines.add ("ChannelLayout: " + info.channelSet.getDescription());

    if (info.complianceText.isNotEmpty())
        lines.addTokens (info.complianceText, "\n", "");

    // Halves to even, as the rest of the meter rounds.
    const double percent = std::nearbyint (static_cast<double> (info.progress) * 100.0);
    // A progress that rounds to 100 hides the line: 0.25 shows "Progress: 25%".
    if (percent < 100.0)
        lines.add ("Progress: " + juce::String (static_cast<int> (percent)) + "%");
    return lines;
}

juce::Rectangle<int> FileInfoLayer::getTextArea (int numLines, int width, int height)
{
    // Each line takes the font height plus a 20 px margin in all; 5 lines take 90 px, capped at
    // the layer height and placed at its bottom.
    const int h = std::min (height, static_cast<int> (std::lround (numLines * fontHeight + 20.0f)));
    return {left, height - h, std::max (0, width - left), h};
}

void FileInfoLayer::draw (juce::Graphics& g)
{
    const auto lines = makeLines (info.get());
    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::none);
    // The text is white and not wrapped.
    text.append (lines.joinIntoString ("\r\n"), juce::Font (fontHeight), juce::Colour (0xffffffff));
    text.draw (g, getTextArea (lines.size(), getWidth(), getHeight()).toFloat());
}
