#pragma once

#include "engine/ProcessingSetup.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace vantor
{

// Runs one meter instance on the worker thread while other threads reconfigure or reset the unit.
//
// The worker never sees an instance change under its feet: a configuration builds a fresh
// instance, prepares it while no instance is current (the worker skips the unit for that moment),
// publishes it by an atomic exchange and parks the one it replaced until the next configuration.
// The worker publishes the instance it is running; whoever wants to reset, restore or dispose of
// an instance first takes it out of the worker's reach and then waits until the worker no longer
// runs it, so no instance is ever changed or freed while the worker uses it. At most two instances
// exist at any time: the current one and the parked one.
//
// Configuration, reset, restore and destruction are serialised among themselves; the worker path
// takes no lock in this class.
template <class Meter> class AbstractThreadSafeProcessingUnit
{
public:
    // Creates and disposes of the unit's meter instances.
    class InstanceDisposal
    {
    public:
        virtual ~InstanceDisposal() = default;

        // The base creates nothing.
        virtual Meter* createInstance (const Audio::ProcessingSetup&, const juce::NamedValueSet&)
        {
            return nullptr;
        }
        virtual Meter* createInstance (const Audio::ProcessingSetup& s)
        {
            return createInstance (s, juce::NamedValueSet());
        }

        // True when the instance is gone.
        virtual bool disposeInstance (Meter* instance)
        {
            delete instance;
            return true;
        }
    };

    // Gives a reset (or a restore) the unit's instance out of the worker's reach. Whatever the scope
    // holds when it ends, also by an exception, becomes the current instance again.
    class ResetScope
    {
    public:
        explicit ResetScope (AbstractThreadSafeProcessingUnit& owner) noexcept : unit (owner) {}
        ResetScope (const ResetScope&) = delete;
        ResetScope& operator= (const ResetScope&) = delete;

        ~ResetScope()
        {
            if (instance != nullptr)
                unit.disposeWhenIdle (unit.currentInstance.exchange (instance));
        }

        // Takes the current instance out (the worker then skips the unit) and returns once the
        // worker has left it. Taking twice returns the instance already held.
        Meter* takeInstance()
        {
            if (instance == nullptr)
            {
                instance = unit.currentInstance.exchange (nullptr);
                unit.waitUntilNotRunning (instance);
            }
            return instance;
        }

        Meter* getInstance() const noexcept { return instance; }

        // A fresh instance for the unit's setup and properties; the parked instance is disposed of
        // first, so no more than two exist. Null when the disposal creates nothing.
        Meter* createReplacement()
        {
            unit.disposeWhenIdle (unit.parkedInstance.exchange (nullptr));
            if (unit.disposal == nullptr)
                return nullptr;
            return unit.disposal->createInstance (unit.setup, unit.properties);
        }

        // The replacement becomes current when the scope ends; the instance held so far is parked.
        void install (Meter* replacement)
        {
            if (replacement == nullptr || replacement == instance)
                return;
            unit.disposeWhenIdle (unit.parkedInstance.exchange (instance));
            instance = replacement;
        }

        void discard (Meter* replacement)
        {
            if (replacement != nullptr && replacement != instance)
                unit.disposeWhenIdle (replacement);
        }

    private:
        AbstractThreadSafeProcessingUnit& unit;
        Meter* instance = nullptr;
    };

    AbstractThreadSafeProcessingUnit()
        : disposal (std::make_unique<InstanceDisposal>()), lastResetTimeMs (juce::Time::currentTimeMillis())
    {
    }

    AbstractThreadSafeProcessingUnit (const AbstractThreadSafeProcessingUnit&) = delete;
    AbstractThreadSafeProcessingUnit& operator= (const AbstractThreadSafeProcessingUnit&) = delete;

    // Derived units call disposeInstances in their own destructor, while the members their
    // instances refer to still exist; this is the last resort.
    virtual ~AbstractThreadSafeProcessingUnit() { disposeInstances(); }

    // Builds, prepares and publishes a new instance. False when none could be made or it could not
    // be prepared; the unit then has no current instance (or keeps the old one when none was made).
    bool configure (const Audio::ProcessingSetup& newSetup, juce::NamedValueSet newProperties)
    {
        const std::lock_guard<std::mutex> control (controlLock);

        if (auto fresh = createInstanceDisposal())
            disposal = std::move (fresh);

        disposeWhenIdle (parkedInstance.exchange (nullptr));

        Meter* instance = disposal != nullptr ? disposal->createInstance (newSetup, newProperties) : nullptr;
        if (instance == nullptr)
            return false;

        Meter* replaced = currentInstance.exchange (nullptr);
        waitUntilNotRunning (replaced);
        {
            const std::lock_guard<std::mutex> guard (setupLock);
            setup = newSetup;
            properties = std::move (newProperties);
        }
        disposeWhenIdle (parkedInstance.exchange (replaced));

        bool configured = false;
        configuringInstance = instance;
        try
        {
            configured = onConfigured (setup, properties);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (e.what());
        }
        catch (...)
        {
            juce::Logger::writeToLog ("unknown exception while configuring a measuring unit");
        }
        configuringInstance = nullptr;

        if (configured)
        {
            disposeWhenIdle (currentInstance.exchange (instance));
            return true;
        }

        try
        {
            onConfigureFailed();
        }
        catch (...)
        {
        }
        disposeWhenIdle (instance);
        return false;
    }

    // Resets the current instance and the unit's results; the worker skips the unit meanwhile.
    void resetSafely()
    {
        const std::lock_guard<std::mutex> control (controlLock);
        lastResetTimeMs.exchange (juce::Time::currentTimeMillis());
        ResetScope scope (*this);
        try
        {
            reset (scope);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (e.what());
        }
        catch (...)
        {
            juce::Logger::writeToLog ("unknown exception while resetting a measuring unit");
        }
    }

    // Worker thread: runs the current instance on the block; does nothing without one.
    void runProcess (const Audio::ProcessingBlock& block)
    {
        Meter* instance = enterCurrentInstance();
        if (instance == nullptr)
            return;
        processWith (instance, block);
        runningInstance.store (nullptr);
    }

    virtual juce::int64 getLatency() = 0;

    Audio::ProcessingSetup getSetup() const
    {
        const std::lock_guard<std::mutex> guard (setupLock);
        return setup;
    }

    int getNumSetupChannels() const
    {
        const std::lock_guard<std::mutex> guard (setupLock);
        return setup.getNumChannels();
    }

    juce::NamedValueSet getProperties() const
    {
        const std::lock_guard<std::mutex> guard (setupLock);
        return properties;
    }

    juce::int64 getLastResetTimeMs() const noexcept { return lastResetTimeMs.load(); }

    // For tests and diagnostics only: another thread may replace either at any moment.
    Meter* getCurrentInstance() const noexcept { return currentInstance.load(); }
    Meter* getParkedInstance() const noexcept { return parkedInstance.load(); }

protected:
    virtual bool onConfigured (const Audio::ProcessingSetup& newSetup,
                               const juce::NamedValueSet& newProperties) = 0;
    virtual int process (const Audio::ProcessingBlock& block) = 0;
    virtual void reset (ResetScope&) {}
    virtual void onConfigureFailed() = 0;
    virtual std::unique_ptr<InstanceDisposal> createInstanceDisposal() = 0;

    // Inside process: the instance being run. Null elsewhere.
    Meter* getInstanceInUse() const noexcept { return instanceInUse; }
    // Inside onConfigured: the fresh instance, not yet visible to the worker.
    Meter* getConfiguringInstance() const noexcept { return configuringInstance; }
    // The setup of the last configuration, for process and onConfigured, which never run while a
    // configuration writes it.
    const Audio::ProcessingSetup& getCurrentSetup() const noexcept { return setup; }

    // Runs process on an instance the caller holds exclusively (a restore's replacement).
    void processWith (Meter* instance, const Audio::ProcessingBlock& block)
    {
        instanceInUse = instance;
        try
        {
            process (block);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (e.what());
        }
        catch (...)
        {
            juce::Logger::writeToLog ("unknown exception while measuring");
        }
        instanceInUse = nullptr;
    }

    // Serialises a restore with configurations and resets.
    std::unique_lock<std::mutex> lockControl() { return std::unique_lock<std::mutex> (controlLock); }

    void disposeInstances()
    {
        const std::lock_guard<std::mutex> control (controlLock);
        disposeWhenIdle (currentInstance.exchange (nullptr));
        disposeWhenIdle (parkedInstance.exchange (nullptr));
    }

private:
    // The worker announces the instance before using it and checks that it is still current
    // afterwards, so anyone who took it out of currentInstance and then sees another value in
    // runningInstance knows the worker has let go of it (or never got it).
    Meter* enterCurrentInstance() noexcept
    {
        for (;;)
        {
            Meter* instance = currentInstance.load();
            if (instance == nullptr)
                return nullptr;
            runningInstance.store (instance);
            if (currentInstance.load() == instance)
                return instance;
            runningInstance.store (nullptr);
        }
    }

    void waitUntilNotRunning (Meter* instance) const noexcept
    {
        if (instance == nullptr)
            return;
        for (int spins = 0; runningInstance.load() == instance; ++spins)
        {
            if (spins < 100)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    // For instances already out of currentInstance.
    void disposeWhenIdle (Meter* instance)
    {
        if (instance == nullptr)
            return;
        waitUntilNotRunning (instance);
        try
        {
            if (disposal != nullptr)
                disposal->disposeInstance (instance);
            else
                delete instance;
        }
        catch (...)
        {
        }
    }

    std::atomic<Meter*> currentInstance{nullptr};
    std::atomic<Meter*> parkedInstance{nullptr};
    std::atomic<Meter*> runningInstance{nullptr};
    std::unique_ptr<InstanceDisposal> disposal;
    Audio::ProcessingSetup setup;
    std::atomic<juce::int64> lastResetTimeMs;
    juce::NamedValueSet properties;

    mutable std::mutex setupLock;
    std::mutex controlLock;
    Meter* instanceInUse = nullptr;
    Meter* configuringInstance = nullptr;
};

} // namespace vantor
