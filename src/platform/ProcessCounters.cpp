/*
 * Reads memory and processor counters from /proc and the POSIX clocks using only open, read, close
 * and clock_gettime, and formats UTC times into a SignalSafeText. Memory fields come from key
 * lines of /proc/meminfo and /proc/self/status. A Sample holds clock readings and the summed first
 * line of /proc/stat, and two samples taken apart give the percentages. Each value that cannot be
 * read stays 0.
 */
#include "platform/ProcessCounters.h"

#include <cerrno>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace vantor
{
namespace
{
// Reads a small /proc file into the buffer; gives the length read (0 on failure).
size_t readSmallFile (const char* path, char* buffer, size_t capacity) noexcept
{
    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t total = 0;
    // One byte is kept for the terminating NUL; a file longer than capacity - 1 bytes is cut
    // there, and fields past the cut read as 0.
    while (total + 1 < capacity)
    {
        const auto n = ::read (fd, buffer + total, capacity - 1 - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += (size_t)n;
    }
    ::close (fd);
    buffer[total] = 0;
    return total;
}

const char* skipSpaces (const char* p) noexcept
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

uint64_t parseUnsigned (const char*& p) noexcept
{
    uint64_t value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + (uint64_t)(*p++ - '0');
    return value;
}

// The number after "<key>:" at the start of a line of a /proc key-value file.
int64_t findField (const char* text, const char* key) noexcept
{
    // Compares the key with the start of each line and requires ':' right after it, so a key that
    // is only a prefix of another does not match. Example: "VmRSS:\t  1234 kB" gives 1234, and a
    // missing key gives 0.
    for (const char* line = text; *line != 0;)
    {
        const char* p = line;
        const char* k = key;
        while (*k != 0 && *p == *k)
            ++p, ++k;
        if (*k == 0 && *p == ':')
        {
            ++p;
            p = skipSpaces (p);
            return (int64_t)parseUnsigned (p);
        }
        while (*line != 0 && *line != '\n')
            ++line;
        if (*line == '\n')
            ++line;
    }
    return 0;
}

int64_t clockNanoseconds (clockid_t clock) noexcept
{
    timespec t{};
    if (::clock_gettime (clock, &t) != 0)
        return 0;
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays (int64_t days, int64_t& year, int& month, int& day) noexcept
{
    // Example: days 0 gives era 4, dayOfEra 135080, yearOfEra 369 and dayOfYear 306. Then mp is
    // 10, giving day 1, month 1 and year 369 + 1600 + 1 = 1970. The year counted here begins in
    // March (mp 0 is March), which is why January and February add one to the year.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = (unsigned)(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = (int)(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = (int)(mp < 10 ? mp + 3 : mp - 9);
    year = (int64_t)yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}
} // namespace

ProcessCounters::Memory ProcessCounters::readMemory() noexcept
{
    Memory m;
    char buffer[8192];
    if (readSmallFile ("/proc/meminfo", buffer, sizeof (buffer)) > 0)
    {
        m.commitLimitKiB = findField (buffer, "CommitLimit");
        m.committedKiB = findField (buffer, "Committed_AS");
        m.physicalTotalKiB = findField (buffer, "MemTotal");
        m.physicalAvailableKiB = findField (buffer, "MemAvailable");
    }
    if (readSmallFile ("/proc/self/status", buffer, sizeof (buffer)) > 0)
    {
        m.privateKiB = findField (buffer, "VmData");
        m.residentKiB = findField (buffer, "VmRSS");
    }
    return m;
}

int64_t ProcessCounters::threadNanoseconds() noexcept
{
    return clockNanoseconds (CLOCK_THREAD_CPUTIME_ID);
}

ProcessCounters::Sample ProcessCounters::takeSample() noexcept
{
    Sample s;
    s.wallNanoseconds = clockNanoseconds (CLOCK_MONOTONIC);
    s.processNanoseconds = clockNanoseconds (CLOCK_PROCESS_CPUTIME_ID);

    // First line: "cpu  user nice system idle iowait irq softirq steal ..."
    char buffer[1024];
    // Only the first eight numbers are read. Example: 100 0 50 800 50 0 0 0 gives total 1000 and
    // busy 150, which is everything but 800 and 50.
    if (readSmallFile ("/proc/stat", buffer, sizeof (buffer)) > 3 && buffer[0] == 'c' && buffer[1] == 'p' &&
        buffer[2] == 'u')
    {
        const char* p = buffer + 3;
        for (int field = 0; field < 8; ++field)
        {
            p = skipSpaces (p);
            const auto value = parseUnsigned (p);
            s.systemTotalTicks += value;
            if (field != 3 && field != 4) // idle and waiting for input/output
                s.systemBusyTicks += value;
        }
    }
    return s;
}

double ProcessCounters::processPercent (const Sample& before, const Sample& after, int processors) noexcept
{
    const auto wall = after.wallNanoseconds - before.wallNanoseconds;
    if (wall <= 0 || processors <= 0)
        return 0.0;
    const auto used = after.processNanoseconds - before.processNanoseconds;
    // Example: 500 ms of process time over 1 s of wall time on 4 processors gives 100 × 0.5 / 1 /
    // 4 = 12.5.
    return 100.0 * (double)used / (double)wall / (double)processors;
}

double ProcessCounters::systemPercent (const Sample& before, const Sample& after) noexcept
{
    // Counters that did not move or went backwards give 0 instead of a negative or infinite share.
    if (after.systemTotalTicks <= before.systemTotalTicks || after.systemBusyTicks < before.systemBusyTicks)
        return 0.0;
    return 100.0 * (double)(after.systemBusyTicks - before.systemBusyTicks) /
           (double)(after.systemTotalTicks - before.systemTotalTicks);
}

int64_t ProcessCounters::monotonicMilliseconds() noexcept
{
    return clockNanoseconds (CLOCK_MONOTONIC) / 1000000;
}

int64_t ProcessCounters::wallClockMilliseconds() noexcept
{
    return clockNanoseconds (CLOCK_REALTIME) / 1000000;
}

void ProcessCounters::addIsoTime (SignalSafeText& text, int64_t ms) noexcept
{
    int64_t days = ms / 86400000;
    int64_t rest = ms % 86400000;
    // Division truncates toward zero, so a time before 1970 is moved into the previous day. For
    // example, -1 ms becomes day -1 at 86399999 ms and is printed as 1969-12-31T23:59:59.999Z.
    if (rest < 0)
        rest += 86400000, --days;
    int64_t year = 0;
    int month = 0, day = 0;
    civilFromDays (days, year, month, day);
    text.addInt (year, 4).addChar ('-').addInt (month, 2).addChar ('-').addInt (day, 2).addChar ('T');
    text.addInt (rest / 3600000, 2).addChar (':').addInt (rest / 60000 % 60, 2).addChar (':');
    text.addInt (rest / 1000 % 60, 2).addChar ('.').addInt (rest % 1000, 3).addChar ('Z');
}

} // namespace vantor
