/*
 * Builds the AUDIO page of the setup panel: device rows when the context has a device manager, a
 * ROUTING row with the host layout's name, a layout selector and one strip per internal channel,
 * and an input gain slider bound to the engine state. The controls that mirror the engine listen
 * to the IO manager. Those callbacks can come from any thread, so they go through
 * updateOnMessageThread, which reaches the object only through a weak reference. Each listening
 * object unregisters and clears its weak reference in its destructor, so a posted update for a
 * deleted control does nothing. ChannelStripGroup rebuilds its strips only when the channel count
 * changes, then resizes the outermost section to fit them.
 */
#include "panels/AudioBusComboBoxSyncronizer.h"
#include "panels/AudioDevicePropertyComboBoxSyncronizer.h"
#include "panels/PanelSliderLookAndFeel.h"
#include "panels/SetupPanelFactory.h"

#include "editor/EditorHelpers.h"
#include "editor/EditorMessages.h"
#include "engine/IOManager.h"
#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "toolkit/Section.h"
#include "toolkit/Slider.h"
#include "toolkit/StyleFunctions.h"

#include <cmath>

namespace
{

// Runs the update now on the message thread, or posts it there when the engine told us elsewhere
// (a host may change its layout from another thread).
template <typename T> void updateOnMessageThread (const juce::WeakReference<T>& weak, void (T::*update)())
{
    // On the message thread the update runs at once, behind the same weak-reference check as the
    // posted path.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* t = weak.get())
            (t->*update)();
        return;
    }
    // Elsewhere the call is posted with a copy of the weak reference, so an object deleted before
    // the message loop reaches it is skipped instead of called.
    juce::MessageManager::callAsync (
        [weak, update]
        {
            if (auto* t = weak.get())
                (t->*update)();
        });
}

// The label naming the host's input layout.
class AudioBusLabelSyncronizer final : public Audio::IOManager::Listener
{
public:
    // Registers with the IO manager and writes the label at once, so it shows the current layout
    // before any change arrives; the label is held as a SafePointer, so if it goes first, update
    // does nothing.
    AudioBusLabelSyncronizer (Audio::IOManager& io, juce::Label& labelToWrite)
        : ioManager (io), label (&labelToWrite)
    {
        // Points the weak reference at this object so updateOnMessageThread can reach it; clearing
        // masterReference in the destructor makes every still-posted update find null.
        self = this;
        ioManager.addListener (this);
        update();
    }
    ~AudioBusLabelSyncronizer()
    {
        ioManager.removeListener (this);
        masterReference.clear();
    }

    void channelConfigurationChanged() override
    {
        updateOnMessageThread (self, &AudioBusLabelSyncronizer::update);
    }

    void update()
    {
        if (auto* l = label.getComponent())
            l->setText (ioManager.getExternalLayout().getDescription(), juce::dontSendNotification);
    }

private:
    Audio::IOManager& ioManager;
    juce::Component::SafePointer<juce::Label> label;
    juce::WeakReference<AudioBusLabelSyncronizer> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioBusLabelSyncronizer)
};

