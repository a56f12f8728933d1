/*
 * Tests DialogAwareChecker, which judges measured values against a profile's bands, and the free
 * function showsDialogueValues. From the dialogue ratio it is given, the checker decides whether
 * the dialogue-gated loudness or the plain integrated loudness counts. Each value is built as a
 * RealtimeParameter<float>. The checker keeps reading the ratio parameter and the profile it was
 * built with, so later changes to either alter its verdicts. checkAll reads every value through a
 * DataProviderLookup. FakeLogger stands in for that lookup, with one FakeProvider per identifier
 * whose number may be absent.
 */
#include "engine/StateKeys.h"
#include "profiles/DialogAwareChecker.h"
#include "profiles/ProfileManager.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using Compliancy::DialogAwareChecker;
using Processing::Profile;
using Processing::ProfileManager;
using State = Audio::RealtimeParameters::MeasurementState;
namespace Ids = RealtimeParameterIdentifiers;

namespace
{
constexpr State stopped = Audio::RealtimeParameters::measurementStopped;
constexpr State measuring = Audio::RealtimeParameters::measuring;

// A missing name fails the test but still returns a default Profile, so the test can go on.
Profile builtIn (const char* name)
{
    auto p = ProfileManager::findBuiltInProfile (name);
    EXPECT_TRUE (p.has_value()) << name;
    return p.value_or (Profile());
}

RealtimeParameter<float> measured (const RealtimeParameterIdentifier& id, float number)
{
    return RealtimeParameter<float> (id, number);
}

struct FakeProvider : Audio::AbstractDataProvider
{
    explicit FakeProvider (std::optional<double> v) : number (v) {}
    juce::String getColumnName() const override { return "fake"; }
    // The range is ignored; hasValue reports only whether a number was set.
    bool hasValue (const Audio::TimeRange&) const override { return number.has_value(); }
    double value (const Audio::TimeRange&) const override { return *number; }
    std::optional<double> number;
};

struct FakeLogger : Audio::DataProviderLookup
{
    Audio::AbstractDataProvider* getProvider (const RealtimeParameterIdentifier& id) const override
    {
        // map::at throws std::out_of_range for an identifier that was never set, and the last
        // check of CheckAllOverTheDataProviders relies on that.
        return providers.at (id).get();
    }
    void set (const RealtimeParameterIdentifier& id, std::optional<double> v)
    {
        // Replaces any earlier provider for the same identifier, so one case can override a single
        // value after fill.
        providers[id] = std::make_unique<FakeProvider> (v);
    }
    std::map<RealtimeParameterIdentifier, std::unique_ptr<FakeProvider>> providers;
};
} // namespace

TEST (DialogAwareChecker, IntegratedLoudnessOfEbuR128Twenty)
{
    const auto profile = builtIn ("EBU R128 ('20)");
    const RealtimeParameter<float> ratio (Ids::dialogRatio(), -1.0f);
    const DialogAwareChecker checker (profile, ratio);
    const auto& target = profile.getValue (Ids::integratedLoudness());

    // In this band -24.0 passes and -24.01 fails, so the lower limit is inclusive, and -22.0 fails
    // once stopped. While measuring, or with no measurement, the verdict is "not meaningful" and
    // counts as compliant. NaN fails.
    const std::tuple<float, State, bool, const char*> table[] = {
        {-23.5f, stopped, true, "compliant"},          {-24.0f, stopped, true, "compliant"},
        {-22.0f, stopped, false, "not compliant"},     {-24.01f, stopped, false, "not compliant"},
        {-22.0f, measuring, true, "not meaningful"},   {-40.0f, Audio::RealtimeParameters::noMeasurement, true, "not meaningful"},
        {std::nanf (""), stopped, false, "not compliant"},
    };
    for (const auto& [number, state, compliant, text] : table)
    {
        const auto result = checker.check (measured (Ids::integratedLoudness(), number), target, state);
        EXPECT_EQ (result.compliant, compliant) << number << " state " << state;
        EXPECT_EQ (result.text, text) << number << " state " << state;
    }
}

