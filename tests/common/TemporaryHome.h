#pragma once

// A home folder of the program's own, made empty in the temporary folder and removed with
// everything in it at the end. The engine writes its constant log into the documents folder and
// crash reports into the state folder, and the framework and the font library keep settings and
// caches under the home: a test or benchmark run must never add to the user's own. The XDG
// folders are pointed into the new home as well, since a user's own settings of them would win.
// Needs no JUCE, so benchmarks of the JUCE-free areas use it too.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport
{
class TemporaryHome
{
public:
    explicit TemporaryHome (const std::string& prefix)
    {
        std::error_code error;
        auto base = std::filesystem::temp_directory_path (error);
        if (error)
            base = "/tmp";
        std::string pattern = (base / (prefix + "-XXXXXX")).string();
        // Created exclusively: a folder left by another run is never shared.
        if (::mkdtemp (pattern.data()) == nullptr)
        {
            // Carrying on would mean running in the user's own home.
            std::fprintf (stderr, "cannot create a temporary home in %s\n", base.c_str());
            std::exit (2);
        }
        path = pattern;

        set ("HOME", path);
        set ("XDG_CONFIG_HOME", path / ".config");
        set ("XDG_DATA_HOME", path / ".local" / "share");
        set ("XDG_STATE_HOME", path / ".local" / "state");
        set ("XDG_CACHE_HOME", path / ".cache");
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    static void set (const char* name, const std::filesystem::path& value)
    {
        ::setenv (name, value.c_str(), 1);
    }

    std::filesystem::path path;
};
} // namespace testsupport
