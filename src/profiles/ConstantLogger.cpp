/*
 * Appends a semicolon-separated table of data-provider values to a log file, one row per whole
 * interval of measured time. A timer calls tick on the message thread, which queues at most one
 * WriteJob on a single-thread pool; jobActive marks that job, or a flushDueLines call on its
 * caller's thread, as the only writer. The writer runs writeDueLines: buildDueLines turns the
 * newly due interval into rows in the pending deque under stateLock, and writePending hands them
 * piece by piece to the exchangeable FileWriter. A generation counter, raised by each new start of
 * logging, keeps pieces built for an earlier start from moving lastLoggedTime. Column changes,
 * file changes and new starts set headerRequested, so the next built block begins with a date line
 * and the profile note.
 */
#include "profiles/ConstantLogger.h"

#include "platform/PlatformFolders.h"
#include "profiles/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Audio
{

namespace
{
// Property names written by store and read back by restore; a saved tree is only understood under
// the same spelling.
const juce::Identifier fileKey ("file");
const juce::Identifier shouldLogKey ("shoudLog");
const juce::Identifier intervalKey ("intervalInSeconds");
const juce::Identifier lastLoggedTimeKey ("lastLoggedTime");
const juce::Identifier disabledProvidersKey ("disabledProviderIDs");

// Every line of a table and of a header block ends with this pair, on every platform.
const char* const lineEnd = "\r\n";

// Linear search, used for the disabled and the excluded identifier lists.
bool contains (const std::vector<RealtimeParameterIdentifier>& list, const RealtimeParameterIdentifier& id)
{
    return std::find (list.begin(), list.end(), id) != list.end();
}

// Converts to UTF-8 and puts a '\r' before each '\n' that has none, so existing "\r\n" pairs stay
// single: "a\nb\r\nc" becomes "a\r\nb\r\nc".
std::string withCrLf (const juce::String& text)
{
    const std::string utf8 = text.toStdString();
    std::string out;
    // Only a capacity hint: room for about one added '\r' per 32 bytes plus two; the string still
    // grows as needed.
    out.reserve (utf8.size() + utf8.size() / 32 + 2);
    char previous = 0;
    for (const char c : utf8)
    {
        if (c == '\n' && previous != '\r')
            out += '\r';
        out += c;
        previous = c;
    }
    return out;
}
// Reads the juce path string as UTF-8, so names with non-ASCII characters reach std::filesystem
// unchanged.
std::filesystem::path pathOf (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toStdString());
}

// Appends with a single write where the system allows, so that writers sharing a file never
// interleave inside a line. Returns how many bytes reached the file.
std::size_t appendBytes (const juce::File& target, const char* data, std::size_t size)
{
    // An empty path names no file; returning 0 makes callers that compare against the size see a
    // failure.
    if (target.getFullPathName().isEmpty())
        return 0;
    // Binary append mode: every write goes to the end, and no newline translation changes the
    // bytes or their count.
    std::FILE* stream = std::fopen (target.getFullPathName().toRawUTF8(), "ab");
    if (stream == nullptr)
        return 0;
    // A buffer that holds the whole text makes the flush a single write.
    std::vector<char> buffer (std::max<std::size_t> (16384, size + 1));
    // When setvbuf refuses the buffer, the result is counted as zero whatever fwrite reported.
    const bool buffered = std::setvbuf (stream, buffer.data(), _IOFBF, buffer.size()) == 0;
    std::size_t written = std::fwrite (data, 1, size, stream);
    // What stayed in the buffer did not reach the file.
    if (std::fflush (stream) != 0 || !buffered)
        written = 0;
    // A failing close also turns the result into zero, so only a write that got through every step
    // reports its bytes.
    if (std::fclose (stream) != 0)
        written = 0;
    return written;
}

// The FileWriter used unless another is set: plain appends and resizes on the real file system.
class DiskWriter : public ConstantLogger::FileWriter
{
public:
    std::optional<juce::int64> prepare (const juce::File& target) override
    {
        // No path means no file; writePiece treats the missing size as a failed write and keeps
        // the piece for later.
        if (target.getFullPathName().isEmpty())
            return std::nullopt;
        if (!target.existsAsFile())
            target.create();
        std::error_code error;
        // The size before this piece is appended; writePiece keeps it as the point to cut back to
        // if the append falls short.
        const auto size = std::filesystem::file_size (pathOf (target), error);
        if (error)
            return std::nullopt;
        return static_cast<juce::int64> (size);
    }

    std::size_t append (const juce::File& target, const char* data, std::size_t size) override
    {
        return appendBytes (target, data, size);
    }

    bool truncate (const juce::File& target, juce::int64 size) override
    {
        std::error_code error;
        // The error_code overload reports failure through the return value instead of throwing.
        std::filesystem::resize_file (pathOf (target), static_cast<std::uintmax_t> (size), error);
        return !error;
    }
};
} // namespace

