/*
 * Turns a processor's measurement into a versioned ValueTree of bytes and back. write takes the
 * ring lock, brings the units to the end of one block, and stores the configuration, state, time
 * line and unit states; it adds the active profile after the lock is released. read parses the
 * bytes under size limits and checks every field into Contents without touching any processor.
 * restore first tries the stored unit states on a separate set of units, then configures the real
 * processor, adopts the profile, and resets and restores under the ring lock before publishing.
 */
#include "processor/ProcessorState.h"

#include "engine/StoredTreeReader.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorImpl.h"
#include "profiles/ProfileManager.h"

#include <cmath>

namespace Audio
{
namespace ProcessorState
{

namespace
{
const juce::Identifier treeType ("processorState");
const juce::Identifier versionKey ("version");
const juce::Identifier sampleRateKey ("sampleRate");
const juce::Identifier blockSizeKey ("blockSize");
const juce::Identifier inputLayoutKey ("inputLayout");
const juce::Identifier measuredLayoutKey ("measuredLayout");
const juce::Identifier measurementStateKey ("measurementState");
const juce::Identifier timeLineKey ("timeLine");
const juce::Identifier profileKey ("profile");
const juce::Identifier unitsKey ("units");
// The time line's own keys.
const juce::Identifier positionKey ("position");
const juce::Identifier rangeKey ("range");

using MeasurementState = RealtimeParameters::MeasurementState;

// Bounds handed to StoredTreeReader for bytes from outside; a tree beyond any of them is refused
// before a single key is checked. The property bound leaves sixteen to spare beyond one per stored
// channel.
StoredTreeReader::Limits stateLimits()
{
    StoredTreeReader::Limits limits;
    // A unit's stored cache holds a property per channel; a profile a child per value.
    limits.maxProperties = IOManager::maxStoredChannels + 16;
    limits.maxChildren = 64;
    limits.maxDepth = 5;
    limits.maxArrayElements = 1024;
    return limits;
}

bool isInteger (const juce::var& v)
{
    // Stored counts may come back as 32- or 64-bit integers, so both are taken; a double is not.
    return v.isInt() || v.isInt64();
}

bool isFinite (float x)
{
    return std::isfinite (x);
}

// A stored layout of at least one channel, each channel type given once.
std::optional<juce::AudioChannelSet> layoutFromVar (const juce::var& v)
{
    // An AudioChannelSet holds each channel type at most once, so a stored list that repeats a
    // type yields fewer channels than entries. Example: three entries naming left, right and left
    // again give a set of 2 against 3 entries and are refused, as is an empty set.
    const auto layout = IOManager::layoutFromVar (v);
    if (layout.size() == 0 || layout.size() != v.size())
        return std::nullopt;
    return layout;
}

// A stored time: [samples, rate] with a finite, positive rate.
bool isStoredTime (const juce::var& v)
{
    // Example: [48000, 48000.0] passes; [48000, 48000] fails because the rate must be stored as a
    // double, and a zero, negative, infinite or NaN rate fails as well.
    const auto* a = v.getArray();
    return a != nullptr && a->size() == 2 && isInteger (a->getReference (0)) &&
           a->getReference (1).isDouble() && std::isfinite (static_cast<double> (a->getReference (1))) &&
           static_cast<double> (a->getReference (1)) > 0.0;
}

bool isStoredTimeRange (const juce::var& v)
{
    const auto* a = v.getArray();
    return a != nullptr && a->size() == 2 && isStoredTime (a->getReference (0)) &&
           isStoredTime (a->getReference (1));
}

// At least two points, the first at position 0 and the last at 1, positions and values rising.
bool isWellFormed (const vantor::ScaleDescription& scale)
{
    // Example: points at (0, -60), (0.5, -20), (1, 0) pass; a second point with value -60 fails,
    // since position and value must both rise strictly. The end positions are compared exactly, so
    // 0.999 is not taken as 1.
    const auto points = scale.getPoints();
    if (points.size() < 2 || points.getFirst().relativePosition != 0.0f ||
        points.getLast().relativePosition != 1.0f)
        return false;
    for (int i = 0; i < points.size(); ++i)
    {
        const auto& p = points.getReference (i);
        if (!isFinite (p.value) || !isFinite (p.relativePosition))
            return false;
        if (i > 0 && (p.relativePosition <= points.getReference (i - 1).relativePosition ||
                      p.value <= points.getReference (i - 1).value))
            return false;
    }
    return true;
}

bool isWellFormed (const Processing::Value& value)
{
    // One infinite tolerance end, NaN target or broken scale point refuses the whole profile, not
    // just this value.
    return isFinite (value.value) && isFinite (value.tolerance.getStart()) &&
           isFinite (value.tolerance.getEnd()) && isFinite (value.scaleRelative.value) &&
           isWellFormed (value.scale);
}

// The stored profile: one that holds every value of its built-in namesake, each well formed. Its
// algorithm settings are the namesake's: they size the meters, so they never come from a file.
std::optional<Processing::Profile> profileFrom (const juce::ValueTree& node, juce::String& error)
{
    // write appends no child when the active profile has no valid identifier, so such a block
    // arrives here as "no profile".
    if (node.getNumChildren() != 1)
    {
        error = "no profile";
        return std::nullopt;
    }
    Processing::Profile profile (node.getChild (0));
    // Only built-in identifiers are taken; the namesake also serves as the list of values the
    // stored profile must hold.
    const auto builtIn = Processing::ProfileManager::findBuiltInProfile (profile.getIdentifier());
    if (!builtIn.has_value())
    {
        error = "a profile that is not one of ours";
        return std::nullopt;
    }
    for (const auto& value : builtIn->Values)
        if (!profile.hasValue (value.identifier))
        {
            error = "a profile without one of its values";
            return std::nullopt;
        }
    // Values beyond the namesake's are not refused, but each of them must be well formed too.
    for (const auto& value : profile.Values)
        if (!isWellFormed (value))
        {
            error = "a profile value that is not well formed";
            return std::nullopt;
        }
    profile.AlgorithmProperties = builtIn->AlgorithmProperties;
    return profile;
}

// The rate the engine configures its units with.
double unitRate (double sampleRate)
{
    // The round trip through float drops the digits a float cannot hold, so the trial units in
    // restore are configured with the same rate as the engine's own and refuse or accept alike.
    return static_cast<double> (static_cast<float> (sampleRate));
}

bool refuse (juce::String& error, const juce::String& reason)
{
    error = reason;
    return false;
}
} // namespace

bool isAcceptedConfiguration (double sampleRate, int blockSize) noexcept
{
    // Both ends are inclusive: 8000 and 768000 Hz pass, as do block sizes 1 and 65536; 0 or 65537
    // fail.
    return std::isfinite (sampleRate) && sampleRate >= minSampleRate && sampleRate <= maxSampleRate &&
           blockSize >= 1 && blockSize <= maxBlockSize;
}

std::optional<juce::AudioProcessor::BusesLayout> layoutsForInput (const juce::AudioProcessor& processor,
                                                                  const juce::AudioChannelSet& layout)
{
    const auto* bus = processor.getBus (true, 0);
    if (bus == nullptr || layout.size() == 0)
        return std::nullopt;
    // JUCE works out the whole layout the processor would take after the change, and it may settle
    // the input on another set than asked; the result counts only when its input bus holds exactly
    // the requested layout and the processor supports it.
    auto layouts = bus->getBusesLayoutForLayoutChangeOfBus (layout);
    if (layouts.getChannelSet (true, 0) != layout || !processor.checkBusesLayoutSupported (layouts))
        return std::nullopt;
    return layouts;
}

void configure (juce::AudioProcessor& processor, IOManager& channels,
                const juce::AudioProcessor::BusesLayout& layouts, double sampleRate, int blockSize,
                const juce::AudioChannelSet& measuredLayout)
{
    // Buses are changed only when they differ, and before the rate and prepareToPlay.
    if (!(processor.getBusesLayout() == layouts))
        processor.setBusesLayout (layouts);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // The measured layout is set last and only when it differs, with a notification to the
    // IOManager's listeners.
    if (channels.getInternalLayout() != measuredLayout)
        channels.setInternalChannelSet (measuredLayout, juce::sendNotification);
}

juce::MemoryBlock write (PluginProcessor& processor)
{
    auto& impl = processor.getImpl();
    auto& units = impl.getMeasuringUnits();
    juce::ValueTree tree (treeType);
    {
        // With the worker kept out, the units, time line and state stored below all belong to the
        // same moment.
        const juce::ScopedLock ringLock (impl.getWorker().getRingLock());
        // Every unit at the end of the same block.
        while (units.finishBlocks())
        {
        }
        // Nothing measured yet: the empty MemoryBlock tells the caller there is nothing to store.
        if (!units.getRecordedTimeRange().has_value())
            return {};

        tree.setProperty (versionKey, version, nullptr);
        tree.setProperty (sampleRateKey, processor.getSampleRate(), nullptr);
        tree.setProperty (blockSizeKey, processor.getBlockSize(), nullptr);
        tree.setProperty (inputLayoutKey, IOManager::layoutToVar (processor.getChannelLayoutOfBus (true, 0)),
                          nullptr);
        tree.setProperty (measuredLayoutKey, IOManager::layoutToVar (impl.getIOManager().getInternalLayout()),
                          nullptr);
        // Stored as an int; read refuses anything outside noMeasurement to measurementStopped.
        tree.setProperty (measurementStateKey,
                          static_cast<int> (impl.getRealtimeParameters().measurementState.get()), nullptr);

        juce::ValueTree timeLine (timeLineKey);
        impl.getTimeLine().store (timeLine);
        tree.appendChild (timeLine, nullptr);

        juce::ValueTree unitsNode (unitsKey);
        for (const auto& [key, unit] : units.getStoredUnits())
        {
            juce::ValueTree child (key);
            // store returns 0 on success; a unit that fails is left out, and restore later skips
            // units with no child, leaving them as reset.
            if (unit->store (child) == 0)
                unitsNode.appendChild (child, nullptr);
        }
        tree.appendChild (unitsNode, nullptr);
    }

    // Read outside the ring lock, from the profile manager on the message thread this runs on.
    juce::ValueTree profileNode (profileKey);
    auto profile = impl.getProfileManager().getActiveProfile();
    if (profile.getIdentifier().isValid())
    {
        juce::ValueTree stored (profile.getIdentifier());
        profile.store (stored);
        profileNode.appendChild (stored, nullptr);
    }
    tree.appendChild (profileNode, nullptr);

    juce::MemoryBlock block;
    // false makes the stream write into block from its start instead of appending.
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    out.flush();
    return block;
}

std::optional<Contents> read (const void* data, std::size_t size, juce::String& error)
{
    // Size, depth, child and property bounds are enforced while parsing; on refusal the reader
    // fills error itself.
    const auto stored = StoredTreeReader::read (data, size, stateLimits(), error);
    if (!stored.has_value())
        return std::nullopt;
    const auto& tree = *stored;

    const auto fail = [&error] (const juce::String& reason) -> std::optional<Contents>
    {
        error = reason;
        return std::nullopt;
    };

    if (tree.getType() != treeType)
        return fail ("not a measurement");
    const auto storedVersion = tree[versionKey];
    // The version must be stored as an int and equal version; no other version is converted.
    if (!storedVersion.isInt() || static_cast<int> (storedVersion) != version)
        return fail ("a measurement of another version");

    Contents contents;
    const auto rate = tree[sampleRateKey];
    const auto block = tree[blockSizeKey];
    if (!rate.isDouble() || !block.isInt())
        return fail ("no configuration");
    contents.sampleRate = static_cast<double> (rate);
    contents.blockSize = static_cast<int> (block);
    if (!isAcceptedConfiguration (contents.sampleRate, contents.blockSize))
        return fail ("a sample rate or block size out of range");

    const auto input = layoutFromVar (tree[inputLayoutKey]);
    const auto measured = layoutFromVar (tree[measuredLayoutKey]);
    if (!input.has_value() || !measured.has_value())
        return fail ("no channel layout");
    contents.inputLayout = *input;
    contents.measuredLayout = *measured;

    const auto state = tree[measurementStateKey];
    // Keeping the int within noMeasurement to measurementStopped lets restore cast it straight
    // back to a state.
    if (!state.isInt() || static_cast<int> (state) < MeasurementState::noMeasurement ||
        static_cast<int> (state) > MeasurementState::measurementStopped)
        return fail ("no measurement state");

    // A missing time-line child is an invalid tree whose properties are void vars; getArray then
    // gives null and the check fails.
    const auto timeLine = tree.getChildWithName (timeLineKey);
    if (!isStoredTime (timeLine[positionKey]) || !isStoredTimeRange (timeLine[rangeKey]))
        return fail ("no measured range");

    // Only the node's presence is checked here; each unit's child is checked by restoring it in
    // restore.
    if (!tree.getChildWithName (unitsKey).isValid())
        return fail ("no units");

    // profileFrom writes its own reason into error, so this refusal bypasses fail.
    auto profile = profileFrom (tree.getChildWithName (profileKey), error);
    if (!profile.has_value())
        return std::nullopt;
    contents.profile = std::move (*profile);
    // The whole tree is kept so restore reaches the units and time line without parsing the bytes
    // again.
    contents.tree = tree;
    error.clear();
    return contents;
}

bool restore (PluginProcessor& processor, const Contents& contents, juce::String& error)
{
    // Checked before anything is built, so a processor that cannot take the input layout is left
    // untouched.
    const auto layouts = layoutsForInput (processor, contents.inputLayout);
    if (!layouts.has_value())
        return refuse (error, "the processor does not take the stored input layout");
    const auto unitsNode = contents.tree.getChildWithName (unitsKey);

    // The stored units go into units of their own first, so that a refused one leaves the
    // processor as it was.
    {
        auto trial = MeasuringUnits::createDefault();
        try
        {
            // configure may throw for a profile whose settings cannot size the meters; that
            // becomes a refusal.
            trial->configure (unitRate (contents.sampleRate), contents.blockSize, contents.measuredLayout,
                              contents.profile);
        }
        catch (const std::exception& e)
        {
            return refuse (error,
                           juce::String ("the stored profile cannot configure the meters: ") + e.what());
        }
        for (const auto& [key, unit] : trial->getStoredUnits())
        {
            const auto child = unitsNode.getChildWithName (key);
            // A result above 1 counts as refused, while 0 and 1 pass; a unit with no stored child
            // is skipped, not refused.
            if (child.isValid() && unit->restore (child, juce::dontSendNotification) > 1)
                return refuse (error, "the stored state of \"" + key.toString() + "\" does not fit");
        }
    }

    auto& impl = processor.getImpl();
    auto& rt = impl.getRealtimeParameters();
    // Changes of layout and profile made here restore a measurement; they must not reset it.
    rt.isRestoringState.set (true);
    // The guard clears the flag on every way out, including a throw from configure or
    // adoptProfile.
    const struct Restoring
    {
        RealtimeParameters& rt;
        ~Restoring() { rt.isRestoringState.set (false); }
    } restoring{rt};

    configure (processor, impl.getIOManager(), *layouts, contents.sampleRate, contents.blockSize,
               contents.measuredLayout);

    impl.adoptProfile (contents.profile);

    // Held until the return, over the reset, the restores and the publish, as
    // publishRestoredMeasurement requires.
    const juce::ScopedLock ringLock (impl.getWorker().getRingLock());
    // Afresh from the restored profile, so the units agree with it and no later check of the
    // profile resets what is restored here.
    impl.resetAll (true);
    // The trial accepted these states, so a refusal here is only logged; the processor is already
    // reconfigured and that unit stays as reset.
    for (const auto& [key, unit] : impl.getMeasuringUnits().getStoredUnits())
    {
        const auto child = unitsNode.getChildWithName (key);
        if (child.isValid() && unit->restore (child, juce::dontSendNotification) > 1)
            juce::Logger::writeToLog ("restoring a measurement: \"" + key.toString() + "\" was refused");
    }
    impl.getTimeLine().restore (contents.tree.getChildWithName (timeLineKey), juce::dontSendNotification);

    // Nothing is measured after a restore: a measurement that was running counts as stopped.
    auto state = static_cast<MeasurementState> (static_cast<int> (contents.tree[measurementStateKey]));
    if (state == MeasurementState::measuring)
        state = MeasurementState::measurementStopped;
    impl.publishRestoredMeasurement (state);
    error.clear();
    return true;
}

} // namespace ProcessorState
} // namespace Audio
