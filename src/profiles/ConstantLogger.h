#pragma once

#include "engine/RealtimeParameterIdentifier.h"
#include "engine/Restorable.h"
#include "engine/Time.h"
#include "engine/TimeLine.h"
#include "profiles/AbstractDataProvider.h"
#include "toolkit/NestedTimer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Audio
{

// One table of measured values: one row per step of the range, one column per data provider.
struct LogTableRequest
{
    TimeRange range;
    double stepInSeconds = 0.0;
    // Whether a value is written into its cell; a refused value leaves "-".
    std::function<bool (const RealtimeParameterIdentifier&, double)> filter;
    bool writeHeader = false;
    std::string separator = ",";
    std::vector<RealtimeParameterIdentifier> excludedIdentifiers;
};

// Appends the measured values to a text file at a fixed interval, one line per whole interval of
// measured time and one column per registered data provider. The timer only compares positions
// on the message thread; building the lines and writing them happen on the logger's own pool.
//
// One write job runs at a time: a tick that finds a job still queued or running submits nothing,
// and the next job writes everything that became due meanwhile. The last logged time moves on
// only when the lines reached the file, so a failed write is tried again by the next job.
class ConstantLogger : public Restorable, public DataProviderLookup
{
public:
    using AbstractDataProvider = Audio::AbstractDataProvider;

    // The log goes to "KESTRA/ConstLog.log" in the user's documents folder.
    explicit ConstantLogger (TimeLine& timeLine);
    // The same, below the given folder instead of the documents folder.
    ConstantLogger (TimeLine& timeLine, const juce::File& documentsFolder);
    ~ConstantLogger() override;

    static juce::File getDefaultFile (const juce::File& documentsFolder);

    // A new file creates its folder at once; the next lines start with a header block.
    void setFile (const juce::File& newFile);
    juce::File getFile() const;

    void setShouldLog (bool shouldLog) noexcept { enabled.store (shouldLog); }
    bool getShouldLog() const noexcept { return enabled.load(); }

    // Restarts the timer with the new period; an interval that is not above 0 stops it.
    void setIntervalInSeconds (float seconds);
    float getIntervalInSeconds() const noexcept { return interval.load(); }
    // The timer's period in milliseconds; 0 while it is stopped.
    int getTimerIntervalMs() const noexcept { return timer.getTimerInterval(); }

    // Takes ownership. A second provider for an identifier replaces the first one, which is
    // released once no table that is being built still reads it. A null provider is ignored.
    void addProvider (const RealtimeParameterIdentifier& identifier,
                      std::unique_ptr<AbstractDataProvider> provider);
    // Throws std::out_of_range when no provider is registered under the identifier.
    AbstractDataProvider* getProvider (const RealtimeParameterIdentifier& identifier) const override;
    // In column order, disabled columns included.
    std::vector<RealtimeParameterIdentifier> getProviderIdentifiers() const;

    // A changed column set makes the next lines start under a new header block.
    void setProviderEnabled (const RealtimeParameterIdentifier& identifier, bool shouldBeEnabled);
    bool isProviderEnabled (const RealtimeParameterIdentifier& identifier) const;

    // The second line of every header block ("profile: " and the active profile's name).
    void setProfileNote (const std::string& note);
    std::string getProfileNote() const;

    // The table text, lines joined with "\r\n" and no line end after the last one. Any thread.
    juce::String createTable (const LogTableRequest& request) const;

    TimeLine& getTimeLine() const noexcept { return timeLine; }
    Time getLastLoggedTime() const;

    // The timer's callback: starts or restarts logging at the time line's position and hands
    // a write job to the pool. Message thread.
    void tick();
    // Whether no write job is queued or running; waits up to the timeout for that.
    bool waitUntilIdle (int timeoutMs) const;

    int store (juce::ValueTree tree) override;
    int restore (const juce::ValueTree& tree, juce::NotificationType notification) override;

    // Seconds as [-]HH:MM:SS:mmm; the hours are not limited to 24.
    static juce::String formatLogTime (double seconds);
    // Fixed notation with one decimal place and "." as decimal point, whatever the locale.
    static juce::String formatValue (double value);
    // Appends the text as UTF-8 without a byte-order mark, each lone "\n" written as "\r\n", with
    // a single write to a file opened for appending, so that logs of several instances sharing a
    // file never interleave inside a line. Creates no folder. False unless all of it was written.
    static bool appendText (const juce::File& file, const juce::String& text);

private:
    class WriteJob;

    struct Column
    {
        RealtimeParameterIdentifier identifier;
        std::shared_ptr<AbstractDataProvider> provider;
    };

    std::vector<Column> getColumns (const std::vector<RealtimeParameterIdentifier>& excluded) const;
    juce::String buildTable (const LogTableRequest& request, const std::function<bool()>& shouldStop) const;
    bool appendToFile (const juce::String& text) const;
    void writeDueLines (const std::function<bool()>& shouldStop);
    void setLastLoggedTime (const Time& t);
    void restartTimer();

    std::shared_ptr<const juce::File> file;
    TimeLine& timeLine;
    NestedTimer timer;
    std::atomic<bool> enabled{true};
    std::atomic<bool> headerRequested{true};
    std::atomic<float> interval{1.0f};
    std::atomic<bool> jobActive{false};

    // Guards the last logged time and the profile note; the generation tells a finishing job
    // whether the last logged time was set anew while it was writing.
    mutable std::mutex stateLock;
    Time lastLoggedTime;
    juce::uint64 generation = 0;
    std::string profileNote;

    // Guards the providers, the column map and the disabled identifiers.
    mutable std::mutex columnsLock;
    std::vector<std::shared_ptr<AbstractDataProvider>> providers;
    std::map<RealtimeParameterIdentifier, std::shared_ptr<AbstractDataProvider>> providerMap;
    std::vector<RealtimeParameterIdentifier> disabledIdentifiers;

    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE (ConstantLogger)
};

} // namespace Audio
