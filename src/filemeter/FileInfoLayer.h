#pragma once

#include "filemeter/FileInfo.h"
#include "history/LayeredTimeLineView.h"

#include <string>

// Writes a value in decimal with leading zeros up to the digit count; longer values in full.
std::string zeroPad (unsigned long long value, int digits);

// A duration as colon-separated parts with milliseconds last ("01:02:05:250", "05:000", ":500"):
// hours and minutes only when not zero, a leading "-" for a negative duration. The duration is
// rounded to whole milliseconds first.
std::string formatDuration (double seconds);

// The history layer of the file meter that writes the file's name, length, rate, channel layout,
// compliance lines and progress into the lower left corner of the view.
class FileInfoLayer : public LayeredTimeLineView::LayerBaseView
{
public:
    static constexpr float fontHeight = 14.0f;
    static constexpr int left = 30;

    // The record belongs to the file meter, which outlives its layers.
    explicit FileInfoLayer (const SharedFileInfo& info);

    // The lines the layer shows for the record.
    static juce::StringArray makeLines (const FileInfo& info);
    // Where the text block of that many lines goes in a layer of that size.
    static juce::Rectangle<int> getTextArea (int numLines, int width, int height);

    void draw (juce::Graphics& g) override;

private:
    const SharedFileInfo& info;
};
