/*
 * Builds the export panel: a OnePageSectionComponent holding three pages. They are provider
 * toggles, report command buttons, and the constant logger's enable, interval and file rows. Each
 * page is one Section tree made by a static builder from a Context of logger and command manager.
 * Logger controls are bound to the logger through juce::Value sources or a listener, so the panel
 * changes settings directly. fill can be called again on a live panel: it drops all pages,
 * rebuilds them and restores the scroll position.
 */
#include "panels/ReportPanelFactory.h"

#include "editor/CommandIds.h"
#include "editor/Peer.h"
#include "panels/PanelLookAndFeel.h"
#include "panels/PanelSliderLookAndFeel.h"
#include "profiles/ConstantLogger.h"
#include "profiles/ConstantLoggerUtils.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "toolkit/OwnedLookAndFeel.h"
#include "toolkit/Slider.h"

#include <algorithm>
#include <cmath>

using vantor::Layout::Section;

namespace
{
// Hands the file picked in the FILE row to the logger.
class CustomFilenameComponentListener : public juce::FilenameComponentListener
{
public:
    // Only a reference is kept, so the logger must outlive the listener.
    explicit CustomFilenameComponentListener (Audio::ConstantLogger& loggerToUse) : logger (loggerToUse) {}

    void filenameComponentChanged (juce::FilenameComponent* component) override
    {
        if (component != nullptr)
            logger.setFile (component->getCurrentFile());
    }

private:
    Audio::ConstantLogger& logger;
};

// Every '*' in a title becomes '_' in the row name, so the name cannot carry the '*' that
// contentOf's lookup pattern uses.
juce::String toRowName (const juce::String& title)
{
    return title.replace ("*", "_");
}

Section* contentOf (Section& row)
{
    return row.findSection ("*/Content", false);
}
} // namespace

ReportPanelFactory::Context ReportPanelFactory::getContext (Peer& editor)
{
    // Context keeps the command manager as a pointer; createReportContent checks it for null.
    return {editor.getPluginProcessor().getConstantLogger(), &editor.getCommandManager()};
}

std::unique_ptr<juce::Component> ReportPanelFactory::makePanel (Peer& editor)
{
    return create (editor);
}

std::unique_ptr<OnePageSectionComponent> ReportPanelFactory::create (Peer& editor)
{
    return create (getContext (editor));
}

std::unique_ptr<OnePageSectionComponent> ReportPanelFactory::create (const Context& context)
{
    auto panel = std::make_unique<OnePageSectionComponent> ("EXPORT");
    // The paged panels draw through the panels' one look, the pages' controls included.
    panel->setLookAndFeel (&Styles::Panel::LookAndFeel::getSharedInstance());
    panel->getViewport().setLookAndFeel (&Styles::Panel::LookAndFeel::getSharedInstance());
    fill (*panel, context);
    return panel;
}

void ReportPanelFactory::fill (OnePageSectionComponent& panel, const Context& context)
{
    // The view position is read before the pages go, and is set back after the rebuild only when
    // the viewport shows something.
    const auto position = panel.getViewPosition();
    panel.removeAllPages();

    using Builder = std::unique_ptr<Section> (*) (OnePageSectionComponent&, const Context&);
    // The order here is the page order; each builder makes the single top section of its page.
    const std::pair<const char*, Builder> pages[] = {{"PARAMETER", &createParameterContent},
                                                     {"REPORT", &createReportContent},
                                                     {"CONSTANT LOG", &createConstantLogContent}};
    for (const auto& [title, build] : pages)
        if (auto* page = panel.addPage (std::make_unique<OnePageSectionComponent::Page> (title)))
            page->addSection (build (panel, context));

    // Layout and resize run before the position is restored, so the position applies to the new
    // content size.
    panel.getPageRoot()->updateLayout();
    panel.resized();
    if (panel.getViewport().getViewedComponent() != nullptr)
        panel.setViewPosition (position);
}

int ReportPanelFactory::getParameterGridHeight (int numberOfProviders)
{
    if (numberOfProviders <= 0)
        return 0;
    // There are four columns; for example, 5 providers give 2 rows and 3 row heights, since rows
    // and the gaps between them are equally tall.
    const int rows = (int)std::ceil ((double)numberOfProviders * 0.25);
    return 2 * parameterRowHeight * rows - parameterRowHeight;
}

float ReportPanelFactory::snapInterval (float seconds)
{
    // Rounds to tenths: 1.26 s becomes 1.3 s.
    return (float)juce::roundToInt (seconds * 10.0f) / 10.0f;
}

std::unique_ptr<Section> ReportPanelFactory::createLabeledRow (const juce::String& title)
{
    auto row = std::make_unique<Section> (toRowName (title));
    row->arrangeHorizontally (0);
    row->setJustification (juce::Justification::top);

    auto label = std::make_unique<juce::Label> (title, title);
    label->setColour (juce::Label::textColourId, juce::Colour (0xff8f95a3));
    auto* labelSection = row->addSection (std::make_unique<Section> ("LABEL", std::move (label)));
    // The label column is 100 wide and 15 high, and top aligned as the row is.
    labelSection->setSize (100, 15);
    labelSection->setJustification (juce::Justification::top);

    // This empty Content section, stacked with 10-pixel gaps, is what contentOf later finds to
    // hold the row's controls.
    row->addSection ("Content")->arrangeVertically (10);
    return row;
}

