/*
 * Builds the measurement report as six sections in fixed order over the range the logger's
 * timeline covers: header, audio facts from the processor, overall verdict, the active profile's
 * values, per-value verdicts and the violation table. The checker is optional; the sections that
 * need it shrink or vanish without it, and isListed decides for both value sections which profile
 * values appear. writeReport empties the target file and then appends the whole text.
 */
#include "profiles/ReportWriter.h"

#include "platform/BuildInformation.h"

#include <algorithm>
#include <cstdio>
#include <locale>
#include <sstream>

namespace Audio
{

namespace
{
const char* const crlf = "\r\n";
constexpr auto stopped = RealtimeParameters::measurementStopped;

enum class Alignment
{
    left,
    right
};

juce::String padLabel (const juce::String& text, int width, Alignment alignment)
{
    // Pads only, never cuts: padLabel ("ab", 5, left) gives "ab   ", right gives "   ab", and a
    // 7-character text comes back unchanged.
    const auto fill = juce::String::repeatedString (" ", juce::jmax (0, width - text.length()));
    return alignment == Alignment::left ? text + fill : fill + text;
}

juce::String labelLine (const juce::String& label, const juce::String& content)
{
    // Labels are padded to 25 columns, so "Sample rate" (11 characters) gets 14 spaces before ":
    // ".
    return padLabel (label, 25, Alignment::left) + ": " + content + crlf;
}

// Up to six significant digits, no trailing zeros: 48000, -0.5, 1.
juce::String shortNumber (double value)
{
    std::ostringstream stream;
    // The classic locale keeps the decimal point a dot whatever the user's locale; the default
    // precision of 6 prints 1234567 as 1.23457e+06.
    stream.imbue (std::locale::classic());
    stream << value;
    return stream.str();
}

juce::String valueLabel (const Processing::Value& value)
{
    return value.identifier.getLongestName() + (value.type == Processing::Value::mandatory ? "*" : "");
}

juce::String text (const std::string& utf8)
{
    // The bytes are read as UTF-8, so non-ASCII unit labels keep their characters.
    return juce::String (juce::CharPointer_UTF8 (utf8.c_str()));
}

bool isEnabledOptional (const Processing::Profile& profile, const RealtimeParameterIdentifier& id)
{
    const auto& list = profile.EnabledOptionalValues;
    return std::find (list.begin(), list.end(), id) != list.end();
}

// Splits at every "\r" and every "\n" on its own, so "a\r\nb" gives "a", "" and "b".
juce::StringArray splitAtLineBreaks (const juce::String& table)
{
    juce::StringArray lines;
    juce::String current;
    for (auto p = table.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '\r' || c == '\n')
        {
            lines.add (current);
            current.clear();
        }
        else
            current += juce::String::charToString (c);
    }
    // The text after the last break is always added, so a trailing break yields a final empty
    // line.
    lines.add (current);
    return lines;
}
} // namespace

// The clock defaults to the current time; setClock can replace it, for instance with a fixed
// creation time.
ReportWriter::ReportWriter (ConstantLogger* loggerToUse, Processing::ProfileManager* managerToUse,
                            const AudioSource* processorToUse)
    : logger (loggerToUse), profileManager (managerToUse), processor (processorToUse),
      clock ([] { return juce::Time::getCurrentTime(); })
{
}

void ReportWriter::setChecker (std::unique_ptr<Compliancy::CheckerBase> newChecker)
{
    checker = std::move (newChecker);
}

void ReportWriter::setExcludedIdentifiers (std::vector<RealtimeParameterIdentifier> identifiers)
{
    excluded = std::move (identifiers);
}

juce::String ReportWriter::getVersionText()
{
    return vantor::BuildInformation::getVersionText();
}

bool ReportWriter::writeReport (const juce::File& file) const
{
    const auto report = createReport();
    if (!report)
        return false;

    // Emptied first, so writing twice into one file gives one report.
    std::FILE* stream = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (stream == nullptr)
        return false;
    // Opening with "wb" truncated the file; it is closed at once, and appendText's result then
    // decides the answer.
    if (std::fclose (stream) != 0)
        return false;
    return ConstantLogger::appendText (file, *report);
}

