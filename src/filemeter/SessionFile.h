#pragma once

#include "processor/ProcessorState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <functional>
#include <optional>

namespace Audio
{
class PluginProcessor;
}

// The session file: the ten bytes "fileHeader", then one tree "sessionState" in the framework's
// binary tree form with the file meter's processor's state block, sample rate, block size and
// input layout (as a WAVE channel mask, -1 for a layout beyond the WAVE positions). A file read
// back is outside input: it is checked whole, its state block included, before the processor is
// touched; a refused file changes nothing.
namespace SessionFile
{

constexpr std::size_t headerSize = 10;
const char* header(); // "fileHeader", without a terminating zero

// A session read and checked, ready to be restored.
struct Session
{
    double sampleRate = 0.0;
    int blockSize = 0;
    int channelMask = 0;
    // The input layout: the mask's, or for -1 the one the state block records.
    juce::AudioChannelSet layout;
    // The measurement, when the state block is not empty.
    std::optional<Audio::ProcessorState::Contents> measurement;
};

// Whether the bytes start with the header.
bool hasHeader (const void* data, std::size_t size);

// The file's bytes for the processor as it is now.
juce::MemoryBlock write (Audio::PluginProcessor& processor);

// Writes the processor's session beside the target and renames it over the target, so a failure
// never leaves a half-written file; false (logged) when anything failed.
bool save (Audio::PluginProcessor& processor, const juce::File& target);

// Reads and checks a session; nothing, with the reason in error, when it is refused.
std::optional<Session> read (const void* data, std::size_t size, juce::String& error);
std::optional<Session> readFile (const juce::File& file, juce::String& error);

// Configures the processor as the session was measured and restores its measurement; false, with
// the processor unchanged, when the processor refuses the layout or the measurement. Message
// thread.
bool restore (Audio::PluginProcessor& processor, const Session& session, juce::String& error);

// The file proposed for saving the measurement of measuredPath: its name (after the last "/" or
// "\") with the extension "kestra", in the folder (the user's home folder by default).
juce::File
proposeFile (const juce::String& measuredPath,
             const juce::File& folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory));

// What the save dialog is asked for.
struct SaveRequest
{
    juce::String title;   // "Save as ..."
    juce::String pattern; // "*.kestra"
    juce::File proposed;
    bool warnAboutOverwriting = true;
};

// Shows a save dialog and calls back with the chosen file, or with no file when cancelled.
using FileAsker = std::function<void (const SaveRequest&, std::function<void (const juce::File&)>)>;

// "Save as...": proposes the file for the measured path, asks for the file, and hands a chosen
// one to saveTo; a cancelled dialog calls nothing.
void saveAs (const juce::String& measuredPath, const FileAsker& ask,
             std::function<void (const juce::File&)> saveTo);

// The operating system's save dialog (asynchronous; message thread).
FileAsker nativeFileAsker();

} // namespace SessionFile
