/*
 * Exercises the file meter overlay and its helpers: classifying files by content, formatting
 * durations, building and placing the info text, compliance text, history scales, the block-wise
 * pass, session save and reopen, layout, layers and menu, lifetime, rendering, bad input and zoom.
 * Most tests build a FakePeer as the editor and write a file into tempFolder. They then open it
 * with measure or showFileMeter and inspect the returned overlay's file info, processor and view.
 * Message pumping between steps lets the pass and asynchronous updates run.
 */
#include "filemeter/FileMeterComponent.h"
#include "filemeter/FileInfoLayer.h"
#include "filemeter/OfflineMeterFileDragAndDropComponent.h"
#include "filemeter/SessionFile.h"

#include "FileMeterTestSupport.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "engine/ProgrammeSignal.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "engine/TimeLine.h"
#include "history/InspectionLayer.h"
#include "history/TimeBasedValueLayer.h"
#include "history/TruePeakLayer.h"
#include "history/TruePeakOverValueProvider.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "views/ColoredScaleDescription.h"

#include <gtest/gtest.h>

#include <random>

using namespace filemetertest;
using C = juce::AudioChannelSet;
using Audio::Time;
using Audio::TimeRange;

namespace
{
// Writes raw bytes into the temp folder, replacing any earlier file of that name, to make inputs
// that are not valid audio.
juce::File writeBytes (const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto file = tempFolder().getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

juce::MemoryBlock textBytes (const char* text)
{
    // strlen leaves out the terminating null, so "fileHeader" gives exactly 10 bytes.
    return juce::MemoryBlock (text, std::strlen (text));
}

juce::StringArray linesOf (const juce::String& text)
{
    return juce::StringArray::fromLines (text);
}
} // namespace

TEST (FileMeterComponent, ClassifiesFilesByTheirContent)
{
    const auto programme = makeProgramme (48000.0, 2, 0.5);
    // The fixed seed makes the random block the same on every run.
    juce::MemoryBlock random (4096);
    std::mt19937 generator (7);
    for (size_t i = 0; i < random.getSize(); ++i)
        static_cast<char*> (random.getData())[i] = static_cast<char> (generator());
    // The header followed by bytes that are no session body; classification evidently looks only
    // at the header, since this counts as a session even under .wav.
    juce::MemoryBlock headerAndJunk = textBytes ("fileHeader");
    headerAndJunk.append ("\x01\x02junk", 6);
    // A directory whose name ends in .wav, which must still be refused.
    tempFolder().getChildFile ("a folder.wav").createDirectory();

    struct Case
    {
        const char* what;
        juce::File file;
        FileMeterComponent::FileKind kind;
    };
    // The extension never decides: a WAV named .txt is audio and header bytes named .wav are a
    // session. Ten header bytes alone suffice, while nine do not.
    const Case cases[] = {
        {"WAV", writeAudio ("classify.wav", programme, 48000.0, C::stereo()), FileMeterComponent::audioFile},
        {"AIFF", writeAudio ("classify.aiff", programme, 48000.0, C::stereo()),
         FileMeterComponent::audioFile},
        {"FLAC", writeAudio ("classify.flac", programme, 48000.0, C::stereo()),
         FileMeterComponent::audioFile},
        {"Ogg", writeAudio ("classify.ogg", programme, 48000.0, C::stereo()), FileMeterComponent::audioFile},
        {"WAV under another extension", writeAudio ("classify-wav.txt", programme, 48000.0, C::stereo()),
         FileMeterComponent::audioFile},
        {"header and junk as .kestra", writeBytes ("junk.kestra", headerAndJunk),
         FileMeterComponent::sessionFile},
        {"header and junk as .wav", writeBytes ("junk.wav", headerAndJunk), FileMeterComponent::sessionFile},
        {"exactly the header", writeBytes ("header-only", textBytes ("fileHeader")),
         FileMeterComponent::sessionFile},
        {"nine bytes of the header", writeBytes ("short.kestra", textBytes ("fileHeade")),
         FileMeterComponent::unsupported},
        {"empty", writeBytes ("empty.wav", {}), FileMeterComponent::unsupported},
        {"random bytes", writeBytes ("random.wav", random), FileMeterComponent::unsupported},
        {"missing", tempFolder().getChildFile ("missing.wav"), FileMeterComponent::unsupported},
        {"a folder", tempFolder().getChildFile ("a folder.wav"), FileMeterComponent::unsupported},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (FileMeterComponent::classifyFile (c.file), c.kind) << c.what;
        // For a single path the drop acceptance agrees with classification: anything but
        // unsupported is taken.
        const bool acceptable = c.kind != FileMeterComponent::unsupported;
        EXPECT_EQ (OfflineMeterFileDragAndDropComponent::isAcceptable ({c.file.getFullPathName()}),
                   acceptable)
            << c.what;
        // Two files are refused even when each alone is taken.
        EXPECT_FALSE (OfflineMeterFileDragAndDropComponent::isAcceptable (
            {c.file.getFullPathName(), cases[0].file.getFullPathName()}))
            << c.what;
    }
    EXPECT_FALSE (OfflineMeterFileDragAndDropComponent::isAcceptable ({}));

    // A session stream stands after the header; any other at its start.
    const auto session = FileMeterComponent::openSessionStream (cases[5].file);
    EXPECT_EQ (session->getPosition(), 10);
    const auto audio = FileMeterComponent::openSessionStream (cases[0].file);
    EXPECT_EQ (audio->getPosition(), 0);
    // With true as the second argument, the header is reported as found yet the stream stays at
    // position 0, as the expectation shows.
    juce::MemoryInputStream header ("fileHeader!", 11, false);
    EXPECT_TRUE (FileMeterComponent::skipSessionHeader (header, true));
    EXPECT_EQ (header.getPosition(), 0);
}

TEST (FileMeterComponent, FormatsDurations)
{
    // Leading fields that are zero are left out: under a minute only seconds show, under a second
    // nothing stands before the colon. Milliseconds are cut, not rounded: 0.9996 gives ":999",
    // 2.0009 gives "02:000", and -0.0019 gives "-:001". Hours are not capped at 24 or two digits,
    // so 360000 s reads "100:00:00:000".
    const std::pair<double, const char*> cases[] = {
        {83.5, "01:23:500"},
        {3725.25, "01:02:05:250"},
        {60.0, "01:00:000"},
        {5.0, "05:000"},
        {0.5, ":500"},
        {-1.5, "-01:500"},
        {1.001, "01:001"},
        {0.0, ":000"},
        {0.0004, ":000"},
        {0.9996, ":999"},
        {360000.0, "100:00:00:000"},
        {59.9999, "59:999"},
        {3599.9995, "59:59:999"},
        {2.0009, "02:000"},
        {48048.0 / 48000.0, "01:001"},
        {-0.0019, "-:001"},
        {86399.9999, "23:59:59:999"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (formatDuration (seconds), text) << seconds;
    // zeroPad pads to the width but never shortens, so 123 at width 2 stays "123".
    EXPECT_EQ (zeroPad (5, 2), "05");
    EXPECT_EQ (zeroPad (0, 3), "000");
    EXPECT_EQ (zeroPad (123, 2), "123");
    EXPECT_EQ (zeroPad (10, 2), "10");
}

TEST (FileInfoLayer, LinesFollowTheRecord)
{
    // Sixty seconds at 48 kHz, used by the cases that need a valid range.
    const TimeRange minute (Time (0, 48000.0), Time (48000 * 60, 48000.0));
    struct Case
    {
        const char* what;
        FileInfo info;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"mid-pass",
         {"/home/u/Audio/mix.wav", 0.5f, minute, C::stereo(), "Profile: EBU", ""},
         {"File: mix.wav", "Length: 01:00:000", "SR: 48000Hz", "ChannelLayout: Stereo", "Profile: EBU",
          "Progress: 50%"}},
        {"complete, a backslash path, 44.1 kHz 5.1",
         {"C:\\Audio\\mix.wav", 1.0f, TimeRange (Time (0, 44100.0), Time (44100 * 83 + 22050, 44100.0)),
          C::create5point1(), "Profile: EBU\nIL : -23.0 LUFS [COMPLIANT]", ""},
         {"File: mix.wav", "Length: 01:23:500", "SR: 44100Hz", "ChannelLayout: 5.1 Surround", "Profile: EBU",
          "IL : -23.0 LUFS [COMPLIANT]"}},
        {"a fractional rate",
         {"mix.wav", 0.995f, TimeRange (Time (0, 22050.5), Time (22050, 22050.5)), C::mono(), "", ""},
         {"File: mix.wav", "Length: :999", "SR: 22050.5Hz", "ChannelLayout: Mono"}},
        {"unreadable: no rate",
         {"", 0.0f, TimeRange(), C(), "", ""},
         {"File: ", "ChannelLayout: Discrete #0", "Progress: 0%"}},
        {"not measured",
         {"/a/b/c.wav", 0.0f, minute, C::stereo(), "Profile: EBU", "its 40 channels cannot be measured"},
         {"File: c.wav", "Not measured: its 40 channels cannot be measured"}},
    };
    for (const auto& c : cases)
    {
        const auto lines = FileInfoLayer::makeLines (c.info);
        ASSERT_EQ (lines.size(), (int)c.lines.size()) << c.what << ": " << lines.joinIntoString ("|");
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ (lines[(int)i], c.lines[i]) << c.what;
    }

    // Bottom-anchored, 20 pixels below the last line; clipped to a lower layer from its top.
    EXPECT_EQ (FileInfoLayer::getTextArea (6, 400, 300), juce::Rectangle<int> (30, 196, 370, 104));
    EXPECT_EQ (FileInfoLayer::getTextArea (6, 400, 50), juce::Rectangle<int> (30, 0, 370, 50));
    EXPECT_EQ (FileInfoLayer::getTextArea (1, 20, 300), juce::Rectangle<int> (30, 266, 0, 34));
}

TEST (FileInfoLayer, PaintsWhiteTextInTheLowerLeftCorner)
{
    SharedFileInfo shared;
    shared.set ({"/tmp/mix.wav", 0.25f, TimeRange (Time (0, 48000.0), Time (480000, 48000.0)), C::stereo(),
                 "Profile: EBU", ""});
    FileInfoLayer layer (shared);
    layer.setBounds (0, 0, 500, 300);
    // Renders at 500 by 300 on the history background colour, so the text area is (30, 196, 470,
    // 104).
    const auto image =
        testgui::renderComponent (layer, "filemeter", "fileinfolayer", 1.0f, juce::Colour (0xff171b21));
    // Counts pixels whose brightness exceeds 0.8 within an area.
    const auto white = [&image] (juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        return n;
    };
    // Only the top 84 rows of the area are checked, leaving out the 20 px margin below the text;
    // nothing bright may appear above the area or left of x 30.
    EXPECT_GT (white ({30, 300 - 104, 200, 84}), 200);
    EXPECT_EQ (white ({0, 0, 500, 300 - 104}), 0);
    EXPECT_EQ (white ({0, 0, 30, 300}), 0);
}

TEST (FileMeterComponent, ComplianceTextBeforeAndAfterThePass)
{
    const auto profile = Processing::ProfileManager::createBuiltInProfiles().front();
    Audio::RealtimeParameters values (48000.0);
    values.integratedLoudness.set (-23.04f);
    values.dialogLoudness.set (-30.0f);
    values.loudnessRange.set (7.26f);
    values.maxMomentaryLoudness.set (-12.0f);
    values.maxShortTermLoudness.set (-15.0f);
    values.maxTruePeak.set (0.5f);
    values.dialogRatio.set (0.0f);

    const auto id = profile.getIdentifier().toString();
    // Before progress reaches exactly 1.0 (even at 0.999) the text is just the profile line.
    EXPECT_EQ (FileMeterComponent::makeComplianceText (profile, values, 0.0f), "Profile: " + id);
    EXPECT_EQ (FileMeterComponent::makeComplianceText (profile, values, 0.999f), "Profile: " + id);

    const auto lines = linesOf (FileMeterComponent::makeComplianceText (profile, values, 1.0f));
    // Seven lines: profile, IL, a second value not checked here, LRA, max. M, max. S and max. TP.
    // -23.04 shows as -23.0 and 7.26 as 7.3. True peak 0.5 exceeds the first built-in profile's
    // limit, as the NOT COMPLIANT verdict expects.
    ASSERT_EQ (lines.size(), 7) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[0], "Profile: " + id);
    // Each value: its shortest name, one decimal, the unit of its demand, and a verdict where it counts.
    EXPECT_TRUE (lines[1].startsWith ("IL : -23.0 ")) << lines[1];
    EXPECT_TRUE (lines[1].endsWith (" [COMPLIANT]")) << lines[1];
    EXPECT_TRUE (lines[3].startsWith ("LRA : 7.3")) << lines[3];
    EXPECT_TRUE (lines[4].startsWith ("max. M : -12.0")) << lines[4];
    EXPECT_TRUE (lines[5].startsWith ("max. S : -15.0")) << lines[5];
    EXPECT_TRUE (lines[6].startsWith ("max. TP : 0.5")) << lines[6];
    EXPECT_TRUE (lines[6].endsWith (" [NOT COMPLIANT]")) << lines[6];

    // A value the profile lacks gets neither unit nor verdict.
    auto lacking = profile;
    // Removes the profile's max true peak demand to show a value with no demand: a trailing space,
    // no unit, no verdict.
    lacking.Values.erase (
        std::remove_if (lacking.Values.begin(), lacking.Values.end(),
                        [] (const Processing::Value& v)
                        { return v.identifier == RealtimeParameterIdentifiers::maxTruePeak(); }),
        lacking.Values.end());
    const auto without = linesOf (FileMeterComponent::makeComplianceText (lacking, values, 1.0f));
    ASSERT_EQ (without.size(), 7);
    EXPECT_EQ (without[6], "max. TP : 0.5 ");
}

TEST (FileMeterComponent, ScalesOfTheHistory)
{
    // The reference scale for the curves runs from -59 to -5 LUFS for these arguments.
    const auto reference = FileMeterComponent::makeReferenceScale (-23.0f, 0.7f);
    EXPECT_FLOAT_EQ (reference.getStartValue(), -59.0f);
    EXPECT_NEAR (reference.getEndValue(), -5.0f, 1e-4);
    EXPECT_EQ (reference.getLabel(), "LUFS");

    const auto scale = reference.subdivided (10);
    struct Case
    {
        float momentary, shortTerm, top;
    };
    // The top only moves when the louder of momentary and short-term exceeds the scale's end of
    // -5. The expected tops fit that level plus 6, rounded half to even: -2.6 gives 3.4, so 3, and
    // -3.5 gives 2.5, so 2. -5.5 stays below -5, so the top stays -5.
    const Case cases[] = {
        {-2.6f, -8.0f, 3.0f},  {-9.0f, -2.6f, 3.0f},  {-10.0f, -12.0f, -5.0f},
        {-5.5f, -5.5f, -5.0f}, {-3.5f, -70.0f, 2.0f}, // 2.5 rounds to even
    };
    for (const auto& c : cases)
    {
        const auto raised = FileMeterComponent::raiseScale (scale, c.momentary, c.shortTerm);
        EXPECT_NEAR (raised.getEndValue(), c.top, 1e-4) << c.momentary << " " << c.shortTerm;
        EXPECT_FLOAT_EQ (raised.getStartValue(), -59.0f);
        EXPECT_EQ (raised.getLabel(), "LUFS");
        // When the top is not raised, the result must equal the subdivided scale as a whole,
        // divisions included.
        if (c.top < 0.0f)
        {
            EXPECT_EQ (raised, scale);
        }
    }
}

TEST (FileMeterComponent, MeasuresEveryBlockWithItsRealLength)
{
    struct Case
    {
        const char* what;
        int samples;
        C layout;
        int blocks;
    };
    // Block counts show blocks of 2048 samples with a partial last block counted: 1000 samples
    // make 1, 3 * 2048 + 5 make 4, an empty file makes 0 yet still completes.
    const Case cases[] = {
        {"1000 samples, stereo", 1000, C::stereo(), 1},
        {"two whole blocks, mono", 2 * 2048, C::mono(), 2},
        {"5.1, a partial last block", 3 * 2048 + 5, C::create5point1(), 4},
        {"empty", 0, C::stereo(), 0},
    };
    for (const auto& c : cases)
    {
        FakePeer peer;
        const auto file = writeAudio (
            "blocks.wav", makeProgramme (48000.0, c.layout.size(), c.samples / 48000.0), 48000.0, c.layout);
        auto& meter = measure (peer, file);
        const auto info = meter.getFileInfo();
        EXPECT_EQ (meter.getNumProcessedSamples(), c.samples) << c.what;
        EXPECT_EQ (meter.getNumProcessedBlocks(), c.blocks) << c.what;
        EXPECT_EQ (info.progress, 1.0f) << c.what;
        EXPECT_EQ (info.channelSet, c.layout) << c.what;
        // The range runs from sample 0 to the full sample count. The processor's input bus takes
        // the file's layout. The compliance text has all seven lines even for an empty file.
        EXPECT_EQ (info.range, TimeRange (Time (0, 48000.0), Time (c.samples, 48000.0))) << c.what;
        EXPECT_EQ (meter.getProcessor().getChannelLayoutOfBus (true, 0), c.layout) << c.what;
        EXPECT_EQ (linesOf (info.complianceText).size(), 7) << c.what << info.complianceText;
    }
}

TEST (FileMeterComponent, TheTextHoldsTheProfileLineUntilThePassIsComplete)
{
    FakePeer peer;
    // Measured against the editor's active profile, not the private processor's first one.
    const auto ids = peer.processor.getProfileManager().getProfileIdentifiers();
    ASSERT_GT (ids.size(), 3u);
    peer.processor.getProfileManager().setActiveProfile (ids[3]);
    const auto file = writeAudio ("text.wav", makeProgramme (48000.0, 2, 20.0), 48000.0, C::stereo(), 16);

    auto* meter = FileMeterComponent::showFileMeter (file, peer);
    EXPECT_EQ (meter->getMeasuringProfile().getIdentifier(), ids[3]);
    int midPass = 0;
    // Polls the overlay in 2 ms pumps, checking each mid-pass state.
    while (!meter->isPassFinished())
    {
        const auto info = meter->getFileInfo();
        if (info.progress < 1.0f)
        {
            ++midPass;
            EXPECT_EQ (info.complianceText, "Profile: " + ids[3].toString());
            // The line goes once the rounded percentage reaches 100.
            if (info.progress < 0.99f)
            {
                EXPECT_TRUE (FileInfoLayer::makeLines (info).joinIntoString ("\n").contains ("Progress: "));
            }
        }
        testgui::pumpFor (2);
    }
    EXPECT_GT (midPass, 0);
    const auto info = meter->getFileInfo();
    const auto lines = FileInfoLayer::makeLines (info);
    // Four file lines (name, length, rate, layout) plus the seven compliance lines.
    EXPECT_EQ (lines.size(), 4 + 7) << lines.joinIntoString ("|");
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("Progress"));
    EXPECT_EQ (meter->getProcessor().getProfileManager().getActiveProfileIdentifier(), ids[3]);
    // The true-peak strip's threshold is the profile's maximum true peak.
    auto* truePeak = dynamic_cast<TruePeakLayer*> (meter->getView().findLayer ("truepeak"));
    ASSERT_NE (truePeak, nullptr);
    auto* provider = dynamic_cast<TruePeakOverValueProvider*> (truePeak->getProvider().get());
    ASSERT_NE (provider, nullptr);
    const auto limit =
        meter->getMeasuringProfile().getValue (RealtimeParameterIdentifiers::maxTruePeak()).value;
    // The threshold reaches the provider asynchronously, hence waiting with pumpUntil rather than
    // a single check.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return provider->getThreshold() == limit; }));
}