// One job per accepted tick; it holds jobActive from the tick that queued it until it is
// destroyed.
class ConstantLogger::WriteJob : public juce::ThreadPoolJob
{
public:
    explicit WriteJob (ConstantLogger& loggerToUse)
        : juce::ThreadPoolJob ("ConstantLogger"), logger (loggerToUse)
    {
    }

    // A job that the pool drops unrun frees the writer's place as well.
    ~WriteJob() override { logger.jobActive.store (false); }

    JobStatus runJob() override
    {
        try
        {
            // shouldExit lets the pool's removal stop the build between rows; without a measured
            // end, rows go only up to the time line's position.
            logger.writeDueLines ([this] { return shouldExit(); }, std::nullopt);
        }
        catch (const std::exception& e)
        {
            // An exception is logged and the job still reports itself finished, so the pool
            // deletes it and its destructor frees jobActive.
            juce::Logger::writeToLog (juce::String ("constant log: ") + e.what());
        }
        return jobHasFinished;
    }

private:
    ConstantLogger& logger;
};

ConstantLogger::ConstantLogger (TimeLine& timeLineToUse)
    : ConstantLogger (timeLineToUse, vantor::PlatformFolders::getDocumentsFolder())
{
}

// file starts as an empty File rather than null, so atomic_load always finds an object;
// useDefaultFile replaces it before the timer starts.
ConstantLogger::ConstantLogger (TimeLine& timeLineToUse, const juce::File& documentsFolder)
    : file (std::make_shared<const juce::File>()), timeLine (timeLineToUse), timer ([this] { tick(); }),
      fileWriter (std::make_shared<DiskWriter>()),
      // The jobs of one logger never overlap, so one thread serves them all.
      pool (std::make_unique<juce::ThreadPool> (1))
{
    useDefaultFile (documentsFolder);
    restartTimer();
}

ConstantLogger::~ConstantLogger()
{
    // Stopped first, so no tick queues a new job while the pool is being emptied.
    timer.stopTimer();
    // A running job stops between rows when asked; nothing it reads may go before the pool.
    pool->removeAllJobs (true, 100);
    pool.reset();
}

juce::File ConstantLogger::getDefaultFile (const juce::File& documentsFolder)
{
    return getDefaultFileCandidate (documentsFolder, 1);
}

juce::File ConstantLogger::getDefaultFileCandidate (const juce::File& documentsFolder, int n)
{
    // n of 1 or less gives "ConstLog.log"; n = 3 gives "ConstLog-3.log", both in the same fixed
    // subfolder.
    const auto folder = documentsFolder.getChildFile ("KESTRA");
    return folder.getChildFile (n <= 1 ? juce::String ("ConstLog.log")
                                       : "ConstLog-" + juce::String (n) + ".log");
}

