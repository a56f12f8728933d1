#pragma once

#include "engine/StateKeys.h"
#include "engine/TimeLine.h"
#include "engine/TimeLinePosition.h"
#include "profiles/ConstantLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <regex>
#include <string>

namespace loggertest
{

// A time-line source whose time the test sets.
struct FakePosition : Audio::AbstractTimeLinePosition
{
    std::optional<Audio::Time> time;

    int store (juce::ValueTree) override { return 0; }
    int restore (const juce::ValueTree&, juce::NotificationType) override { return 0; }
    std::optional<Audio::Time> getTime() const override { return time; }
    void advance (juce::int64) override {}
    void rewind (juce::int64) override {}
    void reset() override {}
    void update (double, juce::Optional<juce::AudioPlayHead::PositionInfo>) override {}
};

// A time line the test moves by hand.
struct ManualTimeLine
{
    ManualTimeLine() { line.setTimePosition (&source); }
    ~ManualTimeLine() { line.setTimePosition (nullptr); }

    void moveTo (juce::int64 samples, double rate = 48000.0)
    {
        source.time = Audio::Time (samples, rate);
        line.advance();
    }

    FakePosition source;
    Audio::TimeLine line;
};

// A column whose value the test computes from the window; no value where the function gives none.
struct FakeProvider : Audio::AbstractDataProvider
{
    using Function = std::function<std::optional<double> (const Audio::TimeRange&)>;

    FakeProvider (juce::String columnName, Function f)
        : name (std::move (columnName)), function (std::move (f))
    {
    }

    juce::String getColumnName() const override { return name; }
    bool hasValue (const Audio::TimeRange& range) const override { return function (range).has_value(); }
    double value (const Audio::TimeRange& range) const override { return function (range).value_or (0.0); }

    juce::String name;
    Function function;
};

inline std::unique_ptr<FakeProvider> constant (const juce::String& name, double v)
{
    return std::make_unique<FakeProvider> (name, [v] (const Audio::TimeRange&)
                                           { return std::optional<double> (v); });
}

// A private folder below the build tree, removed again at the end of the test.
struct ScratchFolder
{
    ScratchFolder()
    {
        folder = juce::File (KESTRA_TEST_TMP)
                     .getChildFile ("profiles")
                     .getChildFile (
                         juce::String (::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         "-" + juce::Uuid().toString());
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// The file's text with the time of every "date: " line replaced by "*". Checks the form of the time
// (5 Mar 2025 3:07:09pm) on the way.
inline std::string maskedContent (const juce::File& file)
{
    const std::string text = file.loadFileAsString().toStdString();
    static const std::regex dateLine (
        "date: [0-9]{1,2} [A-Z][a-z]{2} [0-9]{4} [0-9]{1,2}:[0-9]{2}:[0-9]{2}[ap]m\r\n");
    return std::regex_replace (text, dateLine, "date: *\r\n");
}

} // namespace loggertest
