#include "common/MessagePump.h"
#include "common/TestAudio.h"
#include "engine/StateKeys.h"
#include "platform/PlatformFolders.h"
#include "profiles/ConstantLogger.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>

#include <sys/resource.h>
#include <unistd.h>

// The built VST 3 bundle handed back its own state damaged, the way a host hands it the bytes of a
// session file that was cut short or overwritten: it must neither crash nor stop measuring.
namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadKestra (juce::VST3PluginFormat& format, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, KESTRA_VST3_BUNDLE);
    if (found.size() != 1)
    {
        error = "the bundle describes " + juce::String (found.size()) + " plug-ins";
        return nullptr;
    }
    return format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
}

// The framework's VST 3 host keeps the plug-in's own state bytes as base 64 text inside an XML block;
// a host that stores the plug-in's state itself hands exactly those bytes to the plug-in.
const char* const componentStateTag = "IComponent";

juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock bytes;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize()))
        if (auto* element = xml->getChildByName (componentStateTag))
            bytes.fromBase64Encoding (element->getAllSubText());
    return bytes;
}

juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& bytes)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    if (xml == nullptr)
        return {};
    auto* element = xml->getChildByName (componentStateTag);
    if (element == nullptr)
        return {};
    element->deleteAllChildElements();
    element->addTextElement (bytes.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// The stream of a host that tells its size: the plug-in then copies the state into a block of just
// that size, so reading a byte past the state reads past the block.
class SizedStream final : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    explicit SizedStream (const juce::MemoryBlock& b) : bytes (b) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        QUERY_INTERFACE (iid, obj, Steinberg::FUnknown::iid, Steinberg::IBStream)
        QUERY_INTERFACE (iid, obj, Steinberg::IBStream::iid, Steinberg::IBStream)
        QUERY_INTERFACE (iid, obj, Steinberg::ISizeableStream::iid, Steinberg::ISizeableStream)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Lives on the test's stack: the counts only have to balance.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesRead) override
    {
        const auto n = (Steinberg::int32)juce::jlimit<juce::int64> (
            0, (juce::int64)bytes.getSize() - position, numBytes);
        if (n > 0)
            std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t)n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode,
                                        Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekCur   ? position
                          : mode == kIBSeekEnd ? (Steinberg::int64)bytes.getSize()
                                               : 0;
        if (base + pos < 0 || base + pos > (Steinberg::int64)bytes.getSize())
            return Steinberg::kResultFalse;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        size = (Steinberg::int64)bytes.getSize();
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override
    {
        return Steinberg::kResultFalse;
    }

private:
    const juce::MemoryBlock& bytes;
    Steinberg::int64 position = 0;
    Steinberg::uint32 references = 1;
};

using Damage = std::function<juce::MemoryBlock (const juce::MemoryBlock&, std::mt19937&)>;

int randomIn (std::mt19937& random, int low, int high)
{
    return std::uniform_int_distribution<int> (low, high) (random);
}

void appendRandom (juce::MemoryBlock& block, int count, std::mt19937& random)
{
    for (int i = 0; i < count; ++i)
    {
        const auto byte = (char)randomIn (random, 0, 255);
        block.append (&byte, 1);
    }
}

// The framework closes the plug-in's state with a trailer: eight zero bytes, its own data, that
// data's size in eight bytes and this name.
const char trailerName[] = "JUCEPrivateData";
constexpr size_t trailerNameBytes = sizeof (trailerName) - 1;

bool endsWithTrailer (const juce::MemoryBlock& state)
{
    return state.getSize() >= trailerNameBytes + 16 &&
           std::memcmp (static_cast<const char*> (state.getData()) + state.getSize() - trailerNameBytes,
                        trailerName, trailerNameBytes) == 0;
}

// The size the intact state's trailer gives its own data.
size_t privateDataSize (const juce::MemoryBlock& state)
{
    juce::uint64 size = 0;
    std::memcpy (&size, static_cast<const char*> (state.getData()) + state.getSize() - trailerNameBytes - 8,
                 sizeof (size));
    return (size_t)juce::ByteOrder::swapIfBigEndian (size);
}

