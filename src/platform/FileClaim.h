#pragma once

#include <juce_core/juce_core.h>

namespace vantor
{

// A claim on a file that every claimant respects, in this process and in others: an exclusive
// advisory lock on a small hidden file beside it (".<name>.lock"). A program that does not ask
// is not stopped; the claim only keeps our own writers apart.
class FileClaim
{
public:
    enum class Result
    {
        claimed,
        // Another live claim holds the file.
        takenByAnother,
        // The lock file cannot be made (a missing or read-only folder): nobody can claim it.
        failed
    };

    FileClaim() = default;
    ~FileClaim();
    FileClaim (FileClaim&& other) noexcept;
    FileClaim& operator= (FileClaim&& other) noexcept;

    // Tries once, without waiting. On success this object holds the claim (and gives up the one
    // it held before).
    Result tryClaim (const juce::File& file);
    // Gives the claim up; the lock file goes with it.
    void release() noexcept;

    bool isHeld() const noexcept { return descriptor >= 0; }
    const juce::File& getFile() const noexcept { return claimedFile; }

    static juce::File getLockFile (const juce::File& file);

private:
    int descriptor = -1;
    juce::File claimedFile;

    JUCE_DECLARE_NON_COPYABLE (FileClaim)
};

} // namespace vantor
