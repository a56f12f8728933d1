/*
 * Catches fatal signals and std::terminate. On the first of them it writes a marker file, forks
 * the crash reporter, and then hands the signal back to whatever handled it before. setPlan builds
 * a PreparedPlan on an ordinary thread and publishes it through an atomic pointer. The handler
 * only reads that plan, fills its spare argv slots from a static buffer and allocates nothing.
 * crashHandled lets only the first fault or terminate act, and handlerRunning stops setPlan from
 * freeing a replaced plan once a handler has begun.
 */
#include "platform/FatalSignalHandler.h"

#include "platform/CrashTimeAnnotations.h"
#include "platform/ProcessCounters.h"
#include "platform/SignalSafeText.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vantor
{
namespace
{
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t crashTimeBytes = 4096;
// At most this many annotation entries go into argv; setPlan reserves this many null slots plus
// the final terminator.
constexpr size_t maxCrashTimeEntries = 16;
constexpr const char* annotationPrefix = "--annotation=";

// Built on an ordinary thread; the handler only reads it (and fills the crash-time slots).
struct PreparedPlan
{
    std::string reporter;
    std::string markerPrefix; // "<folder>/crash-"
    // Owns the strings argv points at; it is not touched after argv is built, so those pointers
    // stay valid.
    std::vector<std::string> storage;
    std::vector<char*> argv; // program, arguments, room for the crash-time entries, null
    size_t firstFreeSlot = 0;
    bool crashTimeAnnotations = true;
};

std::atomic<PreparedPlan*> currentPlan{nullptr};
std::atomic<bool> handlerRunning{false};
std::atomic<bool> crashHandled{false};
std::mutex installLock;
bool installed = false;
struct sigaction previousActions[NSIG];
std::terminate_handler previousTerminate = nullptr;
char crashTimeText[crashTimeBytes];

// Loops over partial writes and retries EINTR; any other failure or a zero-length write just
// stops, since the handler has no way to report it.
void writeAll (int fd, const char* text, size_t length) noexcept
{
    while (length > 0)
    {
        const auto n = ::write (fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= (size_t)n;
    }
}

// The marker is <markerPrefix><pid>.txt, created with mode 0600 and truncated, and O_NOFOLLOW
// refuses a symbolic link at that path. Signal 0 stands for std::terminate. Up to 64 frames
// follow, written straight to the descriptor.
void writeMarker (const PreparedPlan& plan, int signal, const void* address) noexcept
{
    if (plan.markerPrefix.empty())
        return;
    char path[4096];
    SignalSafeText name (path, sizeof (path));
    name.add (plan.markerPrefix.c_str()).addInt ((int64_t)::getpid()).add (".txt");
    const int fd = ::open (path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;

    char buffer[512];
    SignalSafeText text (buffer, sizeof (buffer));
    text.add ("signal=");
    if (signal == 0)
        text.add ("terminate");
    else
        text.addInt (signal);
    text.add ("\naddress=0x").addUnsigned ((uint64_t)(uintptr_t)address, 1, 16);
    text.add ("\npid=").addInt ((int64_t)::getpid());
    text.add ("\ntime=");
    ProcessCounters::addIsoTime (text, ProcessCounters::wallClockMilliseconds());
    text.add ("\nbacktrace:\n");
    writeAll (fd, text.get(), text.getLength());

    void* frames[64];
    const int count = ::backtrace (frames, 64);
    ::backtrace_symbols_fd (frames, count, fd);
    ::close (fd);
}

void startReporter (PreparedPlan& plan) noexcept
{
    if (plan.reporter.empty())
        return;
    if (plan.crashTimeAnnotations)
    {
        SignalSafeText text (crashTimeText, sizeof (crashTimeText));
        CrashTimeAnnotations::addTimes (text, annotationPrefix);
        CrashTimeAnnotations::addSystem (text, annotationPrefix);
        // The entries lie one after another, each ending in its own NUL.
        size_t slot = plan.firstFreeSlot;
        // Walks the NUL-separated entries and stops when the text ends or only the last slot is
        // left, so argv stays null-terminated. Example: the program plus one argument gives
        // firstFreeSlot 2 and 19 slots, so entries fill slots 2 to 17 and slot 18 stays null.
        for (size_t offset = 0; offset < text.getLength() && slot + 1 < plan.argv.size();
             offset += std::char_traits<char>::length (crashTimeText + offset) + 1)
            plan.argv[slot++] = crashTimeText + offset;
    }

    // A raw fork runs no fork handlers and takes no library lock that the crashed thread may hold.
#ifdef SYS_fork
    const auto child = (pid_t)::syscall (SYS_fork);
#else
    const auto child = ::fork();
#endif
    if (child == 0)
    {
        // The child inherits the handler's blocked mask through fork and execve, so the mask is
        // cleared first. A failed execve leaves with 127 through _exit, running no exit handlers.
        sigset_t none;
        ::sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
        ::execve (plan.reporter.c_str(), plan.argv.data(), environ);
        ::_exit (127);
    }
    // The reporter is not waited for: it outlives this process.
}

void handleOnce (int signal, const void* address) noexcept
{
    // A second fault, from another thread or from inside this handler, returns here and only
    // passOn runs.
    if (crashHandled.exchange (true))
        return;
    handlerRunning.store (true);
    if (auto* plan = currentPlan.load())
    {
        writeMarker (*plan, signal, address);
        startReporter (*plan);
    }
}

void passOn (int signal, siginfo_t* info) noexcept
{
    // A copy, so an ignored disposition can be turned into the default one and the process still
    // ends instead of going on.
    auto previous = previousActions[signal];
    if (previous.sa_handler == SIG_IGN)
        previous.sa_handler = SIG_DFL;
    ::sigaction (signal, &previous, nullptr);
    // A fault raised by the processor comes back when the instruction runs again; a sent signal
    // must be sent again.
    if (info == nullptr || info->si_code <= 0)
        ::raise (signal);
}

void onFatalSignal (int signal, siginfo_t* info, void*) noexcept
{
    const int savedErrno = errno;
    handleOnce (signal, info != nullptr ? info->si_addr : nullptr);
    passOn (signal, info);
    errno = savedErrno;
}

[[noreturn]] void onTerminate() noexcept
{
    // If the previous handler returns, abort raises SIGABRT, which reaches onFatalSignal;
    // crashHandled is already set by then, so only passOn runs.
    handleOnce (0, nullptr);
    if (previousTerminate != nullptr)
        previousTerminate();
    std::abort();
}

bool installAlternateStack()
{
    // 256 KiB of mapped memory lets the handler run even when the fault was a stack overflow;
    // sigaltstack sets it for the calling thread.
    const size_t size = 256 * 1024;
    void* memory = ::mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    return ::sigaltstack (&stack, nullptr) == 0;
}
} // namespace

bool FatalSignalHandler::install()
{
    const std::lock_guard<std::mutex> hold (installLock);
    if (installed)
        return true;

    CrashTimeAnnotations::start();
    // The first backtrace loads the unwinder; done here, the handler never has to.
    void* warmUp[2];
    ::backtrace (warmUp, 2);

    installAlternateStack();
    for (const int signal : fatalSignals)
    {
        struct sigaction action
        {
        };
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigemptyset (&action.sa_mask);
        ::sigaction (signal, &action, &previousActions[signal]);
    }
    previousTerminate = std::set_terminate (onTerminate);
    installed = true;
    return true;
}

bool FatalSignalHandler::isInstalled()
{
    const std::lock_guard<std::mutex> hold (installLock);
    return installed;
}

void FatalSignalHandler::setPlan (const Plan& plan)
{
    auto prepared = std::make_unique<PreparedPlan>();
    if (plan.markerFolder != juce::File())
        prepared->markerPrefix = plan.markerFolder.getChildFile ("crash-").getFullPathName().toStdString();
    if (plan.reporter != juce::File())
        prepared->reporter = plan.reporter.getFullPathName().toStdString();
    prepared->crashTimeAnnotations = plan.addCrashTimeAnnotations;
    prepared->storage.push_back (prepared->reporter);
    for (const auto& argument : plan.arguments)
        prepared->storage.push_back (argument.toStdString());
    // The pointers are taken only after storage is complete, since growing the vector could move
    // the strings' short-string buffers.
    for (auto& s : prepared->storage)
        prepared->argv.push_back (s.data());
    prepared->firstFreeSlot = prepared->argv.size();
    prepared->argv.resize (prepared->argv.size() + maxCrashTimeEntries + 1, nullptr);

    auto* old = currentPlan.exchange (prepared.release());
    // Once a handler runs it may be reading the old plan: from then on nothing is freed.
    if (!handlerRunning.load())
        delete old;
}

} // namespace vantor