void ConstantLogger::useDefaultFile (const juce::File& documentsFolder)
{
    const auto first = getDefaultFile (documentsFolder);
    // The folder is created once, before any candidate is claimed in it.
    first.getParentDirectory().createDirectory();
    // Far more instances than any session holds; past them the first name is shared.
    constexpr int candidates = 1000;
    // Candidates are tried in order and the first one not held by another logger is used.
    for (int n = 1; n <= candidates; ++n)
    {
        const auto candidate = getDefaultFileCandidate (documentsFolder, n);
        // Each candidate gets a fresh FileClaim, which is moved into claim only when it succeeded,
        // so failed attempts hold nothing.
        vantor::FileClaim candidateClaim;
        const auto result = candidateClaim.tryClaim (candidate);
        if (result == vantor::FileClaim::Result::takenByAnother)
            continue;
        // Where nothing can be claimed (a read-only folder) the first name stays.
        if (result == vantor::FileClaim::Result::claimed)
            claim = std::move (candidateClaim);
        // Stored atomically because the write job reads the file from the pool thread through
        // getFile.
        std::atomic_store (&file, std::make_shared<const juce::File> (
                                      result == vantor::FileClaim::Result::claimed ? candidate : first));
        headerRequested.store (true);
        return;
    }
    // Every candidate is held by another logger: the first name is used and shared, without a
    // claim.
    std::atomic_store (&file, std::make_shared<const juce::File> (first));
    headerRequested.store (true);
}

void ConstantLogger::setFile (const juce::File& newFile)
{
    // The same path changes nothing: the claim is kept and no header block is started.
    if (std::atomic_load (&file)->getFullPathName() == newFile.getFullPathName())
        return;
    std::atomic_store (&file, std::make_shared<const juce::File> (newFile));
    const auto folder = newFile.getParentDirectory();
    if (!folder.isDirectory())
        folder.createDirectory();
    // A picked file is used even when another logger holds it; the claim only keeps other
    // loggers' default files away from it.
    claim.release();
    // The claim's result is not checked; the new file is used either way.
    claim.tryClaim (newFile);
    headerRequested.store (true);
}

juce::File ConstantLogger::getFile() const
{
    return *std::atomic_load (&file);
}

void ConstantLogger::setIntervalInSeconds (float seconds)
{
    // Atomic because tick and buildDueLines read the interval on other threads.
    interval.store (seconds);
    restartTimer();
}

void ConstantLogger::restartTimer()
{
    const double seconds = interval.load();
    // Written as a negated comparison, so a NaN interval also stops the timer.
    if (!(seconds > 0.0))
    {
        // Ticks could do nothing anyway; a zero period would make the timer fire continuously.
        timer.stopTimer();
        return;
    }
    // 0.25 s gives 250 ms; 0.0004 s rounds to 0 and is raised to 1 ms; huge values are held at the
    // largest int.
    const double ms = std::round (seconds * 1000.0);
    timer.startTimer (
        static_cast<int> (juce::jlimit (1.0, static_cast<double> (std::numeric_limits<int>::max()), ms)));
}

void ConstantLogger::addProvider (const RealtimeParameterIdentifier& identifier,
                                  std::unique_ptr<AbstractDataProvider> provider)
{
    if (provider == nullptr)
        return;
    // Shared ownership lets a table that copied its columns keep the old provider alive after a
    // replacement.
    std::shared_ptr<AbstractDataProvider> shared (std::move (provider));
    bool columnsChanged = false;
    {
        const std::lock_guard<std::mutex> lock (columnsLock);
        auto& entry = providerMap[identifier];
        // operator[] inserts a null entry for a new identifier, and a null entry counts as a
        // column change.
        columnsChanged = entry == nullptr || entry->getColumnName() != shared->getColumnName();
        if (entry != nullptr)
            providers.erase (std::remove (providers.begin(), providers.end(), entry), providers.end());
        entry = shared;
        providers.push_back (std::move (shared));
    }
    // Rows with another set of columns than the header line above them would be misread.
    if (columnsChanged)
        headerRequested.store (true);
}

void ConstantLogger::removeProvider (const RealtimeParameterIdentifier& identifier)
{
    {
        const std::lock_guard<std::mutex> lock (columnsLock);
        const auto found = providerMap.find (identifier);
        if (found == providerMap.end())
            return;
        // The logger drops both of its references; a table being built may still hold its own
        // copy.
        providers.erase (std::remove (providers.begin(), providers.end(), found->second), providers.end());
        providerMap.erase (found);
    }
    headerRequested.store (true);
}

