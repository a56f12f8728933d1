#pragma once

#include "filemeter/FileInfo.h"
#include "filemeter/FilePlayHead.h"
#include "filemeter/SessionFile.h"
#include "history/HistoryViewController.h"
#include "history/LayeredTimeLineView.h"
#include "profiles/Profile.h"
#include "toolkit/ScaleDescription.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace Audio
{
class PluginProcessor;
class RealtimeParameters;
} // namespace Audio

// Measures one dropped file away from the host's audio: an overlay over the whole editor with a
// processor, a history view and a thread of its own. The thread streams an audio file through the
// private processor block by block as fast as it measures; a session file is restored instead.
// When the pass ends the view shows the file's information and the compliance verdicts.
//
// The engine's settings tree, channel manager and profile manager are touched on the message
// thread only: everything that configures the private processor happens before the thread starts.
// The thread only measures the blocks that a reading thread of its own decodes ahead, and repaints
// under the message-thread lock; the private processor measures each block on the pass's thread,
// its units on several threads at once (ParallelMeasuringUnits).
class FileMeterComponent : public juce::Component, public juce::Thread
{
public:
    enum FileKind
    {
        audioFile = 0,
        sessionFile = 1,
        unsupported = 2
    };

    using FileInfo = ::FileInfo;

    static constexpr int blockSize = 2048;
    static constexpr juce::uint32 repaintIntervalMs = 50;
    static constexpr int resetWaitMs = 500;
    static constexpr int margin = 10;
    static constexpr int closeButtonSize = 25;
    // The editor's message for a session file that cannot be read.
    static constexpr int unreadableSessionMessage = 8;

    // Ids of the overlay menu's items: the layer items in menu order from 1, then "Save as...".
    static constexpr int saveAsItem = 100;

    // Keeps the overlay as large as the editor and deletes it with the editor.
    class PositionAndLifeTimeManager : public juce::ComponentListener
    {
    public:
        PositionAndLifeTimeManager (juce::Component& overlay, juce::Component& editor);
        ~PositionAndLifeTimeManager() override;

        void componentMovedOrResized (juce::Component& component, bool moved, bool resized) override;
        void componentBeingDeleted (juce::Component& component) override;

    private:
        juce::WeakReference<juce::Component> overlay;
        juce::WeakReference<juce::Component> editor;
    };

    explicit FileMeterComponent (juce::Component& editor);
    // Stops the pass by asking its thread and waiting for it (never killing it), then lets the
    // layers and the private processor go.
    ~FileMeterComponent() override;

    // Opens a new overlay on top of the editor's children and starts measuring the file.
    static FileMeterComponent* showFileMeter (const juce::File& file, juce::Component& editor);
    // Deletes every overlay of the editor at once; the editor calls it first in its destructor,
    // because the overlays read the editor's settings.
    static void deleteFileMetersOf (juce::Component& editor);

    // A session file by its first ten bytes, else an audio file when a basic format reads it.
    static FileKind classifyFile (const juce::File& file);
    // Whether the next ten bytes are the session header; the stream goes back to its start when
    // rewind is set or when they are not.
    static bool skipSessionHeader (juce::InputStream& stream, bool rewind);
    // A stream on the file, after the session header when the file starts with one.
    static std::unique_ptr<juce::FileInputStream> openSessionStream (const juce::File& file);

    // The history's loudness scale: 54 LU labelled "LUFS" with the reference at a ninth.
    static vantor::ScaleDescription makeReferenceScale (float reference, float relativePosition);
    // The scale raised to the louder of the two maxima + 6 LU (to the nearest integer, halves to
    // even) when that maximum lies above its top; else the scale itself.
    static vantor::ScaleDescription raiseScale (const vantor::ScaleDescription& scale, float maxMomentary,
                                                float maxShortTerm);
    // "Profile: <id>", and once the pass is complete one line per checked value with its unit and
    // verdict; a value the profile lacks gets neither.
    static juce::String makeComplianceText (const Processing::Profile& profile,
                                            const Audio::RealtimeParameters& values, float progress);

    // Builds the view's nine layers over the private processor (message thread, before the pass).
    void createLayers();
    // Sets the private processor up for the file and starts the pass (message thread).
    void open (const juce::File& file);
    // Raises the loudness scale after the pass when the programme is louder than it shows.
    void showResults (const vantor::ScaleDescription& scale);

    juce::PopupMenu createMenu();
    void menuItemChosen (int itemId);
    // Shows the overlay menu built by createMenu; the default shows it at the mouse and runs the
    // chosen item after it closed.
    using MenuShower = std::function<void (FileMeterComponent&, juce::PopupMenu)>;
    void setMenuShower (MenuShower shower) { menuShower = std::move (shower); }
    // "Save as...": asks for a file and writes the session to it.
    void saveSession();
    void setFileAsker (SessionFile::FileAsker asker) { fileAsker = std::move (asker); }

    Audio::PluginProcessor& getProcessor() noexcept { return *processor; }
    LayeredTimeLineView& getView() noexcept { return view; }
    HistoryViewController& getViewController() noexcept { return *viewController; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    FileInfo getFileInfo() const { return fileInfo.get(); }
    juce::ValueTree getState() const { return state; }
    const Processing::Profile& getMeasuringProfile() const noexcept { return profile; }
    // True once the pass has ended (at once for a session or a file that is not measured).
    bool isPassFinished() const noexcept { return passFinished.load(); }
    int getNumProcessedBlocks() const noexcept { return processedBlocks.load(); }
    juce::int64 getNumProcessedSamples() const noexcept { return processedSamples.load(); }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
    // The read-out's legend shows while the mouse is over the history.
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void run() override;

private:
    struct LayerItem
    {
        const char* text;
        const char* layer;
    };
    static const LayerItem layerItems[8];

    void openAudioFile (const juce::File& file);
    void openSession (const juce::File& file);
    void showWholeRange (const Audio::TimeRange& range);
    void showLegend (bool shown);
    void onProfileChanged();
    void finishPass();

    juce::Component::SafePointer<juce::Component> editor;
    juce::ValueTree state{"FileMeterComponent"};
    std::unique_ptr<Audio::PluginProcessor> processor;
    LayeredTimeLineView view;
    // Zoom and scroll of the view, with the overlay's own tree for both of its trees.
    std::unique_ptr<HistoryViewController> viewController;
    juce::DrawableButton closeButton{"Close", juce::DrawableButton::ImageFitted};
    SharedFileInfo fileInfo;
    std::unique_ptr<PositionAndLifeTimeManager> lifetimeManager;

    // The pass's own things, set up on the message thread before the thread starts.
    Processing::Profile profile;
    juce::AudioFormatManager formatManager;
    std::unique_ptr<juce::AudioFormatReader> reader;
    FilePlayHead playHead;
    vantor::ScaleDescription referenceScale;
    SessionFile::FileAsker fileAsker;
    MenuShower menuShower;
    std::atomic<bool> passFinished{false};
    std::atomic<int> processedBlocks{0};
    std::atomic<juce::int64> processedSamples{0};

    JUCE_DECLARE_NON_COPYABLE (FileMeterComponent)
};