// One internal channel: the input that feeds it and its editable name.
class ChannelStrip : public vantor::Layout::Section,
                     public juce::Label::Listener,
                     public Audio::IOManager::Listener
{
public:
    // Combo box item IDs: input k gets k + 1, because JUCE reports 0 for no selection, and "No
    // Input" sits at 1000, which applyRouting treats as the end of the input range.
    static constexpr int noInputId = 1000;
    static constexpr int firstInputItemId = 1;

    ChannelStrip (int channel, const SetupPanelContext& contextToUse)
        : Section (juce::String (channel)), internalChannel (channel), context (contextToUse)
    {
        self = this;
        const int gap = SetupPanelFactory::getStandardTextHeight() / 2;
        arrangeHorizontally (gap);

        inputSelector = createHoverRepaintingComboBox();
        Styles::stylePanelComboBox (*inputSelector);
        inputSelector->onChange = [this] { routingChanged(); };
        // The section only places the box (false). The strip owns it through inputSelector and
        // owns nameLabel as a member, so the destructor removes the sections before resetting the
        // box.
        selectorSection = addComponent (inputSelector.get(), false);
        selectorSection->setSize (100, 20);

        nameLabel.setEditable (true, false, false);
        nameLabel.addListener (this);
        Styles::stylePanelLabel (nameLabel);
        nameLabel.setJustificationType (juce::Justification::centred);
        addComponent (&nameLabel, false)->setHeight (20);

        // Listens for layout changes, then fills the box and the name from the engine's current
        // state.
        io().addListener (this);
        refresh();
    }

    ~ChannelStrip() override
    {
        // Unregisters and clears the weak reference first, so no listener call or posted refresh
        // reaches a half-destroyed strip.
        io().removeListener (this);
        masterReference.clear();
        nameLabel.removeListener (this);
        // The sections let go of the two controls before they go.
        removeAllSections();
        inputSelector.reset();
    }

    // Rebuilds the list from the engine's current inputs and selects the one routed to this
    // channel, without notification, so a refresh never triggers routingChanged. An input that is
    // unset or out of range shows as "No Input". For example, with three inputs and this channel
    // fed by input 1, item ID 2 is selected.
    void refresh()
    {
        inputSelector->clear (juce::dontSendNotification);
        inputSelector->addItem (noInputText, noInputId);
        const auto& inputs = io().getExternalLabels();
        for (int k = 0; k < inputs.size(); ++k)
            inputSelector->addItem (inputs[k], k + firstInputItemId);

        const auto input = io().getInputChannelForInternalChannel (internalChannel);
        const bool shown = input.has_value() && juce::isPositiveAndBelow (*input, inputs.size());
        inputSelector->setSelectedId (shown ? *input + firstInputItemId : noInputId,
                                      juce::dontSendNotification);

        // At least 100 px, wider when an input's name would not fit beside the arrow.
        const juce::Font font (juce::jmin (16.0f, 20.0f * 0.85f));
        float widest = font.getStringWidthFloat (noInputText);
        for (const auto& name : inputs)
            widest = std::max (widest, font.getStringWidthFloat (name));
        // Example: if the widest name measures 90.2 px, the box gets max(100, 91 + 32) = 123 px.
        selectorSection->setSize (std::max (100, (int)std::ceil (widest) + 32), 20);

        nameLabel.setText (io().getInternalLabels()[internalChannel], juce::dontSendNotification);
    }

    void channelConfigurationChanged() override { updateOnMessageThread (self, &ChannelStrip::refresh); }

    void labelTextChanged (juce::Label* label) override
    {
        // The engine tells everyone, this strip included, only when the name really changed.
        io().setInternalLabel (internalChannel, label->getText());
    }
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override {}

private:
    Audio::IOManager& io() { return context.processor.getIOManager(); }

    // With no measured data the route changes at once. Otherwise the user is asked first:
    // confirming applies the choice, and refusing refreshes the box back to the routing the engine
    // still has. Both callbacks hold only a weak reference, so a strip deleted while the question
    // is open is skipped.
    void routingChanged()
    {
        if (!SetupPanelFactory::hasMeasuredData (context))
        {
            applyRouting();
            return;
        }
        auto weak = self;
        SetupPanelFactory::askBeforeChange (
            context, EditorMessages::channelLayoutChange,
            [weak]
            {
                if (auto* s = weak.get())
                    s->applyRouting();
            },
            [weak]
            {
                if (auto* s = weak.get())
                    s->refresh();
            });
    }

    void applyRouting()
    {
        // An ID of 0 means nothing is selected, so the routing stays as it is.
        const int id = inputSelector->getSelectedId();
        if (id <= 0)
            return;
        // The channel's current input is unrouted first and the picked one routed after it;
        // picking "No Input" (1000) stops after the first step. For example, ID 3 routes input 2
        // to this channel.
        if (const auto current = io().getInputChannelForInternalChannel (internalChannel))
            io().setChannelRouting (*current, internalChannel, false);
        if (id < noInputId)
            io().setChannelRouting (id - firstInputItemId, internalChannel, true);
    }

    const juce::String noInputText{"No Input"};
    int internalChannel;
    std::unique_ptr<juce::ComboBox> inputSelector;
    vantor::Layout::Section* selectorSection = nullptr;
    juce::Label nameLabel;
    // A copy of the context, so the strip does not depend on the caller's object living on.
    SetupPanelContext context;
    juce::WeakReference<ChannelStrip> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChannelStrip)
};

// One strip per internal channel, rebuilt only when the number of channels changes.
class ChannelStripGroup : public vantor::Layout::Section, public Audio::IOManager::Listener
{
public:
    explicit ChannelStripGroup (const SetupPanelContext& contextToUse)
        : Section ("ChannelStripSection"), context (contextToUse)
    {
        self = this;
        arrangeVertically (SetupPanelFactory::getStandardTextHeight() / 2);
        // The strips are built before the listener is added, so the first layout is read here and
        // later ones arrive through channelConfigurationChanged.
        rebuild();
        context.processor.getIOManager().addListener (this);
    }

    ~ChannelStripGroup() override
    {
        context.processor.getIOManager().removeListener (this);
        masterReference.clear();
    }

    void channelConfigurationChanged() override { updateOnMessageThread (self, &ChannelStripGroup::rebuild); }