TEST (FileMeterComponent, ASessionReopensWithItsLengthAndNoProgress)
{
    FakePeer peer;
    const auto file =
        writeAudio ("session-source.wav", makeProgramme (44100.0, 2, 8.0), 44100.0, C::stereo());
    auto& measured = measure (peer, file);
    // An arbitrary extension: reopening relies on content classification alone.
    const auto sessionFile = tempFolder().getChildFile ("reopen.whatever");
    ASSERT_TRUE (SessionFile::save (measured.getProcessor(), sessionFile));
    const auto original = measured.getFileInfo();

    auto& reopened = measure (peer, sessionFile);
    const auto info = reopened.getFileInfo();
    EXPECT_EQ (info.progress, 1.0f);
    EXPECT_EQ (info.channelSet, C::stereo());
    // The restored time line's range: it ends where the last block began.
    const auto measuredRange = measured.getProcessor().getTimeLine().getRange();
    ASSERT_TRUE (measuredRange.has_value());
    EXPECT_EQ (info.range, *measuredRange);
    EXPECT_EQ (original.range.getLength().samples, 8 * 44100);
    EXPECT_EQ (info.complianceText, original.complianceText);
    const auto lines = FileInfoLayer::makeLines (info);
    EXPECT_TRUE (lines.contains ("Length: 07:987")) << lines.joinIntoString ("|");
    EXPECT_TRUE (lines.contains ("SR: 44100Hz"));
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("Progress"));
    // A reopened session processes no samples; its loudness values come from the saved state, and
    // no message reaches the peer.
    EXPECT_EQ (reopened.getNumProcessedSamples(), 0);
    EXPECT_EQ (reopened.getProcessor().getRealtimeParameters().integratedLoudness.get(),
               measured.getProcessor().getRealtimeParameters().integratedLoudness.get());
    EXPECT_TRUE (peer.messages.isEmpty());
}