TEST (DialogAwareChecker, LimitsAreExclusiveAtTheTop)
{
    const auto profile = builtIn ("EBU R128 ('20)");
    const RealtimeParameter<float> ratio (Ids::dialogRatio(), -1.0f);
    const DialogAwareChecker checker (profile, ratio);

    const auto& truePeak = profile.getValue (Ids::maxTruePeak());
    // The true peak is still judged while measuring. Exactly -1.0 fails and -1.01 passes, so the
    // top limit is exclusive.
    EXPECT_FALSE (checker.check (measured (Ids::maxTruePeak(), -1.0f), truePeak, measuring).compliant);
    EXPECT_TRUE (checker.check (measured (Ids::maxTruePeak(), -1.01f), truePeak, measuring).compliant);

    // A minimum passes only above its lower limit.
    auto floorValue = truePeak;
    // Putting the minimum decoration on the identifier makes the same band act as a floor: exactly
    // -1.0 fails and -0.9 passes.
    floorValue.identifier = Ids::truePeak().withDecoration (Ids::Decorations::minimum());
    EXPECT_FALSE (checker.check (measured (floorValue.identifier, -1.0f), floorValue, stopped).compliant);
    EXPECT_TRUE (checker.check (measured (floorValue.identifier, -0.9f), floorValue, stopped).compliant);

    // A plain value without a band never passes.
    const auto& range = profile.getValue (Ids::loudnessRange());
    EXPECT_FALSE (checker.check (measured (Ids::loudnessRange(), 10.0f), range, stopped).compliant);
    // The same value, read while measuring, is reported as not meaningful instead of failing.
    EXPECT_EQ (checker.check (measured (Ids::loudnessRange(), 10.0f), range, measuring).text, "not meaningful");
}

TEST (DialogAwareChecker, OptionalValuesCountOnceSwitchedOn)
{
    auto profile = builtIn ("EBU R128 ('20)");
    const RealtimeParameter<float> ratio (Ids::dialogRatio(), -1.0f);
    const DialogAwareChecker checker (profile, ratio);

    // With the ratio at -1 in EBU R128 ('20), only integrated loudness and max true peak count.
    // The dialogue values and the optional maxima do not.
    const std::pair<const RealtimeParameterIdentifier*, bool> relevance[] = {
        {&Ids::integratedLoudness(), true},   {&Ids::dialogLoudness(), false}, {&Ids::dialogRatio(), false},
        {&Ids::maxTruePeak(), true},          {&Ids::maxMomentaryLoudness(), false},
        {&Ids::maxShortTermLoudness(), false}, {&Ids::loudnessRange(), false}, {&Ids::momentaryLoudness(), false},
    };
    for (const auto& [id, relevant] : relevance)
        EXPECT_EQ (checker.isRelevant (*id), relevant) << id->toString();

    // The checker sees this change made to the profile after it was built.
    profile.setValueEnabled (Ids::maxMomentaryLoudness(), true);
    EXPECT_TRUE (checker.isRelevant (Ids::maxMomentaryLoudness()));
    const auto& momentary = profile.getValue (Ids::maxMomentaryLoudness());
    // The switched-on max momentary band fails -15.0 and passes -15.5.
    EXPECT_FALSE (checker.check (measured (Ids::maxMomentaryLoudness(), -15.0f), momentary, measuring).compliant);
    EXPECT_TRUE (checker.check (measured (Ids::maxMomentaryLoudness(), -15.5f), momentary, measuring).compliant);
}

