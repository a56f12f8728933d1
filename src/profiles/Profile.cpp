/*
 * Holds a delivery profile as three lists: values, the identifiers of switched-on optional values,
 * and algorithm property sets. A profile is built from explicit lists, from a ProfileSpec that
 * derives seven standard values and four property sets, or from a ValueTree through restore.
 * Lookups scan their list linearly, the first match wins, and they throw ProfileLookupError when
 * nothing matches. store writes the lists into three child nodes, and restore clears the profile
 * before rebuilding it from those nodes.
 */
#include "profiles/Profile.h"

#include "engine/StateKeys.h"

#include <algorithm>

namespace Processing
{

namespace
{
// These name the three child nodes of a stored profile. store and restore must use the same names
// or a stored profile reads back empty.
const juce::Identifier valuesKey ("Values");
const juce::Identifier enabledOptionalValuesKey ("EnabledOptionalValues");
const juce::Identifier algorithmPropertiesKey ("AlgorithmProperties");

// Tree types and property names must not be empty; a nameless identifier gets a stand-in that
// nothing reads back (values are restored from their own "identifier" property).
const juce::Identifier unnamed ("unnamed");

juce::Identifier treeNameFor (const RealtimeParameterIdentifier& id)
{
    return id.toString().isEmpty() ? unnamed : juce::Identifier (id.toString());
}

vantor::ScaleDescription scale (float minimum, float maximum, const std::string& label)
{
    return vantor::ScaleDescription (minimum, maximum).withLabel (label);
}
} // namespace

Profile::Profile (const juce::Identifier& identifierToUse, const std::vector<Processing::Value>& values,
                  const std::vector<Processing::AlgorithmProperties>& algorithmProperties)
    : identifier (identifierToUse), Values (values), AlgorithmProperties (algorithmProperties)
{
}

Profile::Profile (const ProfileSpec& r)
{
    using V = Processing::Value;
    namespace Ids = RealtimeParameterIdentifiers;

    // An empty name leaves the identifier default-constructed and therefore invalid.
    if (!r.name.empty())
        identifier = juce::Identifier (juce::String (r.name));

    // All absolute loudness values share one scale from -77 to -5, labelled with the spec's unit
    // label.
    const auto loudnessScale = scale (-77.0f, -5.0f, r.unitLabel);

    // The tolerance is symmetric about the target: a target of -23 with tolerance 1 stores {-1,
    // 1}, which check turns into the band [-24, -22).
    Values.push_back (V (Ids::integratedLoudness(), r.integratedTarget, {-r.integratedTolerance, r.integratedTolerance},
                         loudnessScale, r.integratedTarget, r.relativeUnitLabel));
    // The dialogue loudness uses the integrated target as its reference, like the other loudness
    // values.
    Values.push_back (V (Ids::dialogLoudness(), r.dialogTarget, {-r.dialogTolerance, r.dialogTolerance}, loudnessScale,
                         r.integratedTarget, r.relativeUnitLabel));
    // Informational, so DialogAwareChecker treats the ratio as active only after it has been
    // switched on.
    Values.push_back (V (Ids::dialogRatio(), V::informational, r.dialogRatio, scale (0.0f, 100.0f, "%"), 0.0f, "%"));
    Values.push_back (V (Ids::maxTruePeak(), r.truePeakMandatory ? V::mandatory : V::optional, r.truePeakMax,
                         scale (-120.0f, 6.0f, "dBFS"), 0.0f, "dB"));
    // Example: a target of -23 gives an optional momentary maximum of -15.
    Values.push_back (V (Ids::maxMomentaryLoudness(), V::optional, r.integratedTarget + 8.0f, loudnessScale,
                         r.integratedTarget, r.relativeUnitLabel));
    // Without shortTermMax, a target of -23 gives a limit of -18 against a reference of -23. With
    // shortTermMax set to -20, both the limit and the reference are -20.
    const float shortTerm = r.shortTermMax ? *r.shortTermMax : r.integratedTarget + 5.0f;
    const float shortTermReference = r.shortTermMax ? *r.shortTermMax : r.integratedTarget;
    Values.push_back (V (Ids::maxShortTermLoudness(), r.shortTermMandatory ? V::mandatory : V::optional, shortTerm,
                         loudnessScale, shortTermReference, r.relativeUnitLabel));
    // The loudness range limit is a fixed optional 10 whatever the spec says.
    Values.push_back (V (Ids::loudnessRange(), V::optional, 10.0f, scale (0.0f, 30.0f, r.relativeUnitLabel), 0.0f,
                         r.relativeUnitLabel));

    AlgorithmProperties.push_back ({StateKeys::Units::intergatedMomentary(), r.integratedMomentaryProperties});
    AlgorithmProperties.push_back ({StateKeys::Units::rangeShortterm(), r.rangeShortTermProperties});
    AlgorithmProperties.push_back ({StateKeys::Units::dialog(), r.dialogProperties});
    // True peak gets an empty property set, making four sets in all.
    AlgorithmProperties.push_back ({StateKeys::Units::truepeak(), {}});
}

Profile::Profile (const juce::ValueTree& tree)
{
    // An invalid tree leaves the profile with no identifier and empty lists.
    restore (tree, juce::dontSendNotification);
}

bool Profile::hasValue (const RealtimeParameterIdentifier& id) const
{
    // A plain linear scan. Duplicate identifiers are allowed, but getValue only ever reaches the
    // first of them.
    return std::any_of (Values.begin(), Values.end(), [&] (const Processing::Value& v) { return v.identifier == id; });
}

const Processing::Value& Profile::getValue (const RealtimeParameterIdentifier& id) const
{
    for (const auto& v : Values)
        if (v.identifier == id)
            return v;
    throw ProfileLookupError();
}

Processing::Value& Profile::getValue (const RealtimeParameterIdentifier& id)
{
    for (auto& v : Values)
        if (v.identifier == id)
            return v;
    throw ProfileLookupError();
}

bool Profile::isValueEnabled (const RealtimeParameterIdentifier& id) const
{
    if (getValue (id).type == Processing::Value::mandatory)
        return true;
    // A non-mandatory value is enabled only when its identifier is listed, and that includes
    // informational values.
    return std::find (EnabledOptionalValues.begin(), EnabledOptionalValues.end(), id) != EnabledOptionalValues.end();
}

void Profile::setValueEnabled (const RealtimeParameterIdentifier& id, bool enable)
{
    // Checking hasValue first means the getValue call here cannot throw.
    if (!hasValue (id) || getValue (id).type == Processing::Value::mandatory)
        return;

    const auto listed = std::find (EnabledOptionalValues.begin(), EnabledOptionalValues.end(), id);
    // Enabling twice leaves one entry, and disabling an unlisted identifier does nothing, so the
    // list never holds duplicates.
    if (enable && listed == EnabledOptionalValues.end())
        EnabledOptionalValues.push_back (id);
    else if (!enable && listed != EnabledOptionalValues.end())
        EnabledOptionalValues.erase (listed);
}

bool Profile::hasAlgorithmProperties (const juce::Identifier& id) const
{
    return std::any_of (AlgorithmProperties.begin(), AlgorithmProperties.end(),
                        [&] (const Processing::AlgorithmProperties& set) { return set.identifier == id; });
}

const Processing::AlgorithmProperties& Profile::getAlgorithmProperties (const juce::Identifier& id) const
{
    for (const auto& set : AlgorithmProperties)
        if (set.identifier == id)
            return set;
    throw ProfileLookupError();
}

bool Profile::operator!= (const Profile& other) const
{
    if (identifier != other.identifier)
        return true;
    // The enabled list is compared in order, so the same identifiers enabled in a different order
    // make two profiles unequal.
    if (EnabledOptionalValues != other.EnabledOptionalValues)
        return true;
    if (Values != other.Values)
        return true;
    if (AlgorithmProperties.size() != other.AlgorithmProperties.size())
        return true;
    // Sets are looked up by identifier, so their order does not matter, only their values.
    for (const auto& set : AlgorithmProperties)
        if (set.values != other.getAlgorithmProperties (set.identifier).values)
            return true;
    return false;
}

int Profile::store (juce::ValueTree tree)
{
    // Returns 1 for an invalid tree and 0 after a store.
    if (!tree.isValid())
        return 1;

    // Existing children are reused, so storing into the same tree again updates the same nodes
    // instead of adding new ones.
    auto valuesNode = tree.getOrCreateChildWithName (valuesKey, nullptr);
    for (auto& v : Values)
        v.store (valuesNode.getOrCreateChildWithName (treeNameFor (v.identifier), nullptr));

    auto enabledNode = tree.getOrCreateChildWithName (enabledOptionalValuesKey, nullptr);
    // Each identifier is stored as a property keyed by its tree name. restore reads the property
    // values, not the names.
    for (const auto& id : EnabledOptionalValues)
        enabledNode.setProperty (treeNameFor (id), identifierToVar (id), nullptr);

    auto setsNode = tree.getOrCreateChildWithName (algorithmPropertiesKey, nullptr);
    for (auto& set : AlgorithmProperties)
        set.store (setsNode.getOrCreateChildWithName (set.identifier.isValid() ? set.identifier : unnamed, nullptr));
    return 0;
}

int Profile::restore (const juce::ValueTree& tree, juce::NotificationType)
{
    // Clearing first makes restore replace the profile's contents rather than merge into them.
    Values.clear();
    EnabledOptionalValues.clear();
    AlgorithmProperties.clear();
    // The profile's identifier is taken from the tree's type, which store never sets, so it comes
    // from the tree the caller passes in.
    identifier = tree.isValid() ? tree.getType() : juce::Identifier();

    // A missing child node yields an invalid tree whose loop runs zero times, leaving that list
    // empty.
    for (const auto& child : tree.getChildWithName (valuesKey))
        Values.emplace_back (child);

    const auto enabledNode = tree.getChildWithName (enabledOptionalValuesKey);
    for (int i = 0; i < enabledNode.getNumProperties(); ++i)
    {
        const auto id = identifierFromVar (enabledNode.getProperty (enabledNode.getPropertyName (i)));
        // Duplicate identifiers in the stored node are dropped, keeping the invariant that
        // setValueEnabled maintains.
        if (std::find (EnabledOptionalValues.begin(), EnabledOptionalValues.end(), id) == EnabledOptionalValues.end())
            EnabledOptionalValues.push_back (id);
    }

    for (const auto& child : tree.getChildWithName (algorithmPropertiesKey))
        AlgorithmProperties.emplace_back (child);

    // An invalid tree leaves an empty profile and returns 1.
    return tree.isValid() ? 0 : 1;
}

} // namespace Processing