ConstantLogger::AbstractDataProvider*
ConstantLogger::getProvider (const RealtimeParameterIdentifier& identifier) const
{
    // The returned pointer refers to the provider the map still shares; a later addProvider or
    // removeProvider for the same identifier drops the logger's hold on it.
    const std::lock_guard<std::mutex> lock (columnsLock);
    const auto found = providerMap.find (identifier);
    if (found == providerMap.end())
        throw std::out_of_range ("invalid map<K, T> key");
    return found->second.get();
}

std::vector<RealtimeParameterIdentifier> ConstantLogger::getProviderIdentifiers() const
{
    const std::lock_guard<std::mutex> lock (columnsLock);
    std::vector<RealtimeParameterIdentifier> result;
    result.reserve (providerMap.size());
    // Map order, sorted by the identifier's comparison, is also the column order of every table.
    for (const auto& entry : providerMap)
        result.push_back (entry.first);
    return result;
}

void ConstantLogger::setProviderEnabled (const RealtimeParameterIdentifier& identifier, bool shouldBeEnabled)
{
    {
        const std::lock_guard<std::mutex> lock (columnsLock);
        // A change to the state the provider already has returns early, so it starts no header
        // block.
        const auto found = std::find (disabledIdentifiers.begin(), disabledIdentifiers.end(), identifier);
        const bool isEnabled = found == disabledIdentifiers.end();
        if (isEnabled == shouldBeEnabled)
            return;
        if (shouldBeEnabled)
            disabledIdentifiers.erase (found);
        else
            disabledIdentifiers.push_back (identifier);
    }
    headerRequested.store (true);
}

bool ConstantLogger::isProviderEnabled (const RealtimeParameterIdentifier& identifier) const
{
    const std::lock_guard<std::mutex> lock (columnsLock);
    return !contains (disabledIdentifiers, identifier);
}

void ConstantLogger::setProfileNote (const std::string& note)
{
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        // An unchanged note starts no header block.
        if (profileNote == note)
            return;
        profileNote = note;
    }
    headerRequested.store (true);
}

std::string ConstantLogger::getProfileNote() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return profileNote;
}

Time ConstantLogger::getLastLoggedTime() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return lastLoggedTime;
}

void ConstantLogger::setLastLoggedTime (const Time& t)
{
    const std::lock_guard<std::mutex> lock (stateLock);
    lastLoggedTime = t;
    // builtUntil moves along, so the next build starts at t; the generation bump keeps pieces of
    // the previous start from moving lastLoggedTime.
    builtUntil = t;
    ++generation;
}

void ConstantLogger::restart()
{
    // buildDueLines treats this default Time as "not started" and picks the start from the time
    // line's range again.
    setLastLoggedTime (Time());
    headerRequested.store (true);
}

void ConstantLogger::setFileWriter (std::shared_ptr<FileWriter> writer)
{
    // A null writer brings back the disk writer, so writePiece always has one to call.
    if (writer == nullptr)
        writer = std::make_shared<DiskWriter>();
    std::atomic_store (&fileWriter, std::move (writer));
}

std::vector<ConstantLogger::Column>
ConstantLogger::getColumns (const std::vector<RealtimeParameterIdentifier>& excluded) const
{
    const std::lock_guard<std::mutex> lock (columnsLock);
    std::vector<Column> columns;
    // Kept in map order; disabled identifiers and those the request excludes are left out.
    for (const auto& [identifier, provider] : providerMap)
        if (!contains (disabledIdentifiers, identifier) && !contains (excluded, identifier))
            columns.push_back ({identifier, provider});
    return columns;
}

juce::String ConstantLogger::createTable (const LogTableRequest& request) const
{
    // This table is never stopped early.
    return buildTable (request, [] { return false; });
}