// A trailer appended whose size is damaged: it claims far more than the block holds.
juce::MemoryBlock withForgedTrailer (juce::MemoryBlock block, std::mt19937& random)
{
    appendRandom (block, randomIn (random, 0, 40), random);
    const auto bytesOfSize = randomIn (random, 1, 8);
    appendRandom (block, bytesOfSize, random);
    block.append ("\0\0\0\0\0\0\0\0", (size_t)(8 - bytesOfSize));
    block.append (trailerName, trailerNameBytes);
    return block;
}

juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (const auto v : values)
    {
        const auto byte = (char)v;
        block.append (&byte, 1);
    }
    return block;
}

// A trailer of the right size around a tree of the framework's own data whose counts claim far more
// than the bytes hold: a reader that believes them loops for minutes or allocates gigabytes.
juce::MemoryBlock withClaimingTrailer (const juce::MemoryBlock& state, int variant)
{
    juce::MemoryBlock tree (trailerName, sizeof (trailerName));
    if (variant == 0) // two billion properties
        tree.append (bytesOf ({4, 0xff, 0xff, 0xff, 0x7f}).getData(), 5);
    else // 1.3 billion children, one of them there
        tree.append (bytesOf ({0, 4, 0x00, 0x00, 0x00, 0x50, 'C', 0, 0, 0}).getData(), 10);
    // The processor's own bytes stay in front of the trailer.
    auto block = state;
    block.setSize (state.getSize() - trailerNameBytes - 16 - privateDataSize (state));
    block.append ("\0\0\0\0\0\0\0\0", 8);
    block.append (tree.getData(), tree.getSize());
    const auto size = juce::ByteOrder::swapIfBigEndian ((juce::uint64)tree.getSize());
    block.append (&size, sizeof (size));
    block.append (trailerName, trailerNameBytes);
    return block;
}

const struct
{
    const char* what;
    Damage damage;
} damages[] = {
    {"bytes changed",
     [] (const juce::MemoryBlock& state, std::mt19937& random)
     {
         auto block = state;
         for (int n = randomIn (random, 1, 4); n > 0 && block.getSize() > 0; --n)
             block[randomIn (random, 0, (int)block.getSize() - 1)] = (char)randomIn (random, 0, 255);
         return block;
     }},
    {"cut short",
     [] (const juce::MemoryBlock& state, std::mt19937& random)
     {
         auto block = state;
         block.setSize ((size_t)randomIn (random, 0, juce::jmax (0, (int)state.getSize() - 1)));
         return block;
     }},
    {"start cut off",
     [] (const juce::MemoryBlock& state, std::mt19937& random)
     {
         auto block = state;
         block.removeSection (0, (size_t)randomIn (random, 1, juce::jmax (1, (int)state.getSize() - 1)));
         return block;
     }},
    {"bytes appended",
     [] (const juce::MemoryBlock& state, std::mt19937& random)
     {
         auto block = state;
         appendRandom (block, randomIn (random, 1, 64), random);
         return block;
     }},
    {"trailer appended with a damaged size",
     [] (const juce::MemoryBlock& state, std::mt19937& random) { return withForgedTrailer (state, random); }},
    {"trailer whose data claims more than it holds", [] (const juce::MemoryBlock& state, std::mt19937& random)
     { return withClaimingTrailer (state, randomIn (random, 0, 1)); }},
};

// The claims stand for more memory than a user's machine has. While it lives, the process may take
// no more address space than it holds plus 4 GB, so a reader that believes them fails here as it
// would there. Sanitizers reserve terabytes of address space up front: their builds go unbounded.
class AddressSpaceBound
{
public:
    AddressSpaceBound()
    {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        long pages = 0;
        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose (statm);
        }
        if (pages > 0 && getrlimit (RLIMIT_AS, &saved) == 0)
        {
            auto bound = saved;
            bound.rlim_cur = std::min<rlim_t> (
                saved.rlim_max, (rlim_t)pages * (rlim_t)sysconf (_SC_PAGESIZE) + ((rlim_t)4 << 30));
            active = setrlimit (RLIMIT_AS, &bound) == 0;
        }
#endif
    }
    ~AddressSpaceBound()
    {
        if (active)
            setrlimit (RLIMIT_AS, &saved);
    }
    AddressSpaceBound (const AddressSpaceBound&) = delete;
    AddressSpaceBound& operator= (const AddressSpaceBound&) = delete;

