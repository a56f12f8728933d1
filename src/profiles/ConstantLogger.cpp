#include "profiles/ConstantLogger.h"

#include "platform/PlatformFolders.h"
#include "profiles/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Audio
{

namespace
{
const juce::Identifier fileKey ("file");
const juce::Identifier shouldLogKey ("shoudLog");
const juce::Identifier intervalKey ("intervalInSeconds");
const juce::Identifier lastLoggedTimeKey ("lastLoggedTime");
const juce::Identifier disabledProvidersKey ("disabledProviderIDs");

const char* const lineEnd = "\r\n";

bool contains (const std::vector<RealtimeParameterIdentifier>& list, const RealtimeParameterIdentifier& id)
{
    return std::find (list.begin(), list.end(), id) != list.end();
}

std::string withCrLf (const juce::String& text)
{
    const std::string utf8 = text.toStdString();
    std::string out;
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
} // namespace

class ConstantLogger::WriteJob : public juce::ThreadPoolJob
{
public:
    explicit WriteJob (ConstantLogger& loggerToUse)
        : juce::ThreadPoolJob ("ConstantLogger"), logger (loggerToUse)
    {
    }

    JobStatus runJob() override
    {
        try
        {
            logger.writeDueLines ([this] { return shouldExit(); });
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (juce::String ("constant log: ") + e.what());
        }
        logger.jobActive.store (false);
        return jobHasFinished;
    }

private:
    ConstantLogger& logger;
};

ConstantLogger::ConstantLogger (TimeLine& timeLineToUse)
    : ConstantLogger (timeLineToUse, vantor::PlatformFolders::getDocumentsFolder())
{
}

ConstantLogger::ConstantLogger (TimeLine& timeLineToUse, const juce::File& documentsFolder)
    : file (std::make_shared<const juce::File>()), timeLine (timeLineToUse), timer ([this] { tick(); }),
      pool (std::make_unique<juce::ThreadPool>())
{
    setFile (getDefaultFile (documentsFolder));
    restartTimer();
}

ConstantLogger::~ConstantLogger()
{
    timer.stopTimer();
    // A running job stops between rows when asked; nothing it reads may go before the pool.
    pool->removeAllJobs (true, 100);
    pool.reset();
}

juce::File ConstantLogger::getDefaultFile (const juce::File& documentsFolder)
{
    return documentsFolder.getChildFile ("KESTRA").getChildFile ("ConstLog.log");
}

void ConstantLogger::setFile (const juce::File& newFile)
{
    if (std::atomic_load (&file)->getFullPathName() == newFile.getFullPathName())
        return;
    std::atomic_store (&file, std::make_shared<const juce::File> (newFile));
    const auto folder = newFile.getParentDirectory();
    if (!folder.isDirectory())
        folder.createDirectory();
    headerRequested.store (true);
}

juce::File ConstantLogger::getFile() const
{
    return *std::atomic_load (&file);
}

void ConstantLogger::setIntervalInSeconds (float seconds)
{
    interval.store (seconds);
    restartTimer();
}

void ConstantLogger::restartTimer()
{
    const double seconds = interval.load();
    if (!(seconds > 0.0))
    {
        // Ticks could do nothing anyway; a zero period would make the timer fire continuously.
        timer.stopTimer();
        return;
    }
    const double ms = std::round (seconds * 1000.0);
    timer.startTimer (
        static_cast<int> (juce::jlimit (1.0, static_cast<double> (std::numeric_limits<int>::max()), ms)));
}

void ConstantLogger::addProvider (const RealtimeParameterIdentifier& identifier,
                                  std::unique_ptr<AbstractDataProvider> provider)
{
    if (provider == nullptr)
        return;
    std::shared_ptr<AbstractDataProvider> shared (std::move (provider));
    const std::lock_guard<std::mutex> lock (columnsLock);
    auto& entry = providerMap[identifier];
    if (entry != nullptr)
        providers.erase (std::remove (providers.begin(), providers.end(), entry), providers.end());
    entry = shared;
    providers.push_back (std::move (shared));
}

ConstantLogger::AbstractDataProvider*
ConstantLogger::getProvider (const RealtimeParameterIdentifier& identifier) const
{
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
    for (const auto& entry : providerMap)
        result.push_back (entry.first);
    return result;
}

void ConstantLogger::setProviderEnabled (const RealtimeParameterIdentifier& identifier, bool shouldBeEnabled)
{
    {
        const std::lock_guard<std::mutex> lock (columnsLock);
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
    ++generation;
}

std::vector<ConstantLogger::Column>
ConstantLogger::getColumns (const std::vector<RealtimeParameterIdentifier>& excluded) const
{
    const std::lock_guard<std::mutex> lock (columnsLock);
    std::vector<Column> columns;
    for (const auto& [identifier, provider] : providerMap)
        if (!contains (disabledIdentifiers, identifier) && !contains (excluded, identifier))
            columns.push_back ({identifier, provider});
    return columns;
}

juce::String ConstantLogger::createTable (const LogTableRequest& request) const
{
    return buildTable (request, [] { return false; });
}

juce::String ConstantLogger::buildTable (const LogTableRequest& request,
                                         const std::function<bool()>& shouldStop) const
{
    // The columns are copied once, so a provider replaced meanwhile stays alive until the end.
    const auto columns = getColumns (request.excludedIdentifiers);
    const juce::String separator (juce::CharPointer_UTF8 (request.separator.c_str()));
    juce::StringArray lines;

    if (request.writeHeader)
    {
        juce::StringArray cells{"Time [HH::MM::SS::MS]", "Time [Samples]"};
        for (const auto& column : columns)
            cells.add (column.provider->getColumnName());
        lines.add (cells.joinIntoString (separator));
    }

    const Time& start = request.range.getStart();
    const Time& end = request.range.getEnd();
    const juce::int64 step = roundToSamples (request.stepInSeconds * start.sampleRate);

    // A step that does not move forward would never reach the range's end.
    if (step > 0)
    {
        for (Time windowStart = start;; windowStart.samples += step)
        {
            const Time windowEnd (windowStart.samples + step, start.sampleRate);
            if (!(windowEnd <= end) || shouldStop())
                break;

            const TimeRange window (windowStart, windowEnd);
            juce::StringArray cells{formatLogTime (windowStart.inSeconds()),
                                    juce::String (windowStart.samples)};
            bool anyValue = false;
            for (const auto& column : columns)
            {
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
            if (anyValue)
                lines.add (cells.joinIntoString (separator));
        }
    }

    return lines.joinIntoString (lineEnd);
}

void ConstantLogger::tick()
{
    if (!(interval.load() > 0.0f) || !enabled.load() || jobActive.load())
        return;

    const auto position = timeLine.getPosition();
    if (!position)
        return;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        // Not started yet, a new sample rate, or the time line went back (a reset or a jump):
        // logging starts afresh at the current position under a new header block.
        if (!lastLoggedTime.isValid() || !lastLoggedTime.hasSameRate (*position) ||
            position->samples < lastLoggedTime.samples)
        {
            lastLoggedTime = *position;
            ++generation;
            headerRequested.store (true);
        }
    }

    jobActive.store (true);
    pool->addJob (new WriteJob (*this), true);
}

bool ConstantLogger::waitUntilIdle (int timeoutMs) const
{
    const auto until =
        juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMs));
    while (jobActive.load())
    {
        if (juce::Time::getMillisecondCounter() >= until)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

void ConstantLogger::writeDueLines (const std::function<bool()>& shouldStop)
{
    Time from;
    juce::uint64 startedGeneration = 0;
    std::string note;
    {
        const std::lock_guard<std::mutex> lock (stateLock);
        from = lastLoggedTime;
        startedGeneration = generation;
        note = profileNote;
    }

    const double seconds = interval.load();
    const juce::int64 step = roundToSamples (seconds * from.sampleRate);
    const auto position = timeLine.getPosition();
    if (!position || !from.isValid() || !position->hasSameRate (from) || step <= 0)
        return;

    // Whole steps only, counted in integers so that long measurements lose no sample.
    const juce::int64 measured = position->samples - from.samples;
    if (measured <= 0)
        return;
    const Time to (from.samples + (measured / step) * step, from.sampleRate);
    if (to.samples == from.samples)
        return;

    LogTableRequest request;
    request.range = TimeRange (from, to);
    request.stepInSeconds = seconds;
    request.separator = ";";
    bool expected = true;
    request.writeHeader = headerRequested.compare_exchange_strong (expected, false);

    juce::String text;
    if (request.writeHeader)
        text << "date: " << juce::Time::getCurrentTime().toString (true, true, true, false) << lineEnd
             << juce::String (juce::CharPointer_UTF8 (note.c_str())) << lineEnd;
    text << buildTable (request, shouldStop) << lineEnd;

    if (shouldStop() || !appendToFile (text))
    {
        // Nothing reached the file: the same rows, with their header, go with the next job.
        if (request.writeHeader)
            headerRequested.store (true);
        return;
    }

    const std::lock_guard<std::mutex> lock (stateLock);
    if (generation == startedGeneration)
        lastLoggedTime = to;
}

bool ConstantLogger::appendToFile (const juce::String& text) const
{
    const auto target = getFile();
    if (!target.existsAsFile())
        target.create();
    return appendText (target, text);
}

bool ConstantLogger::appendText (const juce::File& target, const juce::String& text)
{
    if (target.getFullPathName().isEmpty())
        return false;
    const std::string bytes = withCrLf (text);

    std::FILE* stream = std::fopen (target.getFullPathName().toRawUTF8(), "ab");
    if (stream == nullptr)
        return false;

    // A buffer that holds the whole text makes the flush a single write.
    std::vector<char> buffer (std::max<std::size_t> (16384, bytes.size() + 1));
    bool ok = std::setvbuf (stream, buffer.data(), _IOFBF, buffer.size()) == 0;
    ok = std::fwrite (bytes.data(), 1, bytes.size(), stream) == bytes.size() && ok;
    ok = std::fflush (stream) == 0 && ok;
    ok = std::fclose (stream) == 0 && ok;
    return ok;
}

juce::String ConstantLogger::formatLogTime (double seconds)
{
    if (!std::isfinite (seconds))
        seconds = 0.0;
    const double magnitude = std::abs (seconds);
    // A time that is a whole number of milliseconds may come out of a division a hair below it
    // (32.3 s at 44.1 kHz is 32.29999...); one nanosecond of slack keeps its own millisecond.
    const double totalMs = std::min (std::floor (magnitude * 1000.0 + 1.0e-6), 9.0e18);
    const auto ms = static_cast<juce::int64> (totalMs);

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

    juce::Array<juce::var> disabled;
    {
        const std::lock_guard<std::mutex> lock (columnsLock);
        for (const auto& id : disabledIdentifiers)
            disabled.add (Processing::identifierToVar (id));
    }
    tree.setProperty (disabledProvidersKey, disabled, nullptr);
    return 0;
}

int ConstantLogger::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    if (tree.hasProperty (fileKey))
    {
        const auto path = tree.getProperty (fileKey).toString();
        // Only a full path names a file; anything else keeps the current one.
        if (juce::File::isAbsolutePath (path))
            std::atomic_store (&file, std::make_shared<const juce::File> (juce::File (path)));
    }

    enabled.store (static_cast<bool> (tree.getProperty (shouldLogKey, true)));
    interval.store (static_cast<float> (
        static_cast<double> (tree.getProperty (intervalKey, static_cast<double> (getIntervalInSeconds())))));

    if (tree.hasProperty (lastLoggedTimeKey))
        setLastLoggedTime (juce::VariantConverter<Time>::fromVar (tree.getProperty (lastLoggedTimeKey)));

    std::vector<RealtimeParameterIdentifier> disabled;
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