juce::String ConstantLogger::buildTable (const LogTableRequest& request,
                                         const std::function<bool()>& shouldStop) const
{
    // The columns are copied once, so a provider replaced meanwhile stays alive until the end.
    const auto columns = getColumns (request.excludedIdentifiers);
    // The separator is read as UTF-8, so a multi-byte separator survives.
    const juce::String separator (juce::CharPointer_UTF8 (request.separator.c_str()));
    juce::StringArray lines;

    if (request.writeHeader)
    {
        // Two time columns come first, then one per enabled column in map order.
        juce::StringArray cells{"Time [HH::MM::SS::MS]", "Time [Samples]"};
        for (const auto& column : columns)
            cells.add (column.provider->getColumnName());
        lines.add (cells.joinIntoString (separator));
    }

    const Time& start = request.range.getStart();
    const Time& end = request.range.getEnd();
    // Step in samples at the range start's rate: 0.5 s at 48000 Hz gives 24000.
    const juce::int64 step = roundToSamples (request.stepInSeconds * start.sampleRate);

    // A step that does not move forward would never reach the range's end.
    if (step > 0)
    {
        // Windows are [start, start+step), [start+step, start+2·step) and so on; each row carries
        // its window's start time.
        for (Time windowStart = start;; windowStart.samples += step)
        {
            const Time windowEnd (windowStart.samples + step, start.sampleRate);
            // For a range of 0 to 100000 samples with a step of 24000, rows start at 0, 24000,
            // 48000 and 72000; the fifth window would end at 120000, beyond the end, so the loop
            // stops.
            if (!(windowEnd <= end) || shouldStop())
                break;

            const TimeRange window (windowStart, windowEnd);
            juce::StringArray cells{formatLogTime (windowStart.inSeconds()),
                                    juce::String (windowStart.samples)};
            bool anyValue = false;
            for (const auto& column : columns)
            {
                // A cell stays "-" when the provider has no value for the window or the filter
                // refuses it.
                juce::String cell ("-");
                if (column.provider->hasValue (window))
                {
                    const double v = column.provider->value (window);
                    if (!request.filter || request.filter (column.identifier, v))
                    {
                        cell = formatValue (v);
                        anyValue = true;
                    }
                }
                cells.add (cell);
            }
            // A row in which every cell is "-" is left out; with no columns at all, every row is.
            if (anyValue)
                lines.add (cells.joinIntoString (separator));
        }
    }

    // Lines are joined with no line end after the last one; buildDueLines adds it.
    return lines.joinIntoString (lineEnd);
}

void ConstantLogger::tick()
{
    // Cheap checks on the message thread; without a time line position there is nothing to log.
    if (!(interval.load() > 0.0f) || !enabled.load() || !timeLine.getPosition())
        return;
    bool idle = false;
    // Only the call that moves jobActive from false to true queues a job; the job's destructor
    // sets it back.
    if (!jobActive.compare_exchange_strong (idle, true))
        return;
    // The pool deletes the job when it is done, which runs the destructor that frees jobActive.
    pool->addJob (new WriteJob (*this), true);
}

bool ConstantLogger::waitUntilIdle (int timeoutMs) const
{
    const auto until =
        juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMs));
    // Polls once a millisecond until no job holds jobActive or the timeout has passed.
    while (jobActive.load())
    {
        if (juce::Time::getMillisecondCounter() >= until)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

bool ConstantLogger::flushDueLines (const std::optional<Time>& measuredEnd, int waitMs)
{
    const auto until =
        juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, waitMs));
    // A queued job is dropped (this call does its work); a running one finishes its rows first.
    pool->removeAllJobs (false, juce::jmax (0, waitMs));
    // A failed compare_exchange writes the current value into idle, so idle is reset to false
    // before each new attempt.
    for (bool idle = false; !jobActive.compare_exchange_strong (idle, true); idle = false)
    {
        if (juce::Time::getMillisecondCounter() >= until)
        {
            juce::Logger::writeToLog (
                "constant log: a write job is still running; the due rows stay unwritten");
            return false;
        }
        juce::Thread::sleep (1);
    }

    // Stays false when an exception escapes, whatever was already written.
    bool complete = false;
    try
    {
        // While logging is off or the interval is not positive, nothing is built or written, and
        // the result only reports whether earlier pieces are still waiting.
        if (enabled.load() && interval.load() > 0.0f)
            writeDueLines ([] { return false; }, measuredEnd);
        complete = pending.empty();
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (juce::String ("constant log: ") + e.what());
    }
    // Freed after the work and also after an exception, so later ticks can queue jobs again.
    jobActive.store (false);
    return complete;
}

