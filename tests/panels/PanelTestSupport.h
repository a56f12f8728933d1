#pragma once

// What the panel tests share: a scratch folder below the build tree that also stands in for the
// user's home while a processor lives, so no constant log reaches the real home.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace paneltest
{
struct ScratchHome
{
    ScratchHome()
    {
        folder = juce::File (KESTRA_TEST_TMP)
                     .getChildFile ("panels")
                     .getChildFile (
                         juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         "-" + juce::Uuid().toString());
        folder.getChildFile ("Documents").createDirectory();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
            if (const char* value = std::getenv (name))
                saved.emplace_back (name, value);
            else
                saved.emplace_back (name, std::nullopt);
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_DOCUMENTS_DIR");
    }

    ~ScratchHome()
    {
        for (const auto& [name, value] : saved)
            if (value)
                setenv (name, value->c_str(), 1);
            else
                unsetenv (name);
        folder.deleteRecursively();
    }

    juce::File folder;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};
} // namespace paneltest
