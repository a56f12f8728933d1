/*
 * Keeps combo boxes listing the profile manager's identifiers in step with the manager, and turns
 * a user's pick into a profile switch. updateComboBoxes rebuilds the list and is driven by manager
 * changes and by added boxes. The list marks built-in profiles that differ from their shipped
 * version with "*" and selects the active one. profileIdentifiers is shared between the two paths:
 * item id k+1 always stands for profileIdentifiers[k]. comboBoxChanged switches at once, or asks
 * in a dialog when a measurement exists and the algorithm settings differ.
 */
#include "editor/ComboBoxProfileManagerSyncronizer.h"

#include "editor/EditorHelpers.h"
#include "editor/EditorMessages.h"
#include "engine/RealtimeParameters.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileIdentifierOrder.h"
#include "profiles/ProfileManager.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/OverlayPlacer.h"
#include "views/PeerInterface.h"

#include <algorithm>

namespace
{
const Processing::Profile& emptyProfile()
{
    // Compared against when the manager has no profile under a built-in identifier. A missing
    // profile then shows as changed unless the built-in equals a default-constructed profile.
    static const Processing::Profile empty;
    return empty;
}

bool differsFromBuiltIn (const Processing::Profile& builtIn, const Processing::Profile& current)
{
    try
    {
        return builtIn != current;
    }
    catch (const std::exception&)
    {
        // Profiles that cannot even be compared are not what was shipped.
        return true;
    }
}
} // namespace

std::unique_ptr<juce::ComboBox> ComboBoxProfileManagerSyncronizer::createComboBox (PeerInterface& editor)
{
    auto box = createHoverRepaintingComboBox();
    vantor::ComponentOwnedObjectDeleteHelper<ComboBoxProfileManagerSyncronizer>::create (
        *box, std::make_unique<ComboBoxProfileManagerSyncronizer> (editor, *box), false);
    return box;
}

ComboBoxProfileManagerSyncronizer::ComboBoxProfileManagerSyncronizer (PeerInterface& editorToUse,
                                                                      juce::ComboBox& comboBox)
    : editor (editorToUse)
{
    changeListener = std::make_unique<Processing::ProfileManagerChangeListener> (
        getProfileManager(),
        [this] (Processing::ProfileManagerChangeListener::ChangeType) { updateComboBoxes(); });
    addComboBox (comboBox);
}

ComboBoxProfileManagerSyncronizer::~ComboBoxProfileManagerSyncronizer()
{
    *alive = false;
    // Boxes already destroyed are skipped, since their weak references read null.
    for (auto& weak : comboBoxes)
        if (auto* box = dynamic_cast<juce::ComboBox*> (weak.get()))
            box->removeListener (this);
    changeListener.reset();
}

Processing::ProfileManager& ComboBoxProfileManagerSyncronizer::getProfileManager() const
{
    return editor.getProcessor().getProfileManager();
}

void ComboBoxProfileManagerSyncronizer::addComboBox (juce::ComboBox& comboBox)
{
    // Removing before adding keeps a single listener registration when the same box is added
    // twice. The contains() check likewise keeps the list free of duplicates.
    comboBox.removeListener (this);
    comboBox.addListener (this);
    if (!comboBoxes.contains (juce::WeakReference<juce::Component> (&comboBox)))
        comboBoxes.add (&comboBox);
    updateComboBoxes();
}