TEST (FileMeterComponent, ARefusedSessionLeavesTheOverlayEmptyAndTellsTheUser)
{
    FakePeer peer;
    // A valid header followed by bytes that do not parse as a session tree.
    juce::MemoryBlock bytes = textBytes ("fileHeader");
    bytes.append ("\x00\x01\x02\x03 not a tree", 15);
    auto& meter = measure (peer, writeBytes ("refused.kestra", bytes));
    const auto info = meter.getFileInfo();
    EXPECT_TRUE (info.path.isEmpty());
    EXPECT_TRUE (info.complianceText.isEmpty());
    EXPECT_FALSE (info.range.isValid());
    // Exactly one message, code 8, goes to the peer, unlike files that are merely unmeasurable,
    // which send none.
    EXPECT_EQ (peer.messages, juce::Array<int> ({8}));
    EXPECT_EQ (meter.getNumProcessedSamples(), 0);
}

TEST (FileMeterComponent, TheOverlayFollowsTheEditorsSize)
{
    FakePeer peer;
    // A missing file finishes its pass at once, leaving only the layout to test; the overlay is
    // the editor's topmost child.
    auto* meter = FileMeterComponent::showFileMeter (tempFolder().getChildFile ("missing.wav"), peer);
    ASSERT_TRUE (testgui::pumpUntil ([meter] { return meter->isPassFinished(); }));
    EXPECT_EQ (meter->getParentComponent(), &peer);
    EXPECT_EQ (peer.getIndexOfChildComponent (meter), peer.getNumChildComponents() - 1);
    struct Case
    {
        int w, h;
        juce::Rectangle<int> view, close;
    };
    // The view is inset 10 px on every side: 900 by 500 gives 880 by 480. The 25 px close button
    // sits at the view's top right, x = 10 + 880 - 25 = 865. For tiny editors the view's size
    // clamps at 0 and the button shrinks to the view's bounds.
    const Case cases[] = {
        {900, 500, {10, 10, 880, 480}, {865, 10, 25, 25}},
        {300, 200, {10, 10, 280, 180}, {265, 10, 25, 25}},
        {30, 19, {10, 10, 10, 0}, {10, 10, 10, 0}},
        {15, 40, {10, 10, 0, 20}, {10, 10, 0, 20}},
    };
    for (const auto& c : cases)
    {
        peer.setSize (c.w, c.h);
        EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h));
        EXPECT_EQ (meter->getView().getBounds(), c.view) << c.w << "x" << c.h;
        EXPECT_EQ (meter->getCloseButton().getBounds(), c.close) << c.w << "x" << c.h;
    }
}