std::optional<juce::String> ReportWriter::createReport() const
{
    if (logger == nullptr || profileManager == nullptr)
        return std::nullopt;
    // No measured range, no report: the range bounds every section that looks at data.
    const auto range = logger->getTimeLine().getRange();
    if (!range)
        return std::nullopt;

    juce::String report;
    // Each section ends with its own line break, so the extra crlf leaves one blank line between
    // sections; the table comes last with none after it.
    report << createHeaderSection() << crlf;
    report << createAudioSection (*range) << crlf;
    report << createComplianceSection (*range) << crlf;
    report << createProfileSection() << crlf;
    report << createDetailedSection (*range) << crlf;
    report << createViolationTable (*range);
    return report;
}

juce::String ReportWriter::createHeaderSection() const
{
    juce::String s;
    s << "****** KESTRA Report ******" << crlf;
    s << "Version: " << getVersionText() << crlf;
    s << crlf;
    s << labelLine ("Report created on", clock().formatted ("%d.%m.%y %H:%M:%S"));
    return s;
}

juce::String ReportWriter::createAudioSection (const TimeRange& range) const
{
    const auto& start = range.getStart();
    const auto& end = range.getEnd();
    // Samples divided by the end's rate: 480000 samples at 48000 Hz give 10 s, and a rate that is
    // not positive gives 0 s.
    const double seconds =
        end.sampleRate > 0.0 ? static_cast<double> (end.samples - start.samples) / end.sampleRate : 0.0;
    const double sampleRate = processor != nullptr ? processor->getCurrentSampleRate() : 0.0;
    const auto channels = processor != nullptr ? processor->getMeasuredChannelSet() : juce::AudioChannelSet();

    juce::String s;
    s << labelLine ("Audio duration", ConstantLogger::formatLogTime (seconds) + " [H:M:S:MS]");
    s << labelLine ("Sample rate", shortNumber (sampleRate) + " [Hz]");
    s << labelLine ("Number of channels", juce::String (channels.size()));
    s << labelLine ("Channel layout", channels.getDescription());
    return s;
}

juce::String ReportWriter::createComplianceSection (const TimeRange& range) const
{
    const auto& profile = profileManager->getActiveProfile();
    juce::String s;
    s << labelLine ("Used profile/standard", profile.getIdentifier().toString());
    // Without a checker the section carries only the profile name, no Compliancy line.
    if (checker != nullptr)
    {
        bool compliant = false;
        try
        {
            compliant = checker->checkAll (range, stopped).compliant;
        }
        catch (const std::exception&)
        {
            // A value that cannot be judged (no column for it) is no pass.
            compliant = false;
        }
        s << labelLine ("Compliancy", compliant ? "YES" : "NO");
    }
    return s;
}

bool ReportWriter::isListed (const Processing::Profile& profile, const Processing::Value& value) const
{
    // Without a checker only informational values the profile enables are listed; with one, also
    // every value it deems relevant, and a throw from isRelevant falls back to the informational
    // rule.
    const bool enabledInformational =
        value.type == Processing::Value::informational && isEnabledOptional (profile, value.identifier);
    if (checker == nullptr)
        return enabledInformational;
    try
    {
        return checker->isRelevant (value.identifier) || enabledInformational;
    }
    catch (const std::exception&)
    {
        return enabledInformational;
    }
}