    void rebuild()
    {
        // When the strip count already matches, the rebuild is skipped and the existing strips
        // stay; they refresh themselves through their own listeners.
        const int n = context.processor.getIOManager().getInternalLayout().size();
        if (n == getNumChildren())
            return;

        removeAllSections();
        for (int i = 0; i < n; ++i)
            addSection (std::make_unique<ChannelStrip> (i, context))
                ->setHeight (SetupPanelFactory::getStandardTextHeight());

        // Let the panel grow or shrink with the strips.
        auto* top = getParent();
        if (top == nullptr)
            return;
        // Climbs to the outermost section and gives it the width it requires (never narrower than
        // now) and its minimum effective height, so the panel follows the new number of strips.
        while (top->getParent() != nullptr)
            top = top->getParent();
        const auto required = top->getRequiredSize();
        const int width = std::max (top->getBounds().getWidth(), required.getWidth());
        top->setBounds ({0, 0, width, top->getLimits().effectiveHeight.min});
    }

private:
    SetupPanelContext context;
    juce::WeakReference<ChannelStripGroup> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChannelStripGroup)
};

void addDeviceRow (vantor::Layout::Section& content, const juce::String& title, int kind,
                   const SetupPanelContext& context)
{
    // The row's content section is looked up by title plus "/Content"; if it is missing, the row
    // stays empty and no box is made.
    content.addSection (createSubSection (title, {}, juce::Justification::centredTop));
    auto* rowContent = content.findSection (title + "/Content", false);
    if (rowContent == nullptr)
        return;
    auto box = createHoverRepaintingComboBox();
    Styles::stylePanelComboBox (*box);
    // The synchroniser for this kind of device property fills the box and keeps it in step with
    // the device manager.
    AudioDevicePropertyComboBoxSyncronizer::attach (context, *context.deviceManager, *box, kind);
    // release() hands the box to the row's content (true), which deletes it from then on.
    rowContent->addComponent (box.release(), true)->setHeight (SetupPanelFactory::getStandardTextHeight());
}
} // namespace

std::unique_ptr<vantor::Layout::Section>
SetupPanelFactory::createAudioPageContent (OnePageSectionComponent&, const SetupPanelContext& context)
{
    auto content = createPageContentSection ("AUDIO");
    const int textHeight = getStandardTextHeight();

    // Device rows need a device manager; routing and gain are shown either way.
    if (context.deviceManager != nullptr)
    {
        addDeviceRow (*content, "DEVICE", AudioDevicePropertyComboBoxSyncronizer::deviceType, context);
        addDeviceRow (*content, "INPUT", AudioDevicePropertyComboBoxSyncronizer::inputDevice, context);
        addDeviceRow (*content, "SAMPLERATE", AudioDevicePropertyComboBoxSyncronizer::sampleRate, context);
        addDeviceRow (*content, "BUFFER", AudioDevicePropertyComboBoxSyncronizer::bufferSize, context);
    }

    content->addSection (createSubSection ("ROUTING", {}, juce::Justification::centredTop));
    if (auto* rowContent = content->findSection ("ROUTING/Content", false))
    {
        // The row owns the bus label. The delete helper ties the label's synchroniser to the
        // label, so the synchroniser goes when the label goes.
        auto* busLabel = new juce::Label();
        Styles::stylePanelLabel (*busLabel);
        busLabel->setJustificationType (juce::Justification::centred);
        vantor::ComponentOwnedObjectDeleteHelper<AudioBusLabelSyncronizer>::create (
            *busLabel,
            std::make_unique<AudioBusLabelSyncronizer> (context.processor.getIOManager(), *busLabel), false);
        rowContent->addComponent (busLabel, true)->setHeight (textHeight);

        auto layoutBox = createHoverRepaintingComboBox();
        Styles::stylePanelComboBox (*layoutBox);
        // The layout selector's synchroniser gets only a weak reference to the box.
        AudioBusComboBoxSyncronizer::attach (context, juce::WeakReference<juce::Component> (layoutBox.get()));
        rowContent->addComponent (layoutBox.release(), true)->setHeight (textHeight);

        rowContent->addSection (std::make_unique<ChannelStripGroup> (context));
    }

    content->addSection (createSubSection ("Input Gain", {}, juce::Justification::centred));
    if (auto* rowContent = content->findSection ("Input Gain/Content", false))
    {
        auto slider = std::make_unique<vantor::BanneretSlider>();
        // Gain in dB, from -100 to +24, with a single handle.
        slider->setRange ({-100.0f, 24.0f});
        slider->setNumberOfValues (1);
        // Refers to the engine's setting without writing it: while the key is absent the slider
        // reads 0 dB, and only moving it writes (-100 dB would be silence).
        slider->getValueObject (0).referTo (context.processor.getEngineState().getPropertyAsValue (
            StateKeys::Engine::audioInputGainInDB(), nullptr, false));
        Styles::stylePanelSlider (*slider);
        slider->repaint();
        // Two and a half text heights, e.g. 50 px for a 20 px text height.
        rowContent->addComponent (slider.release(), true)
            ->setHeight (juce::roundToInt (2.5f * (float)textHeight));
    }
    return content;
}