TEST (FileMeterComponent, LayersAndTheirMenu)
{
    FakePeer peer;
    auto& meter =
        measure (peer, writeAudio ("layers.wav", makeProgramme (48000.0, 2, 2.0), 48000.0, C::stereo()));
    auto& view = meter.getView();
    // The nine layers in their stored order, by name.
    const char* names[] = {"Grid",     "variance", "momentary",     "shorterm",  "integrated",
                           "truepeak", "Timecode", "FileInfoLayer", "inspection"};
    ASSERT_EQ (view.getNumLayers(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (view.getLayer (i)->getName().toString(), names[i]);
    // The read-out lists the two curves and the true-peak strip, over everything else.
    auto* inspection = dynamic_cast<InspectionLayer*> (view.findLayer ("inspection"));
    ASSERT_NE (inspection, nullptr);
    EXPECT_TRUE (inspection->isAlwaysOnTop());
    EXPECT_EQ (inspection->findColour (InspectionLayer::cursorColourId), juce::Colour (0xff1550a9));
    // Inspecting at one second succeeds because the two-second file was fully measured.
    EXPECT_TRUE (inspection->inspect (Time (48000, 48000.0)));
    ASSERT_NE (inspection->getLegend(), nullptr);
    EXPECT_EQ (inspection->getLegend()->getRows().size(), 3u);
    // Its legend shows only while the mouse is over the history.
    EXPECT_FALSE (inspection->getLegend()->isVisible());
    // Sends a mouse event to the overlay as a listener, as if it came from the given child.
    const auto hover = [&meter] (juce::Component& where, testgui::Mouse kind)
    {
        testgui::send (static_cast<juce::MouseListener&> (meter), kind,
                       testgui::mouseEvent (where, {100.0f, 100.0f}));
    };
    // Entering a history layer or the inspection layer shows the legend; entering the overlay
    // itself hides it again.
    hover (*view.findLayer ("momentary"), testgui::Mouse::enter);
    EXPECT_TRUE (inspection->getLegend()->isVisible());
    hover (*view.findLayer ("momentary"), testgui::Mouse::exit);
    hover (*inspection, testgui::Mouse::enter);
    EXPECT_TRUE (inspection->getLegend()->isVisible());
    hover (*inspection, testgui::Mouse::exit);
    hover (meter, testgui::Mouse::enter);
    EXPECT_FALSE (inspection->getLegend()->isVisible());

    // A right click anywhere in the history opens the overlay's menu; a left click does not.
    int menus = 0;
    // Replaces the popup with a counter so no real menu opens; the first item must be the layer
    // visibility entry.
    meter.setMenuShower (
        [&menus, &meter] (FileMeterComponent& overlay, juce::PopupMenu menu)
        {
            EXPECT_EQ (&overlay, &meter);
            juce::PopupMenu::MenuItemIterator items (menu);
            ASSERT_TRUE (items.next());
            EXPECT_EQ (items.getItem().text, "Layer Visibility");
            ++menus;
        });
    const auto release = [&meter] (juce::Component& where, juce::ModifierKeys mods)
    {
        testgui::send (static_cast<juce::MouseListener&> (meter), testgui::Mouse::up,
                       testgui::mouseEvent (where, {100.0f, 100.0f}, mods));
    };
    // Left and middle releases open nothing; the right releases on three layers and on the view
    // itself make four menus.
    release (*view.findLayer ("momentary"), {});
    release (*view.findLayer ("momentary"), juce::ModifierKeys::middleButtonModifier);
    EXPECT_EQ (menus, 0);
    for (const char* layer : {"momentary", "inspection", "FileInfoLayer"})
        release (*view.findLayer (layer), juce::ModifierKeys::rightButtonModifier);
    release (view, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (menus, 4);
    EXPECT_EQ (view.findColour (LayeredTimeLineView::backgroundColourId), juce::Colour (0xff171b21));
    EXPECT_EQ (view.findLayer ("truepeak")->getScaleDescription(), vantor::ScaleDescription (-54.0f, 6.0f));
    EXPECT_FLOAT_EQ (view.findLayer ("momentary")->getScaleDescription().getStartValue(), -59.0f);

    // Flattens the two-level menu into "Top/Sub" keys mapped to tick state, building a fresh menu
    // on each call.
    const auto ticks = [&meter]
    {
        std::map<juce::String, bool> result;
        const auto menu = meter.createMenu();
        juce::PopupMenu::MenuItemIterator top (menu);
        while (top.next())
        {
            juce::PopupMenu::MenuItemIterator sub (*top.getItem().subMenu);
            while (sub.next())
                result[top.getItem().text + "/" + sub.getItem().text] = sub.getItem().isTicked;
        }
        return result;
    };
    auto before = ticks();
    // Nine items in all across the submenus, including the export entry.
    EXPECT_EQ (before.size(), 9u);
    EXPECT_TRUE (before.count ("Export/Save as..."));
    EXPECT_TRUE (before["Layer Visibility/True Peak"]);
    EXPECT_TRUE (before["Layer Visibility/Short-Term"]);

    // Choosing item 5 twice toggles the true-peak layer off and back on. A change made directly on
    // the view also shows in the next menu built.
    meter.menuItemChosen (5); // "True Peak"
    EXPECT_FALSE (view.isLayerVisible ("truepeak"));
    EXPECT_FALSE (ticks()["Layer Visibility/True Peak"]);
    view.setLayerVisible ("Grid", false);
    EXPECT_FALSE (ticks()["Layer Visibility/Grid"]);
    meter.menuItemChosen (5);
    EXPECT_TRUE (view.isLayerVisible ("truepeak"));

    // "Save as..." asks with the proposed name and writes the chosen file.
    const auto target = tempFolder().getChildFile ("saved.kestra");
    target.deleteFile();
    SessionFile::SaveRequest asked;
    // Replaces the file dialog: records the request and answers at once with the target file.
    meter.setFileAsker (
        [&] (const SessionFile::SaveRequest& request, std::function<void (const juce::File&)> chosen)
        {
            asked = request;
            chosen (target);
        });
    meter.menuItemChosen (FileMeterComponent::saveAsItem);
    EXPECT_EQ (asked.title, "Save as ...");
    // The proposed name is the measured file's name with the .kestra extension; the written file
    // must classify as a session.
    EXPECT_EQ (asked.proposed.getFileName(), "layers.kestra");
    EXPECT_EQ (FileMeterComponent::classifyFile (target), FileMeterComponent::sessionFile);
}

TEST (FileMeterComponent, CloseAndAClosingEditorEndThePass)
{
    // Ninety seconds of mono, long enough that the passes below are still running when closed.
    const auto file = writeAudio ("long.wav", makeProgramme (48000.0, 1, 90.0), 48000.0, C::mono(), 16);
    {
        FakePeer peer;
        juce::Component::SafePointer<FileMeterComponent> meter (
            FileMeterComponent::showFileMeter (file, peer));
        // The close button deletes the overlay asynchronously, so the test pumps until the safe
        // pointer clears.
        meter->getCloseButton().triggerClick();
        EXPECT_TRUE (testgui::pumpUntil ([&] { return meter == nullptr; }, 1000));
        EXPECT_EQ (peer.getNumChildComponents(), 0);
    }
    {
        auto peer = std::make_unique<FakePeer>();
        // Two overlays on one editor run their passes side by side, the newer one on top.
        juce::Component::SafePointer<FileMeterComponent> first (
            FileMeterComponent::showFileMeter (file, *peer));
        juce::Component::SafePointer<FileMeterComponent> second (
            FileMeterComponent::showFileMeter (file, *peer));
        EXPECT_EQ (peer->getNumChildComponents(), 2);
        EXPECT_EQ (peer->getIndexOfChildComponent (second), 1);
        testgui::pumpUntil (
            [&] { return first->getNumProcessedBlocks() > 10 && second->getNumProcessedBlocks() > 10; });
        EXPECT_GT (first->getNumProcessedBlocks(), 10);
        EXPECT_GT (second->getNumProcessedBlocks(), 10);
        // Destroying the editor mid-pass must delete both overlays and stop both passes within a
        // second.
        const auto start = juce::Time::getMillisecondCounter();
        peer.reset();
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
        EXPECT_EQ (first, nullptr);
        EXPECT_EQ (second, nullptr);
    }
    {
        // Without the editor's own deletion, its deletion notice takes the overlay along.
        auto editor = std::make_unique<juce::Component>();
        editor->setSize (400, 300);
        juce::Component::SafePointer<FileMeterComponent> meter (
            FileMeterComponent::showFileMeter (file, *editor));
        editor->setSize (500, 320);
        EXPECT_EQ (meter->getBounds(), juce::Rectangle<int> (0, 0, 500, 320));
        editor.reset();
        EXPECT_EQ (meter, nullptr);
    }
}

TEST (FileMeterComponent, RendersTheMeasuredFile)
{
    FakePeer peer;
    peer.setSize (900, 420);
    // The editor's loudness zones colour the curves.
    const ColoredScaleDescription zones (
        vantor::ScaleDescription (-59.0f, -5.0f).withPoint ({-26.0f, 0.6f}).withPoint ({-20.0f, 0.7f}),
        {juce::Colour (0xff3d7bd9), juce::Colour (0xff46c35a), juce::Colour (0xffe0a030)});
    peer.tree.setProperty ("barMeterLoudnessColorDescription",
                           juce::VariantConverter<ColoredScaleDescription>::toVar (zones), nullptr);
    auto& meter =
        measure (peer, writeAudio ("render.wav", makeProgramme (48000.0, 2, 30.0), 48000.0, C::stereo()));
    auto* momentary = dynamic_cast<TimeBasedValueLayer*> (meter.getView().findLayer ("momentary"));
    ASSERT_NE (momentary, nullptr);
    // Waits for more than 100 points on the momentary curve, then pumps further before rendering.
    ASSERT_TRUE (testgui::pumpUntil ([momentary] { return momentary->getDrawData().size() > 100; }, 5000));
    testgui::pumpFor (150);
    const auto image = testgui::renderComponent (meter, "filemeter", "overlay-headless");
    // Curves across the history, the text block at the lower left.
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), {20, 40, 860, 200}), 2000);
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), {40, 250, 200, 150}), 500);
}

