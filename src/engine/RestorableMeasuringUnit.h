#pragma once

#include "engine/AbstractThreadSafeProcessingUnit.h"
#include "engine/ContiniousAudioSampleCache.h"
#include "engine/MeasuringUnitState.h"
#include "engine/MeterInstanceDisposal.h"
#include "engine/Restorable.h"
#include "engine/Time.h"
#include "framework/Any.h"
#include "framework/MultiChannel.h"
#include "framework/NoInputOrOutput.h"

#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

namespace Audio
{

// What the measuring units that can store and restore their meter share: the state lock, the
// block viewed as the meter's input, the cache of the newest input, and the frame of
// configuration, processing, reset, store and restore around each unit's own steps.
//
// The worker holds the state lock around each block's work on the meter; readers on other threads
// take it, so they never see the meter or what changes with it half changed, and a replaced meter
// is freed only once no reader looks at it. A configuration, reset or restore changes the unit
// under the state lock and, in a unit with a history, under the history's write lock taken first.
template <class MeterType>
class RestorableMeasuringUnit : public vantor::AbstractThreadSafeProcessingUnit<MeterType>, public Restorable
{
public:
    using Meter = MeterType;
    using Processing = vantor::AbstractThreadSafeProcessingUnit<MeterType>;
    using typename Processing::InstanceDisposal;
    using typename Processing::ResetScope;

    juce::int64 getLatency() override { return 0; }

    // Worker thread, before each block.
    void setTimeOfNextInput (const Time& t)
    {
        const juce::ScopedLock lock (stateLock);
        setTimeOfNextInputLocked (t);
    }

    // The guard of the results: a reader of several results holds it across them, so they come
    // from one state of the meter and each read no longer takes the lock on its own.
    const juce::CriticalSection& getResultsLock() const noexcept { return stateLock; }

    int store (juce::ValueTree tree) override
    {
        const juce::ScopedLock lock (stateLock);
        auto* meter = this->getCurrentInstance();
        if (!hasProcessed || meter == nullptr)
            return 1;
        // The loudness meters write their snapshot with a progress callback, which is left out.
        if constexpr (std::is_invocable_v<decltype (&Meter::writeState), const Meter&,
                                          vantor::BinaryData::Writer&>)
            return MeasuringUnitState::storeMeter (tree, *meter, sampleCache);
        else
            return MeasuringUnitState::storeMeter (tree, *meter, sampleCache, nullptr);
    }

    int restore (const juce::ValueTree& tree, juce::NotificationType) override
    {
        resetResults();
        juce::MemoryBlock bytes;
        const int read = MeasuringUnitState::readStateBytes (tree, bytes);
        const int result = read == 0 ? restoreMeter (tree, bytes) : read;
        resultsRestored (read == 0);
        return result;
    }

protected:
    // Everything a configuration, reset or restore changes, held for the time it takes.
    class ChangeLock
    {
    public:
        explicit ChangeLock (RestorableMeasuringUnit& u) : unit (u), history (u.getHistoryLock())
        {
            if (history != nullptr)
                history->enterWrite();
            unit.stateLock.enter();
        }
        ~ChangeLock()
        {
            unit.stateLock.exit();
            if (history != nullptr)
                history->exitWrite();
        }
        ChangeLock (const ChangeLock&) = delete;
        ChangeLock& operator= (const ChangeLock&) = delete;

    private:
        RestorableMeasuringUnit& unit;
        juce::ReadWriteLock* history;
    };

    RestorableMeasuringUnit() = default;

    bool onConfigured (const ProcessingSetup& setup, const juce::NamedValueSet& properties) override
    {
        // The results go back to their fallbacks however the configuration ends.
        struct ResultsReset
        {
            RestorableMeasuringUnit& unit;
            ~ResultsReset() { unit.resetResults(); }
        } const guard{*this};

        if (!hasRequiredProperties (properties))
            return false;
        auto* meter = this->getConfiguringInstance();
        if (meter == nullptr)
            return false;

        const ChangeLock change (*this);
        try
        {
            return configureMeter (*meter, setup, properties);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (e.what());
            return false;
        }
    }

    int process (const ProcessingBlock& block) override
    {
        auto* meter = this->getInstanceInUse();
        if (meter == nullptr)
            return block.numSamples;
        const juce::ScopedLock lock (stateLock);
        processBlock (*meter, block);
        return block.numSamples;
    }

    void reset (ResetScope& scope) override
    {
        resetResults();
        auto* meter = scope.takeInstance();
        const ChangeLock change (*this);
        resetResults();
        if (meter != nullptr)
            meter->reset();
        hasProcessed = false;
        needsPriming = true;
        restart();
    }

    void onConfigureFailed() override {}

    std::unique_ptr<InstanceDisposal> createInstanceDisposal() override
    {
        return std::make_unique<MeterInstanceDisposal<Meter>> (stateLock);
    }