void ConstantLogger::writeDueLines (const std::function<bool()>& shouldStop,
                                    const std::optional<Time>& measuredEnd)
{
    // Pieces left over from an earlier failed write are still in pending, so they go out before
    // the new ones, in order.
    buildDueLines (shouldStop, measuredEnd);
    writePending (shouldStop);
}

void ConstantLogger::buildDueLines (const std::function<bool()>& shouldStop,
                                    const std::optional<Time>& measuredEnd)
{
    // One snapshot, so the position and the range belong to the same moment.
    const auto snapshot = timeLine.getSnapshot();
    if (!snapshot.position)
        return;
    const Time position = *snapshot.position;

    Time from;
    juce::uint64 startedGeneration = 0;
    std::string note;
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        if (!builtUntil.isValid())
        {
            // Logging starts where the measured stretch began, so a render faster than the ticks
            // loses none of its first intervals.
            const auto& range = snapshot.range;
            // With a range starting at 0 and the position at 96000 at the same rate, logging
            // starts at 0; a range at another rate, or one starting after the position, makes it
            // start at the position.
            builtUntil = range && range->getStart().hasSameRate (position) &&
                                 range->getStart().samples <= position.samples
                             ? range->getStart()
                             : position;
            lastLoggedTime = builtUntil;
            ++generation;
            headerRequested.store (true);
        }
        else if (!builtUntil.hasSameRate (position) || position.samples < builtUntil.samples)
        {
            // A new sample rate, or the time line went back (a jump): a new block from here.
            builtUntil = position;
            lastLoggedTime = position;
            ++generation;
            headerRequested.store (true);
        }
        // Copied under the lock, so the table can be built without holding stateLock.
        from = builtUntil;
        startedGeneration = generation;
        note = profileNote;
    }

    const double seconds = interval.load();
    // Step from the interval at the start's rate: 1 s at 44100 Hz gives 44100 samples.
    const juce::int64 step = roundToSamples (seconds * from.sampleRate);
    if (step <= 0)
        return;

    Time end = position;
    // measuredEnd only counts when it lies beyond the position at the same rate.
    if (measuredEnd && measuredEnd->hasSameRate (position) && measuredEnd->samples > position.samples)
        end = *measuredEnd;

    // Whole steps only, counted in integers so that long measurements lose no sample.
    const juce::int64 measured = end.samples - from.samples;
    if (measured <= 0)
        return;
    // From 0 with the end at 100000 and a step of 44100: 100000 / 44100 = 2 whole steps, so to =
    // 88200; the other 11800 samples wait for a later build.
    const Time to (from.samples + (measured / step) * step, from.sampleRate);
    if (to.samples == from.samples)
        return;

    LogTableRequest request;
    request.range = TimeRange (from, to);
    request.stepInSeconds = seconds;
    request.separator = ";";
    bool expected = true;
    // Taking the flag atomically means only one build writes the header it asked for.
    request.writeHeader = headerRequested.compare_exchange_strong (expected, false);

    juce::String text;
    // A header block is a date line and then the profile note, each with its own line end.
    if (request.writeHeader)
        text << "date: " << juce::Time::getCurrentTime().toString (true, true, true, false) << lineEnd
             << juce::String (juce::CharPointer_UTF8 (note.c_str())) << lineEnd;
    // The trailing line end makes the next block start on a new line.
    text << buildTable (request, shouldStop) << lineEnd;

    // Held until the end, so the generation check, builtUntil and the new pieces change together.
    const std::lock_guard<std::mutex> lock (stateLock);
    if (shouldStop() || generation != startedGeneration)
    {
        // Nothing was kept: the next job builds these rows, or the new start, under a header.
        if (request.writeHeader || generation != startedGeneration)
            headerRequested.store (true);
        return;
    }
    // Advanced only when the rows are kept, so dropped rows are built again later.
    builtUntil = to;

    // Pieces of about the chunk size, cut after whole lines; each tells where the file ends once
    // it is written.
    const std::string bytes = withCrLf (text);
    std::size_t offset = 0;
    while (offset < bytes.size())
    {
        std::size_t cut = bytes.size();
        if (cut - offset > chunkBytes)
        {
            // Searches back from offset + chunkBytes - 1 for the last '\n'; a line longer than a
            // chunk is cut after its own '\n' instead, and when no '\n' follows, find gives npos,
            // npos + 1 wraps to 0, and the rest of the text forms one piece.
            const auto lastLineEnd = bytes.rfind ('\n', offset + chunkBytes - 1);
            cut = lastLineEnd != std::string::npos && lastLineEnd >= offset ? lastLineEnd + 1
                                                                            : bytes.find ('\n', offset) + 1;
            if (cut == 0)
                cut = bytes.size();
        }
        // Every piece first gets until = from, so a failure after an early piece leaves
        // lastLoggedTime where the block began.
        pending.push_back ({bytes.substr (offset, cut - offset), from, startedGeneration});
        offset = cut;
    }
    // Rows without values are left out, so only the whole job's end says how far it got.
    pending.back().until = to;
}

