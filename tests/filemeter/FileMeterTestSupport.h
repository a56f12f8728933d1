/*
 * Shared fixtures for the file meter tests. FakePeer stands in for the editor by implementing
 * PeerInterface over its own processor, UI tree and message list. writeAudio renders a buffer into
 * a test folder in a format chosen by extension. measure opens a meter on a FakePeer and pumps
 * messages until its pass ends. Interfaces that these tests do not provide return nullptr or throw
 * std::logic_error, so a path that reaches them fails loudly.
 */
#pragma once

#include "filemeter/FileMeterComponent.h"
#include "processor/PluginProcessor.h"
#include "views/PeerInterface.h"

#include "common/MessagePump.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <stdexcept>

namespace filemetertest
{
// The editor as the file meter sees it: a component with the editor interface and its processor.
struct FakePeer : juce::Component, PeerInterface
{
    FakePeer() { setSize (900, 500); }
    // Meters opened on this component are deleted before its processor and tree members are
    // destroyed.
    ~FakePeer() override { FileMeterComponent::deleteFileMetersOf (*this); }

    Audio::PluginProcessor& getProcessor() override { return processor; }
    juce::ValueTree getUiTree() override { return tree; }
    ComponentViewControllerBase* getViewController (const juce::String&) override { return nullptr; }
    NumericViewComplianceController* getComplianceController() override { return nullptr; }
    ViewPlacementManager* getPlacementManager() override { return nullptr; }
    vantor::OverlayPlacer& getOverlayPlacer() override { throw std::logic_error ("no overlays here"); }
    vantor::Layout::LayoutRoot& getLayoutRoot() override { throw std::logic_error ("no layout here"); }
    // Messages are only recorded by number, so tests can check which ones were raised.
    void showMessage (int number) override { messages.add (number); }

    Audio::PluginProcessor processor;
    juce::ValueTree tree{"UI"};
    juce::Array<int> messages;
};

inline juce::File tempFolder()
{
    // The folder under the build's test directory is created when absent, and shared by all files
    // the tests write.
    auto folder = juce::File (KESTRA_TEST_TMP).getChildFile ("filemeter");
    folder.createDirectory();
    return folder;
}

// Writes the buffer with one of the framework's writers: "wav" (bits 16, 24 or 32 float), "aiff",
// "flac" or "ogg".
inline juce::File writeAudio (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate,
                              const juce::AudioChannelSet& layout, int bits = 24)
{
    const auto file = tempFolder().getChildFile (name);
    // A JUCE FileOutputStream on an existing file writes at its end, so any earlier file of this
    // name is removed first.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> format;
    const auto ext = file.getFileExtension().toLowerCase();
    // The extension is compared lowercased; any other extension, ".wav" included, gets the WAV
    // format.
    if (ext == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (ext == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else if (ext == ".ogg")
        format = std::make_unique<juce::OggVorbisAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (stream->failedToOpen())
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    // Only the Ogg writer takes quality index 5; the others get 0.
    const int quality = ext == ".ogg" ? 5 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, layout, bits, {}, quality));
    if (writer == nullptr)
        throw std::runtime_error ("no writer for " + file.getFullPathName().toStdString());
    // Once the writer exists it owns the stream, so the unique_ptr lets go. When no writer is
    // made, the unique_ptr still deletes the stream on the throw.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    // The writer is destroyed as the function returns, which flushes and closes the file before
    // the caller reads it.
    return file;
}

// Opens a file meter on the editor and lets its pass run to its end.
inline FileMeterComponent& measure (FakePeer& peer, const juce::File& file, int timeLimitMs = 20000)
{
    auto* meter = FileMeterComponent::showFileMeter (file, peer);
    // Throws if the pass has not ended within timeLimitMs; the meter stays owned by the peer
    // either way.
    if (!testgui::pumpUntil ([meter] { return meter->isPassFinished(); }, timeLimitMs))
        throw std::runtime_error ("the pass did not end");
    return *meter;
}
} // namespace filemetertest