    // The unit's own steps.
    virtual bool hasRequiredProperties (const juce::NamedValueSet&) const { return true; }
    // Under the change lock; the meter is fresh and not yet visible to the worker.
    virtual bool configureMeter (Meter& meter, const ProcessingSetup& setup,
                                 const juce::NamedValueSet& properties) = 0;
    // Under the state lock: one block, or a stretch of silence or of replayed input.
    virtual void processBlock (Meter& meter, const ProcessingBlock& block) = 0;
    virtual void setTimeOfNextInputLocked (const Time& t) = 0;
    // Under the change lock, after the meter was reset: the unit's time and what it derived.
    virtual void restart() = 0;
    virtual void resetResults() {}
    // After a restore; stateRead tells whether the tree held a meter state at all.
    virtual void resultsRestored (bool stateRead) = 0;
    // The stored snapshot into a fresh meter, and whether that meter fits the unit's settings
    // beyond rate and block size.
    virtual bool restoreMeterState (Meter& meter, vantor::BinaryData::Reader& reader) = 0;
    // The ring length of the sample cache, which a stored cache must not exceed.
    virtual int getCacheCapacity() const = 0;
    // Under the change lock, before the stored input is replayed from start.
    virtual void prepareReplay (Meter&, const Time& /*start*/, int /*numSamples*/) {}
    // Under the change lock, after the replay.
    virtual void replayed (Meter&) {}
    // The lock that guards a history built from the meter, if the unit keeps one.
    virtual juce::ReadWriteLock* getHistoryLock() noexcept { return nullptr; }

    // Views the block's channels as the meter's input, without a copy, and keeps its samples.
    void viewAndCache (const ProcessingBlock& block, const vantor::MultiChannelLayout& layout)
    {
        for (int c = 0; c < numChannels; ++c)
            channelPointers[static_cast<std::size_t> (c)] =
                const_cast<float*> (block.buffer->getReadPointer (c, block.startSample));
        input.setDataToReferTo (layout, block.numSamples, channelPointers.data(), false);
        sampleCache.write (block);
        sampleCache.advancePosition (block.numSamples);
    }

    // A copy of something the worker or a configuration changes, taken under the state lock.
    template <class T> T readLocked (const T& member) const
    {
        const juce::ScopedLock lock (stateLock);
        return member;
    }

    // A refusal is ignored: the meter then keeps counting from where it was.
    static void sendStartTime (Meter& meter, juce::int64 samples)
    {
        meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(),
                            vantor::any (static_cast<std::int64_t> (samples)));
    }

    // Declared first: the results use it as their guard.
    juce::CriticalSection stateLock;

    float sampleRate = 0.0f;
    int numChannels = 0;
    bool hasProcessed = false;
    bool needsPriming = false;
    ContiniousAudioSampleCache sampleCache;
    std::vector<float*> channelPointers;
    vantor::MultiChannel<Vector<float>> input;
    vantor::NoInputOrOutput_t output;

private:
    int restoreMeter (const juce::ValueTree& tree, const juce::MemoryBlock& bytes)
    {
        const auto control = this->lockControl();
        const auto& setup = this->getCurrentSetup();

        ContiniousAudioSampleCache stored;
        if (MeasuringUnitState::readCache (tree, setup.getNumChannels(), getCacheCapacity(), stored) != 0)
            return 2;

        ResetScope scope (*this);
        auto* meter = scope.takeInstance();
        if (meter == nullptr)
        {
            const juce::ScopedLock lock (stateLock);
            needsPriming = false;
            return 0;
        }

        // The stored state goes into a fresh meter; the unit's own meter stays unless it fits.
        auto* restored = scope.createReplacement();
        if (restored == nullptr)
            return 2;
        bool fits = false;
        try
        {
            const juce::ScopedLock lock (stateLock);
            vantor::BinaryData::Reader reader (bytes.getData(), bytes.getSize(),
                                               vantor::BinaryData::bigEndian);
            fits = restoreMeterState (*restored, reader) &&
                   restored->getParameter (Meter::sampleRate()) == setup.sampleRate &&
                   static_cast<int> (restored->getParameter (Meter::maxInputBlockSize())) == setup.blockSize;
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (e.what());
        }
        if (!fits)
        {
            scope.discard (restored);
            return 2;
        }

        {
            const ChangeLock change (*this);
            needsPriming = false;

            // The newest input goes through the restored meter again, so it continues from it.
            auto samples = stored.readAll();
            const int n = samples.getNumSamples();
            const auto start = stored.getPosition() - n;
            const int chunk = juce::jmax (1, setup.blockSize);
            prepareReplay (*restored, Time (start, setup.sampleRate), n);
            for (int offset = 0; offset < n; offset += chunk)
            {
                setTimeOfNextInputLocked (Time (start + offset, setup.sampleRate));
                processBlock (*restored, {&samples, offset, juce::jmin (chunk, n - offset)});
            }
            replayed (*restored);
        }
        scope.install (restored);
        return 0;
    }
};

} // namespace Audio