TEST (DialogAwareChecker, NetflixJudgesTheDialogueLoudness)
{
    const auto profile = builtIn ("Netflix");
    const RealtimeParameter<float> ratio (Ids::dialogRatio(), 0.0f);
    const DialogAwareChecker checker (profile, ratio);

    // Netflix judges the dialogue loudness even at a ratio of 0, because its threshold is 0 (see
    // the showsDialogueValues cases). The ratio itself is never among the relevant values.
    EXPECT_TRUE (checker.isRelevant (Ids::dialogLoudness()));
    EXPECT_FALSE (checker.isRelevant (Ids::integratedLoudness()));
    EXPECT_FALSE (checker.isRelevant (Ids::dialogRatio()));

    // Checking the ratio value gives a note on which loudness is used, not a band verdict.
    const auto result = checker.check (ratio, profile.getValue (Ids::dialogRatio()), measuring);
    EXPECT_TRUE (result.compliant);
    EXPECT_EQ (result.text, "Dialog-gated Loudness used");
}

TEST (DialogAwareChecker, TheDialogueRatioThresholdDecides)
{
    auto profile = builtIn ("EBU R128 ('20)");
    // The ratio value is switched off in this profile by default. Once it is on, its threshold
    // decides: 49.9 % keeps the plain loudness, while 50.0 % and above switch to the dialogue
    // loudness.
    profile.setValueEnabled (Ids::dialogRatio(), true);
    RealtimeParameter<float> ratio (Ids::dialogRatio(), 0.0f);
    const DialogAwareChecker checker (profile, ratio);

    const std::tuple<float, bool, const char*> table[] = {
        {49.9f, false, "Non Dialog-gated Loudness used"},
        {50.0f, true, "Dialog-gated Loudness used"},
        {80.0f, true, "Dialog-gated Loudness used"},
    };
    for (const auto& [share, dialogue, text] : table)
    {
        // The checker reads the ratio parameter it was given, so setting it between cases changes
        // relevance without building a new checker.
        ratio.set (share);
        EXPECT_EQ (checker.isRelevant (Ids::dialogLoudness()), dialogue) << share;
        EXPECT_EQ (checker.isRelevant (Ids::integratedLoudness()), !dialogue) << share;
        EXPECT_EQ (checker.check (ratio, profile.getValue (Ids::dialogRatio()), stopped).text, text);
    }
}

TEST (DialogAwareChecker, AProfileWithoutDialogueRatioCannotDecideTheLoudnessValues)
{
    Profile bare (juce::Identifier ("Bare"), {}, {});
    const RealtimeParameter<float> ratio (Ids::dialogRatio(), 0.0f);
    const DialogAwareChecker checker (bare, ratio);
    // Choosing between the two loudness values needs the profile's dialogue-ratio entry, so that
    // lookup throws. A value outside that choice, such as max true peak, just reports not
    // relevant.
    EXPECT_THROW (checker.isRelevant (Ids::integratedLoudness()), Processing::ProfileLookupError);
    EXPECT_FALSE (checker.isRelevant (Ids::maxTruePeak()));
}

TEST (DialogAwareChecker, DialogueValuesAreShownExactlyWhenTheDialogueLoudnessIsJudged)
{
    auto ebu = builtIn ("EBU R128 ('20)");
    auto ebuSwitchedOn = ebu;
    ebuSwitchedOn.setValueEnabled (Ids::dialogRatio(), true);
    const auto netflix = builtIn ("Netflix");
    const Profile bare (juce::Identifier ("Bare"), {}, {});

    struct Case
    {
        const char* what;
        const Profile* profile;
        float ratio;
        bool dialogue;
    };
    // Dialogue values show only when the ratio value is enabled and the measured ratio reaches its
    // threshold. A ratio of -1 does not reach even a threshold of 0. A profile with no ratio value
    // shows none, and here the call does not throw.
    const Case cases[] = {
        {"ratio not switched on, much speech", &ebu, 80.0f, false},
        {"switched on, below the threshold", &ebuSwitchedOn, 49.9f, false},
        {"switched on, at the threshold", &ebuSwitchedOn, 50.0f, true},
        {"switched on, above the threshold", &ebuSwitchedOn, 80.0f, true},
        {"threshold 0, no speech", &netflix, 0.0f, true},
        {"threshold 0, nothing measured yet", &netflix, -1.0f, false},
        {"no dialogue-ratio value", &bare, 80.0f, false},
    };
    for (const auto& c : cases)
    {
        const RealtimeParameter<float> ratio (Ids::dialogRatio(), c.ratio);
        EXPECT_EQ (Compliancy::showsDialogueValues (*c.profile, ratio), c.dialogue) << c.what;
    }
}

