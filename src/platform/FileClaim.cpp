#include "platform/FileClaim.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor
{

FileClaim::~FileClaim()
{
    release();
}

FileClaim::FileClaim (FileClaim&& other) noexcept
    : descriptor (other.descriptor), claimedFile (std::move (other.claimedFile))
{
    other.descriptor = -1;
}

FileClaim& FileClaim::operator= (FileClaim&& other) noexcept
{
    if (this != &other)
    {
        release();
        descriptor = other.descriptor;
        claimedFile = std::move (other.claimedFile);
        other.descriptor = -1;
    }
    return *this;
}

juce::File FileClaim::getLockFile (const juce::File& file)
{
    return file.getSiblingFile ("." + file.getFileName() + ".lock");
}

FileClaim::Result FileClaim::tryClaim (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return Result::failed;
    const auto path = getLockFile (file).getFullPathName();

    // A releasing claimant removes its lock file while it still holds the lock, so a lock won on
    // a file that is no longer the one at the path is worthless: try the new one.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        // flock locks belong to the open file, not to the process, so two claims in one process
        // exclude each other as well as claims of other processes do.
        const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return Result::failed;
        if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            const int error = errno;
            ::close (fd);
            return error == EWOULDBLOCK ? Result::takenByAnother : Result::failed;
        }
        struct stat held
        {
        }, atPath{};
        if (::fstat (fd, &held) == 0 && ::stat (path.toRawUTF8(), &atPath) == 0 &&
            held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino)
        {
            release();
            descriptor = fd;
            claimedFile = file;
            return Result::claimed;
        }
        ::close (fd);
    }
    return Result::takenByAnother;
}

void FileClaim::release() noexcept
{
    if (descriptor < 0)
        return;
    ::unlink (getLockFile (claimedFile).getFullPathName().toRawUTF8());
    ::close (descriptor);
    descriptor = -1;
    claimedFile = juce::File();
}

} // namespace vantor