void ComboBoxProfileManagerSyncronizer::updateComboBoxes()
{
    auto& manager = getProfileManager();
    profileIdentifiers.clearQuick();
    const auto active = manager.getActiveProfileIdentifier();
    auto identifiers = manager.getProfileIdentifiers();
    // The sort is stable, so identifiers that ProfileIdentifierOrder ranks equal keep the order
    // the manager returned.
    std::stable_sort (identifiers.begin(), identifiers.end(),
                      Processing::ProfileIdentifierOrder ({"ITU", "EBU"}));

    const auto builtIns = Processing::ProfileManager::createBuiltInProfiles();
    juce::StringArray texts;
    int selectedIndex = -1;
    for (const auto& identifier : identifiers)
    {
        juce::String text = identifier.toString();
        const auto builtIn = std::find_if (builtIns.begin(), builtIns.end(),
                                           [&] (const auto& p) { return p.getIdentifier() == identifier; });
        if (builtIn != builtIns.end())
        {
            const auto* current = manager.findProfile (identifier);
            // For example, an edited built-in "EBU" is listed as "*EBU". Identifiers not among the
            // built-ins are never marked.
            if (differsFromBuiltIn (*builtIn, current != nullptr ? *current : emptyProfile()))
                text = "*" + text;
        }
        // Stays -1 when the active identifier is not listed. setSelectedId(0) then leaves every
        // box with nothing selected.
        if (identifier == active)
            selectedIndex = profileIdentifiers.size();
        profileIdentifiers.add (identifier);
        texts.add (text);
    }

    for (auto& weak : comboBoxes)
    {
        auto* box = dynamic_cast<juce::ComboBox*> (weak.get());
        if (box == nullptr)
            continue;
        // Refilling without notification keeps comboBoxChanged from firing, and so from switching
        // profiles, while the list is rebuilt.
        box->clear (juce::dontSendNotification);
        // Ids start at 1 because JUCE reserves id 0 for no selection. Item id k+1 therefore maps
        // to profileIdentifiers[k].
        box->addItemList (texts, 1);
        box->setSelectedId (selectedIndex + 1, juce::dontSendNotification);
    }
}

void ComboBoxProfileManagerSyncronizer::comboBoxChanged (juce::ComboBox* comboBox)
{
    if (comboBox == nullptr)
        return;
    const int k = comboBox->getSelectedId() - 1;
    // The unsigned cast turns k = -1 (nothing selected) into a huge value, so negative and
    // too-large indices fail one test.
    if ((unsigned)k >= (unsigned)profileIdentifiers.size())
        return;

    auto& processor = editor.getProcessor();
    auto& manager = processor.getProfileManager();
    const auto picked = profileIdentifiers[k];
    const auto active = manager.getActiveProfileIdentifier();

    // The identifier is captured by value, so the switch made when the dialog closes uses the pick
    // made now, even if the list is rebuilt in between.
    auto ok = [&manager, picked] { manager.setActiveProfile (picked); };
    juce::Component::SafePointer<juce::ComboBox> pickedBox (comboBox);
    std::weak_ptr<bool> weakAlive = alive;
    // Cancel only resyncs the boxes back to the active profile. It does nothing once the picked
    // box is gone or the object owning alive has released it.
    auto cancel = [this, pickedBox, weakAlive]
    {
        if (pickedBox != nullptr && !weakAlive.expired())
            updateComboBoxes();
    };

    // Defaults to false, so a comparison that throws leads to the dialog rather than a silent
    // switch.
    bool sameAlgorithms = false;
    try
    {
        sameAlgorithms = manager.haveSameAlgorithmProperties (active, picked);
    }
    catch (const std::exception&)
    {
        // Settings that cannot be compared may differ: ask rather than discard a measurement.
    }

    // Any existing measurement, running or stopped, would be reset by other algorithm settings,
    // so the user is asked in both cases.
    const auto state = processor.getRealtimeParameters().measurementState.get();
    if (state == Audio::RealtimeParameters::noMeasurement || sameAlgorithms)
    {
        ok();
        return;
    }

    auto content = getMessageDialogContent (EditorMessages::profileChange);
    content.buttons = {DialogButton ("OK", ok), DialogButton ("Cancel", cancel, true)};
    // When the dialog cannot be placed, cancelling puts the boxes back on the active profile. The
    // box then no longer shows a pick that was never applied.
    if (!editor.getOverlayPlacer().addDialog (HideableDialogPanel::createWarning (std::move (content)), true))
        cancel();
}