TEST (DialogAwareChecker, CheckAllOverTheDataProviders)
{
    auto profile = builtIn ("EBU R128 ('20)");
    // At 10 % the ratio value stays off in this profile, so the plain integrated loudness is the
    // one judged.
    const RealtimeParameter<float> ratio (Ids::dialogRatio(), 10.0f);
    DialogAwareChecker checker (profile, ratio);
    const Audio::TimeRange range (Audio::Time (0, 48000.0), Audio::Time (480000, 48000.0));

    // With no logger there is nothing to read, and checkAll reports not compliant with empty text.
    const auto noLogger = checker.checkAll (range, stopped);
    EXPECT_FALSE (noLogger.compliant);
    EXPECT_EQ (noLogger.text, "");

    FakeLogger logger;
    // Sets a value for each identifier that checkAll reads, so that the whole set passes.
    const auto fill = [&] {
        logger.set (Ids::integratedLoudness(), -23.2);
        logger.set (Ids::dialogLoudness(), -30.0); // out of band, but not relevant
        logger.set (Ids::dialogRatio(), 10.0);
        logger.set (Ids::maxTruePeak(), -1.5);
        logger.set (Ids::maxMomentaryLoudness(), -10.0); // too loud, but not switched on
        logger.set (Ids::maxShortTermLoudness(), -19.0);
        logger.set (Ids::loudnessRange(), 7.0);
    };
    fill();
    checker.setLogger (&logger);

    const auto all = checker.checkAll (range, stopped);
    EXPECT_TRUE (all.compliant);
    EXPECT_EQ (all.text, "compliant");

    struct Case
    {
        const RealtimeParameterIdentifier& id;
        std::optional<double> number;
        bool compliant;
    };
    // A missing value fails checkAll even for an identifier that is not relevant. A present but
    // out-of-band value stays harmless while its optional check is off.
    const Case cases[] = {
        {Ids::integratedLoudness(), -22.0, false},
        {Ids::maxTruePeak(), -1.0, false},
        {Ids::dialogLoudness(), std::nullopt, false}, // unavailable, though not relevant
        {Ids::maxMomentaryLoudness(), std::nullopt, false},
        {Ids::loudnessRange(), 25.0, true}, // optional and off
    };
    for (const auto& c : cases)
    {
        // Refills before each case, so only the one overridden provider differs from the passing
        // set.
        fill();
        logger.set (c.id, c.number);
        const auto result = checker.checkAll (range, stopped);
        EXPECT_EQ (result.compliant, c.compliant) << c.id.toString();
        EXPECT_EQ (result.text, c.compliant ? "compliant" : "not compliant");
    }

    // Switched on, an optional value must pass too.
    fill();
    // The checker sees this change to the profile it was built with, so -10 now fails until -16
    // replaces it.
    profile.setValueEnabled (Ids::maxMomentaryLoudness(), true);
    EXPECT_FALSE (checker.checkAll (range, stopped).compliant);
    logger.set (Ids::maxMomentaryLoudness(), -16.0);
    EXPECT_TRUE (checker.checkAll (range, stopped).compliant);

    // While measuring, the loudness values are not meaningful and so pass.
    logger.set (Ids::integratedLoudness(), -10.0);
    EXPECT_TRUE (checker.checkAll (range, measuring).compliant);

    // A value without any provider is an error, not a verdict.
    logger.providers.erase (Ids::loudnessRange());
    // The exception is std::out_of_range from FakeLogger::getProvider's map::at, and checkAll
    // passes it on.
    EXPECT_THROW (checker.checkAll (range, stopped), std::out_of_range);
}