private:
    rlimit saved{};
    bool active = false;
};

struct PlayingHead : juce::AudioPlayHead
{
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// The last integrated loudness the plug-in wrote into its constant log; empty when it wrote none.
juce::String lastLoggedIntegratedLoudness (const juce::File& log)
{
    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    lines.removeEmptyStrings();
    const auto column = RealtimeParameterIdentifiers::integratedLoudness().getShortestName();
    int index = -1;
    juce::String last;
    for (const auto& line : lines)
    {
        const auto cells = juce::StringArray::fromTokens (line, ";", {});
        if (cells[0].startsWith ("Time ["))
            index = cells.indexOf (column);
        else if (index >= 0)
            last = cells[index];
    }
    return last;
}
} // namespace

TEST (PluginBundleState, DamagedStatesNeitherCrashNorStopTheMeasurement)
{
#ifndef KESTRA_VST3_BUNDLE
    GTEST_SKIP() << "no VST 3 bundle is built";
#else
    if (!juce::File (KESTRA_VST3_BUNDLE).exists())
        GTEST_SKIP() << "the VST 3 bundle is not built: " << KESTRA_VST3_BUNDLE;

    // The plug-in's constant log, where it writes what it measured; every run has a home of its own.
    const auto log = Audio::ConstantLogger::getDefaultFile (vantor::PlatformFolders::getDocumentsFolder());
    log.deleteFile();

    juce::VST3PluginFormat format;
    juce::String error;
    auto plugin = loadKestra (format, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->setRateAndBufferSizeDetails (48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    juce::MemoryBlock intact;
    plugin->getStateInformation (intact);
    const auto ownState = componentState (intact);
    ASSERT_TRUE (endsWithTrailer (ownState)) << ownState.getSize();
    struct : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);

    std::mt19937 random (42);
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    {
        const AddressSpaceBound bound;
        for (int round = 0; round < 2000; ++round)
        {
            const auto& d = damages[(size_t)round % std::size (damages)];
            const auto bytes = d.damage (ownState, random);
            // The way the framework's host hands the state back (a stream that does not tell its size) ...
            const auto damaged = withComponentState (intact, bytes);
            ASSERT_GT (damaged.getSize(), 0u) << d.what;
            plugin->setStateInformation (damaged.getData(), (int)damaged.getSize());
            block.clear();
            plugin->processBlock (block, midi);
            // ... and the way of hosts whose stream tells it.
            SizedStream stream (bytes);
            component->setState (&stream);
            block.clear();
            plugin->processBlock (block, midi);
        }
    }

    // The session opened once more, intact: measuring on.
    plugin->setStateInformation (intact.getData(), (int)intact.getSize());
    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_LT (plugin->getBypassParameter()->getValue(), 0.5f);

    plugin->releaseResources();
    PlayingHead head;
    head.info.setIsPlaying (true);
    plugin->setPlayHead (&head);
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (48000.0, blockSize);
    const auto tone = testaudio::sine (48000.0, 2, 1000.0, -23.0, 10.0);
    const int frames = (int)tone.numFrames();
    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min (blockSize, frames - start);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, tone.samples[(size_t)ch].data() + start, n);
        head.info.setTimeInSamples (start);
        plugin->processBlock (block, midi);
    }
    // Releasing the plug-in writes what its log still owes.
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    EXPECT_TRUE (testgui::pumpUntil ([&] { return lastLoggedIntegratedLoudness (log).isNotEmpty(); }, 10000))
        << log.getFullPathName();
    EXPECT_EQ (lastLoggedIntegratedLoudness (log), "-23.0") << log.loadFileAsString();
#endif
}
