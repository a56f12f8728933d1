/*
 * Creates a synchroniser owned by its combo box and keeps the box in step with the I/O manager's
 * internal channel set. updateComboBox rebuilds the items from the available sets and keeps them
 * in channelSets, so a picked ID maps back to a set. comboBoxChanged applies the pick, or, when
 * data has been measured, asks first and rebuilds on cancel. Deferred callbacks hold a weak
 * reference to the synchroniser and do nothing once it is gone.
 */
#include "panels/AudioBusComboBoxSyncronizer.h"

#include "editor/EditorMessages.h"
#include "processor/PluginProcessor.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"

void AudioBusComboBoxSyncronizer::attach (const SetupPanelContext& context,
                                          juce::WeakReference<juce::Component> comboBox)
{
    auto* component = comboBox.get();
    // A box that is already gone gets no synchroniser.
    if (component == nullptr)
        return;
    vantor::ComponentOwnedObjectDeleteHelper<AudioBusComboBoxSyncronizer>::create (
        *component, std::make_unique<AudioBusComboBoxSyncronizer> (context, comboBox), false);
}

AudioBusComboBoxSyncronizer::AudioBusComboBoxSyncronizer (const SetupPanelContext& contextToUse,
                                                          juce::WeakReference<juce::Component> box)
    : context (contextToUse), comboBox (box)
{
    self = this;
    context.processor.getIOManager().addListener (this);
    if (auto* c = getComboBox())
        c->addListener (this);
    updateComboBox();
}

AudioBusComboBoxSyncronizer::~AudioBusComboBoxSyncronizer()
{
    if (auto* c = getComboBox())
        c->removeListener (this);
    context.processor.getIOManager().removeListener (this);
    // Clearing the master reference makes every copy of self return null, so pending callbacks
    // become no-ops.
    masterReference.clear();
}

juce::ComboBox* AudioBusComboBoxSyncronizer::getComboBox() const
{
    return dynamic_cast<juce::ComboBox*> (comboBox.get());
}

void AudioBusComboBoxSyncronizer::updateComboBox()
{
    // Cleared before the box check, so no stale sets remain once the box is gone.
    channelSets.clear();
    auto* box = getComboBox();
    if (box == nullptr)
        return;
    box->clear (juce::dontSendNotification);

    auto& io = context.processor.getIOManager();
    channelSets = io.getAvailableChannelSets();
    const auto current = io.getInternalLayout();
    for (size_t k = 0; k < channelSets.size(); ++k)
    {
        const auto text = channelSets[k].getDescription();
        if (text.isEmpty())
            continue;
        // IDs start at 1 because 0 means no selection; a skipped empty description leaves a gap
        // but keeps ID k + 1 pointing at channelSets[k].
        const int id = (int)k + 1;
        box->addItem (text, id);
        if (channelSets[k] == current)
            box->setSelectedId (id, juce::dontSendNotification);
    }
}

void AudioBusComboBoxSyncronizer::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;
    // Undoes the +1; with nothing selected the index is -1 and is rejected below.
    const int index = box->getSelectedId() - 1;
    if (!juce::isPositiveAndBelow (index, (int)channelSets.size()))
        return;
    // A copy, so the confirmation callback keeps the set even if channelSets is rebuilt meanwhile.
    const auto set = channelSets[(size_t)index];

    if (!SetupPanelFactory::hasMeasuredData (context))
    {
        apply (set);
        return;
    }

    auto weak = self;
    SetupPanelFactory::askBeforeChange (
        context, EditorMessages::channelLayoutChange,
        [weak, set]
        {
            if (auto* s = weak.get())
                s->apply (set);
        },
        [weak]
        {
            // Cancelling rebuilds the box, putting the selection back on the current layout.
            if (auto* s = weak.get())
                s->updateComboBox();
        });
}

void AudioBusComboBoxSyncronizer::apply (const juce::AudioChannelSet& set)
{
    context.processor.getIOManager().setInternalChannelSet (set, juce::sendNotification);
}

void AudioBusComboBoxSyncronizer::channelConfigurationChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateComboBox();
        return;
    }
    auto weak = self;
    juce::MessageManager::callAsync (
        [weak]
        {
            if (auto* s = weak.get())
                s->updateComboBox();
        });
}