TEST (FileMeterComponent, BadAudioFilesSayWhyAndCrashNothing)
{
    FakePeer peer;
    // A rate the meter cannot measure: the overlay stays, with the reason.
    auto& slow = measure (peer, writeAudio ("4k.wav", makeProgramme (4000.0, 1, 1.0), 4000.0, C::mono()));
    EXPECT_EQ (slow.getNumProcessedSamples(), 0);
    const auto lines = FileInfoLayer::makeLines (slow.getFileInfo());
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[0], "File: 4k.wav");
    EXPECT_TRUE (lines[1].startsWith ("Not measured: ")) << lines[1];
    EXPECT_TRUE (lines[1].contains ("4000")) << lines[1];

    // A file cut short: what is there is measured, the rest reads as nothing, the pass completes.
    const auto whole = writeAudio ("cut.wav", makeProgramme (48000.0, 2, 2.0), 48000.0, C::stereo(), 16);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    // Halving the bytes cuts the file mid-data. Whether it still classifies as audio depends on
    // the reader, so it is measured only if it does.
    bytes.setSize (bytes.getSize() / 2);
    const auto cut = writeBytes ("cut-short.wav", bytes);
    if (FileMeterComponent::classifyFile (cut) == FileMeterComponent::audioFile)
    {
        auto& meter = measure (peer, cut);
        EXPECT_EQ (meter.getFileInfo().progress, 1.0f);
    }

    // A file gone between the drop and the pass.
    auto& gone = measure (peer, tempFolder().getChildFile ("gone.wav"));
    EXPECT_EQ (gone.getNumProcessedSamples(), 0);
    EXPECT_TRUE (FileInfoLayer::makeLines (gone.getFileInfo())[1].startsWith ("Not measured: "));
    EXPECT_TRUE (peer.messages.isEmpty());
}