juce::String ReportWriter::createProfileSection() const
{
    const auto& profile = profileManager->getActiveProfile();
    juce::String s;
    s << "PROFILE: " << profile.getIdentifier().toString() << crlf << crlf;

    // The width spans every profile value, listed or not, so the colons line up whatever is left
    // out.
    int width = 0;
    for (const auto& value : profile.Values)
        width = juce::jmax (width, valueLabel (value).length());

    // Rows follow the logger's provider order, not the profile's; identifiers the profile lacks
    // are skipped.
    for (const auto& identifier : logger->getProviderIdentifiers())
    {
        if (!profile.hasValue (identifier))
            continue;
        const auto& value = profile.getValue (identifier);
        if (!isListed (profile, value))
            continue;

        s << padLabel (valueLabel (value), width + 1, Alignment::left) << ": "
          << padLabel (ConstantLogger::formatValue (value.value), 6, Alignment::right) << " "
          << text (value.scale.getLabel());
        // A tolerance whose two ends are equal shows no bracket; otherwise both ends are printed
        // with the relative unit label.
        if (value.tolerance.getStart() != value.tolerance.getEnd())
        {
            const auto relative = text (value.scaleRelative.unitLabel);
            s << " (" << shortNumber (value.tolerance.getStart()) << " " << relative << ": "
              << shortNumber (value.tolerance.getEnd()) << " " << relative << ")";
        }
        s << crlf;
    }
    return s;
}

juce::String ReportWriter::createDetailedSection (const TimeRange& range) const
{
    juce::String s;
    s << "Detailed Compliancy: " << crlf << crlf;
    if (checker == nullptr)
        return s;

    const auto& profile = profileManager->getActiveProfile();
    int width = 0;
    for (const auto& value : profile.Values)
        width = juce::jmax (width, value.identifier.getLongestName().length());

    for (const auto& value : profile.Values)
    {
        if (!isListed (profile, value))
            continue;

        // The width counts names without the asterisk, so padding to width + 1 leaves room for it.
        s << padLabel (valueLabel (value), width + 1, Alignment::left) << ": ";

        // An identifier the logger has no provider for throws out_of_range and is shown as "NO
        // Data!", like a provider with no value in the range.
        AbstractDataProvider* provider = nullptr;
        try
        {
            provider = logger->getProvider (value.identifier);
        }
        catch (const std::out_of_range&)
        {
            provider = nullptr;
        }

        if (provider != nullptr && provider->hasValue (range))
        {
            const double v = provider->value (range);
            // The checker gets the value rounded to float, while the printed number uses the
            // double.
            const auto verdict = checker->check (
                RealtimeParameter<float> (value.identifier, static_cast<float> (v)), value, stopped);
            s << padLabel (ConstantLogger::formatValue (v), 6, Alignment::right) << " "
              << text (value.scale.getLabel()) << " " << text (verdict.text);
        }
        else
            s << "NO Data!";
        s << crlf;
    }
    return s;
}

juce::String ReportWriter::createViolationTable (const TimeRange& range) const
{
    if (checker == nullptr)
        return {};

    const auto& profile = profileManager->getActiveProfile();
    const auto* judge = checker.get();

    LogTableRequest request;
    request.range = range;
    // The step is the float nearest 0.1 widened to double, a little above 0.1 s.
    request.stepInSeconds = static_cast<double> (0.1f);
    request.writeHeader = true;
    request.separator = ";";
    request.excludedIdentifiers = excluded;
    // Captures the active profile by reference, so the filter is only valid during this call. It
    // answers true where the measured value fails the profile's limit, and false for identifiers
    // the profile lacks.
    request.filter = [&profile, judge] (const RealtimeParameterIdentifier& identifier, double v)
    {
        if (!profile.hasValue (identifier))
            return false;
        const RealtimeParameter<float> measured (identifier, static_cast<float> (v));
        return !judge->check (measured, profile.getValue (identifier), stopped).compliant;
    };

    juce::StringArray lines;
    for (const auto& line : splitAtLineBreaks (logger->createTable (request)))
    {
        if (line.isEmpty())
        {
            lines.add ({});
            continue;
        }
        juce::StringArray cells;
        cells.addTokens (line, ";", "");
        for (auto& cell : cells)
            cell = padLabel (cell, cell.length() < 2 ? 22 : 16, Alignment::left);
        lines.add (cells.joinIntoString ("|"));
    }
    // Whatever line breaks the logger's table used, the result has crlf between lines and none at
    // the end.
    return lines.joinIntoString (crlf);
}

} // namespace Audio
