/*
 * Writes and reads the file meter's session. write serialises the processor's state block, sample
 * rate, block size and WAVE channel mask into one flat tree behind the header, and save puts those
 * bytes in a temporary file beside the target before renaming it over the target. read checks the
 * header, parses the tree under tight limits, then checks each property's type, the
 * configuration's range, the mask and the state block, and only then returns a Session; restore
 * applies such a Session to the processor. saveAs and nativeFileAsker join a save dialog to a save
 * step the caller gives, and the dialog can be swapped through FileAsker.
 */
#include "filemeter/SessionFile.h"

#include "engine/IOManager.h"
#include "engine/StoredTreeReader.h"
#include "processor/PluginProcessor.h"

#include <cstring>

namespace SessionFile
{

namespace
{
const juce::Identifier sessionType ("sessionState");
const juce::Identifier stateKey ("processorStateIdentifier");
const juce::Identifier sampleRateKey ("processorSampleRateIdentifier");
const juce::Identifier blockSizeKey ("processorBlockSizeIdentifier");
const juce::Identifier channelMaskKey ("processorChannelMaskIdentifier");

// A layout beyond the WAVE speaker positions.
constexpr int beyondWavePositions = -1;
// Every bit from the lowest 18 upward must be clear in a stored mask other than -1; for example 3
// passes, while 1 << 18 is refused.
constexpr int wavePositionsMask = (1 << 18) - 1;

// The tree read back may hold at most 16 properties and no children at any depth, which is enough
// for the four keys written and stops a file from making the reader build a deep or wide tree.
StoredTreeReader::Limits sessionLimits()
{
    StoredTreeReader::Limits limits;
    limits.maxProperties = 16;
    limits.maxChildren = 0;
    limits.maxDepth = 1;
    limits.maxArrayDepth = 0;
    return limits;
}

// Sets the reason and returns no session, so each refusal in read is a single return statement.
std::optional<Session> refuse (juce::String& error, const juce::String& reason)
{
    error = reason;
    return std::nullopt;
}
} // namespace

const char* header()
{
    return "fileHeader";
}

bool hasHeader (const void* data, std::size_t size)
{
    // Exactly headerSize bytes are compared, so a null pointer or fewer bytes than the header is
    // refused before memcmp reads anything.
    return data != nullptr && size >= headerSize && std::memcmp (data, header(), headerSize) == 0;
}

juce::MemoryBlock write (Audio::PluginProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    juce::ValueTree tree (sessionType);
    // The state goes in as binary data; read requires it to come back as binary data, the rate as
    // a double, and the block size and mask as ints.
    tree.setProperty (stateKey, state, nullptr);
    tree.setProperty (sampleRateKey, processor.getSampleRate(), nullptr);
    tree.setProperty (blockSizeKey, processor.getBlockSize(), nullptr);
    // The input bus's WAVE mask is stored; read takes -1 to mean that the layout must come from
    // the state block.
    tree.setProperty (channelMaskKey, processor.getChannelLayoutOfBus (true, 0).getWaveChannelMask(),
                      nullptr);

    juce::MemoryOutputStream serialised (256);
    tree.writeToStream (serialised);

    juce::MemoryBlock bytes;
    // The header is written raw in front of the tree and is not part of it, so read skips
    // headerSize bytes before parsing.
    bytes.append (header(), headerSize);
    bytes.append (serialised.getData(), serialised.getDataSize());
    return bytes;
}

bool save (Audio::PluginProcessor& processor, const juce::File& target)
{
    const auto failed = [&target] (const char* what)
    {
        juce::Logger::writeToLog (juce::String ("saving the session ") + target.getFullPathName() +
                                  " failed: " + what);
        return false;
    };

    const auto bytes = write (processor);
    // The TemporaryFile names a file beside the target; if any step fails before
    // overwriteTargetFileWithTemporary, the target is left as it was.
    const juce::TemporaryFile temporary (target);
    {
        // The stream lives in its own scope so that it is closed before the temporary file is
        // renamed over the target.
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (out.failedToOpen())
            return failed ("cannot create a file beside it");
        if (!out.write (bytes.getData(), bytes.getSize()))
            return failed ("cannot write");
        // Flushing first lets a failed write of buffered bytes show in getStatus instead of being
        // lost when the stream closes.
        out.flush();
        if (out.getStatus().failed())
            return failed ("cannot write");
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return failed ("cannot replace it");
    return true;
}

std::optional<Session> read (const void* data, std::size_t size, juce::String& error)
{
    if (!hasHeader (data, size))
        return refuse (error, "no session header");

    juce::String reason;
    // Parsing starts after the header and covers only size - headerSize bytes; hasHeader has
    // already ensured that size is at least headerSize, so the subtraction cannot wrap.
    const auto stored = StoredTreeReader::read (static_cast<const char*> (data) + headerSize,
                                                size - headerSize, sessionLimits(), reason);
    if (!stored.has_value())
        return refuse (error, "unreadable session: " + reason);
    const auto& tree = *stored;
    if (tree.getType() != sessionType)
        return refuse (error, "not a session");

    const auto state = tree[stateKey];
    const auto rate = tree[sampleRateKey];
    const auto block = tree[blockSizeKey];
    const auto mask = tree[channelMaskKey];
    // A missing key reads as a void var, so this one test refuses both absent properties and
    // properties of the wrong type.
    if (!state.isBinaryData() || !rate.isDouble() || !block.isInt() || !mask.isInt())
        return refuse (error, "a session without its configuration");

    Session session;
    session.sampleRate = static_cast<double> (rate);
    session.blockSize = static_cast<int> (block);
    session.channelMask = static_cast<int> (mask);
    // The range is checked before the state block is parsed, so an out-of-range configuration is
    // refused without looking at the measurement.
    if (!Audio::ProcessorState::isAcceptedConfiguration (session.sampleRate, session.blockSize))
        return refuse (error, "a sample rate or block size out of range");
    // Accepts -1 or a positive mask within the low 18 bits; 0 and every negative value other than
    // -1 are refused.
    if (session.channelMask != beyondWavePositions &&
        (session.channelMask <= 0 || (session.channelMask & ~wavePositionsMask) != 0))
        return refuse (error, "no channel layout");

    const auto* stateBlock = state.getBinaryData();
    // An empty state block means a session without a measurement; it is still accepted, and
    // restore then only configures the processor.
    if (stateBlock->getSize() > 0)
    {
        session.measurement =
            Audio::ProcessorState::read (stateBlock->getData(), stateBlock->getSize(), reason);
        if (!session.measurement.has_value())
            return refuse (error, "unreadable measurement: " + reason);
        // The rates are compared exactly as doubles, so the measurement must record the very rate
        // and block size stored beside it.
        if (session.measurement->sampleRate != session.sampleRate ||
            session.measurement->blockSize != session.blockSize)
            return refuse (error, "a measurement of another configuration");
    }

    if (session.channelMask == beyondWavePositions)
    {
        if (!session.measurement.has_value())
            return refuse (error, "a layout beyond the WAVE positions without a measurement recording it");
        // With -1 the mask carries no layout, so the layout is taken from the measurement, whose
        // presence was required just above.
        session.layout = session.measurement->inputLayout;
    }
    else
    {
        session.layout = juce::AudioChannelSet::fromWaveChannelMask (session.channelMask);
        // With a real mask, a measurement that is present must record the same layout, so in a
        // returned Session the layout and the measurement always agree.
        if (session.measurement.has_value() && session.measurement->inputLayout != session.layout)
            return refuse (error, "a measurement of another layout");
    }
    // The error is cleared only on success, so a caller can test either the string or the
    // optional.
    error.clear();
    return session;
}

std::optional<Session> readFile (const juce::File& file, juce::String& error)
{
    juce::MemoryBlock bytes;
    // A missing path, a directory and a failed load are all refused with the same reason.
    if (!file.existsAsFile() || !file.loadFileAsData (bytes))
        return refuse (error, "cannot read the file");
    return read (bytes.getData(), bytes.getSize(), error);
}

bool restore (Audio::PluginProcessor& processor, const Session& session, juce::String& error)
{
    // When there is a measurement, the whole configuration and restore is left to
    // ProcessorState::restore, which fills in the error.
    if (session.measurement.has_value())
        return Audio::ProcessorState::restore (processor, *session.measurement, error);

    // Without a measurement the processor must first accept the layout; when it does not, nothing
    // is configured and false is returned.
    const auto layouts = Audio::ProcessorState::layoutsForInput (processor, session.layout);
    if (!layouts.has_value())
    {
        error = "the processor does not take the session's layout";
        return false;
    }
    Audio::ProcessorState::configure (processor, processor.getIOManager(), *layouts, session.sampleRate,
                                      session.blockSize, session.layout);
    error.clear();
    return true;
}

juce::File proposeFile (const juce::String& measuredPath, const juce::File& folder)
{
    // Both separators are tried so that paths of either kind work; fromLastOccurrenceOf returns
    // the whole string when the separator is absent, so "C:\music\take.wav" gives "take.wav" and
    // then "take.kestra".
    auto name =
        measuredPath.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    // A path that ends in a separator leaves an empty name, so the fallback name is used.
    if (name.isEmpty())
        name = "session";
    return folder.getChildFile (name).withFileExtension ("kestra");
}

void saveAs (const juce::String& measuredPath, const FileAsker& ask,
             std::function<void (const juce::File&)> saveTo)
{
    SaveRequest request;
    request.title = "Save as ...";
    request.pattern = "*.kestra";
    request.proposed = proposeFile (measuredPath);
    request.warnAboutOverwriting = true;
    ask (request,
         [saveTo = std::move (saveTo)] (const juce::File& chosen)
         {
             // A cancelled dialog answers with the default File, which is dropped here, and so is
             // a call with an empty saveTo.
             if (chosen != juce::File() && saveTo)
                 saveTo (chosen);
         });
}

FileAsker nativeFileAsker()
{
    return [] (const SaveRequest& request, std::function<void (const juce::File&)> chosen)
    {
        // The chooser lives until its answer came; then it is let go after the call has returned.
        auto holder = std::make_shared<std::unique_ptr<juce::FileChooser>>();
        *holder =
            std::make_unique<juce::FileChooser> (request.title, request.proposed, request.pattern, true);
        // The chooser saves and selects files only; it warns about overwriting only when the
        // request asks for it.
        auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
        if (request.warnAboutOverwriting)
            flags |= juce::FileBrowserComponent::warnAboutOverwriting;
        (*holder)->launchAsync (flags,
                                [holder, chosen = std::move (chosen)] (const juce::FileChooser& chooser)
                                {
                                    // getResult gives the default File when the dialog was
                                    // cancelled, and saveAs treats that as no choice.
                                    chosen (chooser.getResult());
                                    juce::MessageManager::callAsync ([holder] { holder->reset(); });
                                });
    };
}

} // namespace SessionFile