std::unique_ptr<Section> ReportPanelFactory::createParameterContent (OnePageSectionComponent&,
                                                                     const Context& context)
{
    auto root = std::make_unique<Section> ("CONSTANT LOG");
    root->arrangeVertically (0);
    auto* content = root->addSection ("Content");
    content->arrangeHorizontally (parameterRowHeight);

    auto identifiers = context.logger.getProviderIdentifiers();
    // Sorting fixes the toggle order however the logger lists its providers.
    std::sort (identifiers.begin(), identifiers.end());
    content->setHeight (getParameterGridHeight ((int)identifiers.size()));

    Section* columns[4] = {};
    for (int c = 0; c < 4; ++c)
    {
        columns[c] = content->addSection ("COL_" + juce::String (c));
        columns[c]->arrangeVertically (parameterRowHeight);
        columns[c]->setJustification (juce::Justification::topLeft);
    }

    for (size_t k = 0; k < identifiers.size(); ++k)
    {
        const auto& identifier = identifiers[k];
        auto* provider = context.logger.getProvider (identifier);
        auto toggle = std::make_unique<juce::ToggleButton> (provider->getColumnName());
        // Each toggle reads and switches that provider's logging through its own value source.
        toggle->getToggleStateValue().referTo (
            juce::Value (new Audio::ConstantLoggerUtils::DataProviderLoggingStateValueSource (&context.logger,
                                                                                              identifier)));
        // Toggle k goes to column k % 4, so 6 providers put two toggles in columns 0 and 1 and one
        // in columns 2 and 3.
        columns[k % 4]->addComponent (toggle.release(), true)->setHeight (parameterRowHeight);
    }
    return root;
}

std::unique_ptr<Section> ReportPanelFactory::createReportContent (OnePageSectionComponent&,
                                                                  const Context& context)
{
    auto root = std::make_unique<Section> ("EXPORT");
    root->arrangeVertically (0);
    auto* buttons = root->addSection ("BUTTONS");
    buttons->arrangeHorizontally (20);
    buttons->setHeight (17);

    for (const auto& [text, commandId] :
         {std::pair<const char*, int> ("SAVE TO FILE", CommandIds::saveReportToFile),
          {"SEND VIA EMAIL", CommandIds::sendReportViaMail}})
    {
        auto button = std::make_unique<juce::TextButton> (text, text);
        // Without a command manager the buttons are shown but trigger nothing.
        if (context.commandManager != nullptr)
            button->setCommandToTrigger (context.commandManager, commandId, true);
        buttons->addComponent (button.release(), true);
    }
    return root;
}

std::unique_ptr<Section> ReportPanelFactory::createConstantLogContent (OnePageSectionComponent&,
                                                                       const Context& context)
{
    auto& logger = context.logger;
    auto root = std::make_unique<Section> ("CONSTANT LOG");
    root->arrangeVertically (17);

    // A row whose content cannot be found is kept without a control.
    if (auto* content = contentOf (*root->addSection (createLabeledRow ("ENABLE"))))
    {
        content->setHeight (17);
        auto toggle = std::make_unique<juce::ToggleButton> (juce::String());
        toggle->getToggleStateValue().referTo (
            juce::Value (new Audio::ConstantLoggerUtils::ConstantLoggerStatusValueSource (&logger)));
        content->addComponent (toggle.release(), true);
    }

    if (auto* content = contentOf (*root->addSection (createLabeledRow ("INTERVAL"))))
    {
        content->setHeight (42);
        auto slider = std::make_unique<vantor::BanneretSlider>();
        Styles::stylePanelSlider (*slider);
        slider->setRange ({0.2f, 3.0f});
        slider->valueConstrainer = &snapInterval;
        slider->setSuffix (" s");
        slider->repaint();
        // The slider's one value is bound to the logger's interval through the value source.
        slider->addValue().referTo (
            juce::Value (new Audio::ConstantLoggerUtils::ConstantLoggerIntervalValueSource (&logger)));
        content->addComponent (slider.release(), true);
    }

    if (auto* content = contentOf (*root->addSection (createLabeledRow ("FILE"))))
    {
        content->setHeight (17);
        // The arguments mean: filename not editable, not a directory, chosen for saving, any file
        // shown, '.log' enforced as the suffix, and 'LogFile' shown while nothing is picked.
        auto chooser = std::make_unique<juce::FilenameComponent> ("Browse", logger.getFile(), false, false,
                                                                  true, "*", ".log", "LogFile");
        chooser->setBrowseButtonText ("->");
        // The chooser gets its own panel look instance rather than the shared one.
        vantor::setOwnedLookAndFeel (*chooser, std::make_unique<Styles::Panel::LookAndFeel>());
        auto listener = std::make_unique<CustomFilenameComponentListener> (logger);
        chooser->addListener (listener.get());
        // The chooser keeps only the raw pointer from addListener, so the listener is handed to
        // the helper together with the chooser instead of being freed at the end of this block.
        vantor::ComponentOwnedObjectDeleteHelper<CustomFilenameComponentListener>::create (
            *chooser, std::move (listener), true);
        content->addComponent (chooser.release(), true);
    }
    return root;
}
