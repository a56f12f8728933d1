#pragma once

#include "engine/RealtimeParameterIdentifier.h"
#include "engine/Restorable.h"
#include "engine/Time.h"
#include "engine/TimeLine.h"
#include "platform/FileClaim.h"
#include "profiles/AbstractDataProvider.h"
#include "toolkit/NestedTimer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
// and the next job writes everything that became due meanwhile. Rows are built once, when they
// become due, and kept until they reached the file: a failing disk costs no rebuilding, and the
// file never holds a partial or a repeated row. The last logged time is where the file ends.
//
// Several loggers never share their default file: each claims its file while it has it, and a
// logger whose default file is claimed takes the first free "ConstLog-2.log", "ConstLog-3.log", ...
class ConstantLogger : public Restorable, public DataProviderLookup
{
public:
    using AbstractDataProvider = Audio::AbstractDataProvider;

    // Where the log's bytes go. Called on the thread that writes, one call at a time.
    class FileWriter
    {
    public:
        virtual ~FileWriter() = default;
        // The file's size in bytes, after creating it with its missing folders; none when the
        // file cannot be written.
        virtual std::optional<juce::int64> prepare (const juce::File& file) = 0;
        // Appends the bytes; returns how many reached the file.
        virtual std::size_t append (const juce::File& file, const char* data, std::size_t size) = 0;
        // Cuts the file back to the size it had.
        virtual bool truncate (const juce::File& file, juce::int64 size) = 0;
    };

    // The most bytes handed to the file in one write (unless a single line is longer).
    static constexpr std::size_t chunkBytes = 16384;

    // The log goes to "KESTRA/ConstLog.log" in the user's documents folder.
    explicit ConstantLogger (TimeLine& timeLine);
    // The same, below the given folder instead of the documents folder.
    ConstantLogger (TimeLine& timeLine, const juce::File& documentsFolder);
    ~ConstantLogger() override;

    static juce::File getDefaultFile (const juce::File& documentsFolder);
    // The n-th candidate for the default file: "ConstLog.log" for 1, "ConstLog-2.log" for 2 ...
    static juce::File getDefaultFileCandidate (const juce::File& documentsFolder, int n);

    // A new file creates its folder at once; the next lines start with a header block. The file is
    // used as given, and claimed when no other logger holds it.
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
    // A new column, or a replacement with another column name, starts a new header block.
    void addProvider (const RealtimeParameterIdentifier& identifier,
                      std::unique_ptr<AbstractDataProvider> provider);
    // Removes the column; the next lines start under a new header block.
    void removeProvider (const RealtimeParameterIdentifier& identifier);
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

    // The timer's callback: hands a write job to the pool unless one is queued or running. The job
    // starts logging at the start of the time line's range, or anew at its position when it went
    // back. Message thread.
    void tick();
    // Whether no write job is queued or running; waits up to the timeout for that.
    bool waitUntilIdle (int timeoutMs) const;

    // Writes every whole interval that is due, now, on the calling thread: up to the time line's
    // position, or up to measuredEnd (the end of the last measured block) when that lies beyond it
    // at the same rate. Waits up to waitMs for a running job first; false when it was still
    // running then (nothing is written) or the file could not take everything. Any thread.
    bool flushDueLines (const std::optional<Time>& measuredEnd, int waitMs);
    // The measurement starts anew: logging starts again at the start of the time line's range,
    // under a new header block. Rows not yet built for the old measurement are dropped, so flush
    // first to keep them. Any thread.
    void restart();

    // Tests put a failing disk in place of the file.
    void setFileWriter (std::shared_ptr<FileWriter> writer);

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

    // Built rows on their way to the file, in bounded pieces. until: where the file ends once the
    // piece is in it (no move for a header block alone); generation: the start it belongs to.
    struct Piece
    {
        std::string bytes;
        Time until;
        juce::uint64 generation = 0;
    };

    struct Column
    {
        RealtimeParameterIdentifier identifier;
        std::shared_ptr<AbstractDataProvider> provider;
    };

    std::vector<Column> getColumns (const std::vector<RealtimeParameterIdentifier>& excluded) const;
    juce::String buildTable (const LogTableRequest& request, const std::function<bool()>& shouldStop) const;
    void writeDueLines (const std::function<bool()>& shouldStop, const std::optional<Time>& measuredEnd);
    void buildDueLines (const std::function<bool()>& shouldStop, const std::optional<Time>& measuredEnd);
    void writePending (const std::function<bool()>& shouldStop);
    bool writePiece (const Piece& piece);
    void useDefaultFile (const juce::File& documentsFolder);
    void setLastLoggedTime (const Time& t);
    void restartTimer();

    std::shared_ptr<const juce::File> file;
    TimeLine& timeLine;
    NestedTimer timer;
    std::atomic<bool> enabled{true};
    std::atomic<bool> headerRequested{true};
    std::atomic<float> interval{1.0f};
    // Held by the job that is queued or running, or by a flush: one writer at a time.
    std::atomic<bool> jobActive{false};

    // Guards the times and the profile note; the generation counts the starts of logging, so a
    // job finishing after a restart leaves the new start alone.
    mutable std::mutex stateLock;
    Time lastLoggedTime;
    Time builtUntil;
    juce::uint64 generation = 0;
    std::string profileNote;

    // Only the writer (see jobActive) touches these.
    std::deque<Piece> pending;
    bool failing = false;
    // A file whose cut after a failed write failed too: it is cut before anything else goes in.
    std::optional<std::pair<juce::File, juce::int64>> uncut;

    // Exchanged whole, like the file.
    std::shared_ptr<FileWriter> fileWriter;

    // Message thread: the claim on the current file.
    vantor::FileClaim claim;

    // Guards the providers, the column map and the disabled identifiers.
    mutable std::mutex columnsLock;
    std::vector<std::shared_ptr<AbstractDataProvider>> providers;
    std::map<RealtimeParameterIdentifier, std::shared_ptr<AbstractDataProvider>> providerMap;
    std::vector<RealtimeParameterIdentifier> disabledIdentifiers;

    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE (ConstantLogger)
};

} // namespace Audio