void ConstantLogger::writePending (const std::function<bool()>& shouldStop)
{
    // Written strictly in order; a stop request leaves the remaining pieces for the next writer.
    while (!pending.empty() && !shouldStop())
    {
        // A failed piece stays at the front for the next attempt; the log notes only the change
        // from working to failing and back.
        if (!writePiece (pending.front()))
        {
            if (!failing)
                juce::Logger::writeToLog ("constant log: the log file cannot be written; its rows are kept "
                                          "and written when it can be again");
            failing = true;
            return;
        }
        if (failing)
            juce::Logger::writeToLog ("constant log: the log file is written again");
        failing = false;

        const auto& written = pending.front();
        {
            const std::lock_guard<std::mutex> lock (stateLock);
            // A piece from an older generation is still written but does not move lastLoggedTime.
            if (written.generation == generation)
                lastLoggedTime = written.until;
        }
        pending.pop_front();
    }
}

bool ConstantLogger::writePiece (const Piece& piece)
{
    // Writer and file are loaded once per piece; either may change between pieces.
    const auto writer = std::atomic_load (&fileWriter);
    const auto target = getFile();
    // A cut left over for this file must succeed before anything is appended; if the file changed
    // meanwhile, the old cut is dropped.
    if (uncut && uncut->first == target && !writer->truncate (target, uncut->second))
        return false;
    uncut.reset();

    const auto size = writer->prepare (target);
    if (!size)
        return false;
    // Only a complete append counts as written.
    const auto written = writer->append (target, piece.bytes.data(), piece.bytes.size());
    if (written == piece.bytes.size())
        return true;
    // The file goes back to where the piece began, so no partial row stays for the retry to
    // repeat.
    if (!writer->truncate (target, *size))
        uncut.emplace (target, *size);
    return false;
}

bool ConstantLogger::appendText (const juce::File& target, const juce::String& text)
{
    // Uses the same CRLF conversion and single-write append as the log itself.
    const std::string bytes = withCrLf (text);
    // An empty text still needs a file that can be opened.
    if (bytes.empty())
    {
        // An empty path counts as a file that cannot be opened.
        std::FILE* stream = target.getFullPathName().isEmpty()
                                ? nullptr
                                : std::fopen (target.getFullPathName().toRawUTF8(), "ab");
        return stream != nullptr && std::fclose (stream) == 0;
    }
    return appendBytes (target, bytes.data(), bytes.size()) == bytes.size();
}

