#pragma once

#include "engine/Time.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <mutex>

// What the file meter knows about the file it measures: written by its thread, painted by its
// information layer.
struct FileInfo
{
    juce::String path;
    // 0 at the start, the share of the file read so far, exactly 1 once all of it was measured.
    float progress = 0.0f;
    // The file's length (from sample 0, at its rate), or a restored session's measured range.
    Audio::TimeRange range;
    juce::AudioChannelSet channelSet;
    juce::String complianceText;
    // Why the file was not measured; empty while it is or once it was.
    juce::String problem;
};

// The record shared by the thread that writes it and the paint that reads it: every access takes
// the lock, so a paint never sees a text or a layout half written.
class SharedFileInfo
{
public:
    FileInfo get() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return info;
    }

    template <typename Change> void update (Change&& change)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        change (info);
    }

    void set (const FileInfo& newInfo)
    {
        update ([&newInfo] (FileInfo& i) { i = newInfo; });
    }

private:
    mutable std::mutex mutex;
    FileInfo info;
};
