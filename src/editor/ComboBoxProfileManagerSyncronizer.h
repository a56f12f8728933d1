#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PeerInterface;
namespace Processing
{
class ProfileManager;
class ProfileManagerChangeListener;
} // namespace Processing

// Keeps combo boxes and the processor's delivery profiles in step: every attached box lists the
// profiles ("ITU" ones first, then "EBU" ones, then the rest), marks a changed built-in profile
// with "*" and selects the active one. A pick makes the profile active, after asking when it would
// throw away a measurement. Message thread only.
class ComboBoxProfileManagerSyncronizer : public juce::ComboBox::Listener
{
public:
    // An empty-named combo box, repainted on hover, with a synchroniser that goes with it.
    static std::unique_ptr<juce::ComboBox> createComboBox (PeerInterface& editor);

    ComboBoxProfileManagerSyncronizer (PeerInterface& editor, juce::ComboBox& comboBox);
    ~ComboBoxProfileManagerSyncronizer() override;

    void addComboBox (juce::ComboBox& comboBox);
    void updateComboBoxes();

    void comboBoxChanged (juce::ComboBox* comboBox) override;

    const juce::Array<juce::Identifier>& getProfileIdentifiers() const { return profileIdentifiers; }

private:
    Processing::ProfileManager& getProfileManager() const;

    PeerInterface& editor;
    juce::Array<juce::Identifier> profileIdentifiers;
    juce::Array<juce::WeakReference<juce::Component>> comboBoxes;
    std::unique_ptr<Processing::ProfileManagerChangeListener> changeListener;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ComboBoxProfileManagerSyncronizer)
};