TEST (FileMeterComponent, TheHistoryZoomsWithinTheWholeFile)
{
    FakePeer peer;
    auto& meter =
        measure (peer, writeAudio ("zoom.wav", makeProgramme (48000.0, 2, 20.0), 48000.0, C::stereo()));
    auto& view = meter.getView();
    const auto whole = meter.getFileInfo().range;
    auto* grid = view.findLayer ("Grid");
    // The grid first has to show the whole file before zooming begins.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return grid->getTimeRange() == whole; }));

    const auto wheel = [&] (float deltaY)
    {
        // Wheel events go to the view controller at a point inside the view, each followed by a
        // short pump.
        testgui::send (static_cast<juce::MouseListener&> (meter.getViewController()), testgui::Mouse::wheel,
                       testgui::mouseEvent (view, {400.0f, 200.0f}), deltaY);
        testgui::pumpFor (20);
    };
    // In: the view shows less than the file, inside it.
    wheel (0.5f);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return grid->getTimeRange() != whole; }));
    const auto zoomed = grid->getTimeRange();
    EXPECT_LT (zoomed.getLength().samples, whole.getLength().samples);
    EXPECT_GE (zoomed.getStart().samples, whole.getStart().samples);
    EXPECT_LE (zoomed.getEnd().samples, whole.getEnd().samples);
    // Out, far: never more than the whole file.
    for (int i = 0; i < 12; ++i)
        wheel (-1.0f);
    testgui::pumpFor (300);
    EXPECT_LE (grid->getTimeRange().getLength().samples, whole.getLength().samples);
    EXPECT_GT (grid->getTimeRange().getLength().samples, zoomed.getLength().samples);
}