juce::String ConstantLogger::formatLogTime (double seconds)
{
    // NaN and infinities are shown as zero.
    if (!std::isfinite (seconds))
        seconds = 0.0;
    const double magnitude = std::abs (seconds);
    // A time that is a whole number of milliseconds may come out of a division a hair below it
    // (32.3 s at 44.1 kHz is 32.29999...); one nanosecond of slack keeps its own millisecond.
    const double totalMs = std::min (std::floor (magnitude * 1000.0 + 1.0e-6), 9.0e18);
    const auto ms = static_cast<juce::int64> (totalMs);

    // 3725.5 s gives 3725500 ms and so 01:02:05:500; -1.5 s gives -00:00:01:500.
    const auto hours = ms / 3600000;
    const auto minutes = (ms / 60000) % 60;
    const auto secs = (ms / 1000) % 60;
    const auto millis = ms % 1000;

    juce::String text (seconds < 0.0 ? "-" : "");
    text << juce::String (hours).paddedLeft ('0', 2) << ':' << juce::String (minutes).paddedLeft ('0', 2)
         << ':' << juce::String (secs).paddedLeft ('0', 2) << ':'
         << juce::String (millis).paddedLeft ('0', 3);
    return text;
}

juce::String ConstantLogger::formatValue (double value)
{
    std::ostringstream stream;
    // The classic locale keeps "." as the decimal point: 12.345 prints as "12.3" and -0.04 as
    // "-0.0".
    stream.imbue (std::locale::classic());
    stream.setf (std::ios::fixed, std::ios::floatfield);
    stream.precision (1);
    stream << value;
    return stream.str();
}

int ConstantLogger::store (juce::ValueTree tree)
{
    tree.setProperty (fileKey, getFile().getFullPathName(), nullptr);
    tree.setProperty (shouldLogKey, getShouldLog(), nullptr);
    tree.setProperty (intervalKey, static_cast<double> (getIntervalInSeconds()), nullptr);
    tree.setProperty (lastLoggedTimeKey, juce::VariantConverter<Time>::toVar (getLastLoggedTime()), nullptr);

    // Copied under columnsLock, since setProviderEnabled can change the list from another thread.
    juce::Array<juce::var> disabled;
    {
        const std::lock_guard<std::mutex> lock (columnsLock);
        for (const auto& id : disabledIdentifiers)
            disabled.add (Processing::identifierToVar (id));
    }
    tree.setProperty (disabledProvidersKey, disabled, nullptr);
    // Always returns 0.
    return 0;
}

int ConstantLogger::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    // A tree without a file property keeps the current file and its claim.
    if (tree.hasProperty (fileKey))
    {
        const auto path = tree.getProperty (fileKey).toString();
        // Only a full path names a file; anything else keeps the current one.
        if (juce::File::isAbsolutePath (path) && juce::File (path) != getFile())
        {
            // The new file is used and then claimed, the same order setFile follows.
            std::atomic_store (&file, std::make_shared<const juce::File> (juce::File (path)));
            claim.release();
            claim.tryClaim (juce::File (path));
        }
    }

    // A missing property defaults to logging on; a missing interval keeps the current one.
    enabled.store (static_cast<bool> (tree.getProperty (shouldLogKey, true)));
    interval.store (static_cast<float> (
        static_cast<double> (tree.getProperty (intervalKey, static_cast<double> (getIntervalInSeconds())))));

    // Sets builtUntil too and raises the generation, so logging continues from the stored time.
    if (tree.hasProperty (lastLoggedTimeKey))
        setLastLoggedTime (juce::VariantConverter<Time>::fromVar (tree.getProperty (lastLoggedTimeKey)));

    std::vector<RealtimeParameterIdentifier> disabled;
    // A missing or non-array property gives an empty list, which enables every provider.
    if (const auto* elements = tree.getProperty (disabledProvidersKey).getArray())
        for (const auto& element : *elements)
            disabled.push_back (Processing::identifierFromVar (element));
    {
        const std::lock_guard<std::mutex> lock (columnsLock);
        disabledIdentifiers = std::move (disabled);
    }
    return 0;
}

} // namespace Audio
