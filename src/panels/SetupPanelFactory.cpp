/*
 * Builds the setup panel as a stack of pages. Each page is a vertical content section made of rows
 * from createSubSection, with a label on the left and a Content column for the controls. fill
 * clears and rebuilds every page from a SetupPanelContext, picking each page's builder by its
 * title, and keeps the scroll position across the rebuild. All sizes derive from
 * getHeightToPointsFactor, so rows and controls scale with the default face. Controls write back
 * through the context: the theme box to the colour theme manager and the history box to the UI
 * value tree, and their callbacks do nothing once the box or its target is gone.
 */
#include "panels/SetupPanelFactory.h"

#include "editor/ColorTheme.h"
#include "editor/EditorHelpers.h"
#include "editor/EditorMessages.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "panels/ColorThemePreviewComponent.h"
#include "panels/Headline.h"
#include "panels/PanelLookAndFeel.h"
#include "platform/BuildInformation.h"
#include "platform/DesktopOpener.h"
#include "platform/PlatformFolders.h"
#include "processor/PluginProcessor.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/OnePageSectionComponent.h"
#include "toolkit/OverlayPlacer.h"
#include "toolkit/Section.h"
#include "toolkit/StyleFunctions.h"

namespace
{
constexpr juce::uint32 titleColour = 0xff8f95a3;
constexpr juce::uint32 subtitleColour = 0xffb9bcc5;
constexpr int labelWidth = 100;
constexpr int contentGap = 10;
} // namespace

std::unique_ptr<vantor::Layout::Section> createSubSection (const juce::String& title,
                                                           const juce::String& subtitle,
                                                           juce::Justification::Flags justification)
{
    // Section names take part in path lookup, so only the stored name has "*" replaced; the label
    // still shows the raw title.
    auto row = std::make_unique<vantor::Layout::Section> (title.replace ("*", "_"));
    row->arrangeHorizontally (0);
    row->setJustification (juce::Justification::centred);

    const auto titleFont = SetupPanelFactory::getTitleFont();
    std::vector<Headline::Line> lines{
        {title, titleFont, juce::Colour (titleColour), juce::Justification::centredLeft}};
    if (subtitle.isNotEmpty())
        lines.push_back ({subtitle, titleFont.withHeight (titleFont.getHeight() * 0.8f),
                          juce::Colour (subtitleColour), juce::Justification::centredLeft});
    // The label is one title height tall per line, so with a title height of 18 px a row with a
    // subtitle gets 2 × 18 = 36 px, although the subtitle is drawn at 0.8 of that height.
    const auto numLines = (float)lines.size();

    auto* label = row->addSection ("LABEL");
    label->setSize (labelWidth, juce::roundToInt (numLines * titleFont.getHeight()));
    label->setJustification (justification);
    label->setComponent (new Headline (std::move (lines)), true);

    row->addSection ("Content")->arrangeVertically (contentGap);
    return row;
}

juce::StringArray SetupPanelFactory::getPageTitles()
{
    return {"GENERAL", "AUDIO", "LOOK", "LOUDNESS/TRUE PEAK", "HISTORY"};
}

float SetupPanelFactory::getHeightToPointsFactor()
{
    // The font resolves its face through the default look-and-feel.
    const auto typeface = juce::Font (15.0f).getTypefacePtr();
    // A missing face or a non-positive factor falls back to 1, so getStandardTextHeight and
    // getTitleFont never divide by zero or produce a negative size.
    const float f = typeface != nullptr ? typeface->getHeightToPointsFactor() : 1.0f;
    return f > 0.0f ? f : 1.0f;
}

int SetupPanelFactory::getStandardTextHeight()
{
    // Converts 16 points to pixels: with a factor of 0.8 this is 16 / 0.8 = 20 px, and with the
    // fallback of 1 it is 16 px.
    return juce::roundToInt (16.0f / getHeightToPointsFactor());
}

juce::Font SetupPanelFactory::getTitleFont()
{
    // The size is clamped to the range 0.1 to 10000, so an extreme factor cannot give an unusable
    // font height.
    return juce::Font ("LATO", "Bold", juce::jlimit (0.1f, 10000.0f, 14.0f / getHeightToPointsFactor()));
}

std::unique_ptr<vantor::Layout::Section>
SetupPanelFactory::createPageContentSection (const juce::String& name)
{
    auto content = std::make_unique<vantor::Layout::Section> (name);
    // The row gap equals the standard text height, so page spacing scales with the face.
    content->arrangeVertically (getStandardTextHeight());
    return content;
}

namespace
{
// The manual lies in the first XDG data folder that holds it.
const juce::String manualPath{"vantor/KESTRA/KESTRA User Manual.pdf"};

juce::TextButton* addButton (vantor::Layout::Section& content, const juce::String& text)
{
    auto* button = new juce::TextButton (text);
    // Every button gets the standard text height and is stacked in the Content column with the
    // row's gap.
    content.addComponent (button, true)->setHeight (SetupPanelFactory::getStandardTextHeight());
    return button;
}
} // namespace

std::unique_ptr<OnePageSectionComponent> SetupPanelFactory::create (const SetupPanelContext& context)
{
    auto panel = std::make_unique<OnePageSectionComponent>();
    auto& look = Styles::Panel::LookAndFeel::getSharedInstance();
    panel->setLookAndFeel (&look);
    panel->getViewport().setLookAndFeel (&look);
    fill (*panel, context);
    return panel;
}

void SetupPanelFactory::fill (OnePageSectionComponent& panel, const SetupPanelContext& context)
{
    // The position is read before the pages are removed and put back only after relayoutPages, so
    // a rebuild does not move the view.
    const auto position = panel.getViewPosition();
    panel.removeAllPages();

    for (const auto& title : getPageTitles())
    {
        auto* page = panel.addPage (std::make_unique<OnePageSectionComponent::Page> (title));
        // A page the panel does not accept gets no content and is skipped.
        if (page == nullptr)
            continue;
        std::unique_ptr<vantor::Layout::Section> content;
        // The titles come from getPageTitles, so a renamed title must change in both places. The
        // one title not matched here, "LOUDNESS/TRUE PEAK", falls through to the measurement
        // profiles page.
        if (title == "GENERAL")
            content = createGeneralPageContent();
        else if (title == "AUDIO")
            content = createAudioPageContent (panel, context);
        else if (title == "LOOK")
            content = createLookPageContent (panel, context);
        else if (title == "HISTORY")
            content = createHistoryPageContent (panel, context);
        else
            content = createMeasurementProfilesContent (panel, context);
        if (content != nullptr)
            page->addSection (std::move (content));
    }

    panel.relayoutPages();
    // Restoring needs a viewed component; without one, the saved position is dropped.
    if (panel.getViewport().getViewedComponent() != nullptr)
        panel.setViewPosition (position);
}

juce::String SetupPanelFactory::getVersionText()
{
    // BuildInformation's version text already ends in the build id, so the id appears twice: with
    // the fallback id this gives "1.2.2+local.local".
    return vantor::BuildInformation::getVersionText() + "." + vantor::BuildInformation::getBuildId();
}

juce::String SetupPanelFactory::getSupportPageAddress (const juce::String& supportAddress,
                                                       const juce::String& fragment)
{
    // Surrounding whitespace is trimmed, and an address that is only whitespace counts as none.
    if (supportAddress.trim().isEmpty())
        return {};
    auto base = supportAddress.trim();
    // Trailing slashes are dropped so the join has exactly one: "A//" with fragment "#contactform"
    // becomes "A/support/#contactform", and an empty fragment gives "A/support/".
    while (base.endsWithChar ('/'))
        base = base.dropLastCharacters (1);
    return base + "/support/" + fragment;
}

std::unique_ptr<vantor::Layout::Section> SetupPanelFactory::createGeneralPageContent()
{
    // Passes the build's support address and the located manual to the two-argument overload,
    // which does the building.
    return createGeneralPageContent (vantor::BuildInformation::getSupportAddress(),
                                     vantor::PlatformFolders::findDataFile (manualPath));
}

std::unique_ptr<vantor::Layout::Section>
SetupPanelFactory::createGeneralPageContent (const juce::String& supportAddress, const juce::File& manual)
{
    auto content = createPageContentSection ("GENERAL");
    const int textHeight = getStandardTextHeight();

    content->addSection (createSubSection ("VERSION", {}, juce::Justification::centredTop));
    if (auto* rowContent = content->findSection ("VERSION/Content", false))
    {
        auto* label = new juce::Label ("Buiddate", getVersionText());
        label->setJustificationType (juce::Justification::centred);
        // setMinHeight lets the version line grow past one text height, unlike the buttons' fixed
        // setHeight.
        rowContent->addComponent (label, true)->setMinHeight (textHeight);
    }

    content->addSection (createSubSection ("HELP", {}, juce::Justification::centredTop));
    if (auto* rowContent = content->findSection ("HELP/Content", false))
    {
        auto* manualButton = addButton (*rowContent, "MANUAL");
        // The manual is captured by value and checked again on each click, so a file removed after
        // the panel was built opens nothing, and a default File means no manual.
        manualButton->onClick = [manual]
        {
            if (manual != juce::File() && manual.existsAsFile())
                vantor::DesktopOpener::openFile (manual);
        };

        // Both addresses are computed once, when the page is built; with no support address both
        // are empty, and the buttons below are disabled.
        const auto faq = getSupportPageAddress (supportAddress, {});
        const auto form = getSupportPageAddress (supportAddress, "#contactform");
        auto* faqButton = addButton (*rowContent, "WEBFAQ");
        auto* formButton = addButton (*rowContent, "SUPPORT WEBFORM");
        // Without a support address set for this build there is nowhere to go.
        faqButton->setEnabled (faq.isNotEmpty());
        formButton->setEnabled (form.isNotEmpty());
        faqButton->onClick = [faq] { vantor::DesktopOpener::openAddress (faq); };
        formButton->onClick = [form] { vantor::DesktopOpener::openAddress (form); };
    }
    return content;
}

std::unique_ptr<vantor::Layout::Section>
SetupPanelFactory::createLookPageContent (OnePageSectionComponent&, const SetupPanelContext& context)
{
    auto content = createPageContentSection ("LOOK");
    content->addSection (createSubSection ("COLOR THEME", {}, juce::Justification::centredTop));
    // The page has a single row, so the wildcard path finds its Content. Without it, the page is
    // returned with no controls.
    auto* rowContent = content->findSection ("*/Content", false);
    if (rowContent == nullptr)
        return content;

    auto box = createHoverRepaintingComboBox();
    Styles::stylePanelComboBox (*box);
    // A fully transparent background lets the panel show through the closed box.
    box->setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    // With no theme manager there is no current theme, and nothing is selected.
    addColorThemePreviewItems (*box, context.colorThemeManager != nullptr
                                         ? std::optional<ColorTheme> (context.colorThemeManager->getTheme())
                                         : std::nullopt);

    auto* manager = context.colorThemeManager;
    juce::Component::SafePointer<juce::ComboBox> weak (box.get());
    // The box is captured through a SafePointer, so once the box is deleted the callback does
    // nothing.
    box->onChange = [manager, weak]
    {
        if (weak == nullptr || manager == nullptr)
            return;
        const int id = weak->getSelectedId();
        const auto themes = ColorTheme::getBuiltInThemes();
        // Ids are 1-based positions in getBuiltInThemes, matching addColorThemePreviewItems: id 3
        // selects themes[2]. Id 0, meaning no selection, and ids past the end of the list are
        // ignored.
        if (id >= 1 && id <= (int)themes.size())
            manager->setTheme (themes[(size_t)id - 1]);
    };
    // release hands the box to addComponent; afterwards only the SafePointer refers to it here.
    rowContent->addComponent (box.release(), true)->setHeight (getStandardTextHeight());
    return content;
}

void SetupPanelFactory::addColorThemePreviewItems (juce::ComboBox& box,
                                                   const std::optional<ColorTheme>& current)
{
    const auto themes = ColorTheme::getBuiltInThemes();
    for (size_t i = 0; i < themes.size(); ++i)
    {
        const int id = (int)i + 1;
        auto preview = std::make_unique<ColorThemePreviewComponent> (
            themes[i], juce::Rectangle<int> (0, 0, 100, getStandardTextHeight()), 0);
        // The closed box shows the theme's name.
        box.getRootMenu()->addCustomItem (id, std::move (preview), nullptr, themes[i].name);
        // Themes are compared with ColorTheme's equality, so a current theme that is not built in
        // leaves the box unselected. The asynchronous message is delivered after
        // createLookPageContent has assigned onChange, so the handler runs and sets the theme
        // already in use.
        if (current.has_value() && themes[i] == *current)
            box.setSelectedId (id, juce::sendNotificationAsync);
    }
}

std::unique_ptr<vantor::Layout::Section>
SetupPanelFactory::createHistoryPageContent (OnePageSectionComponent&, const SetupPanelContext& context)
{
    namespace W = StateKeys::Window;
    const auto& shortTermKey = W::showOverviewLayerShortTermLoudness();

    auto content = createPageContentSection ("HISTORY");
    content->addSection (createSubSection ("OVERVIEW", {}, juce::Justification::centredTop));
    auto* rowContent = content->findSection ("*/Content", false);
    if (rowContent == nullptr)
        return content;

    auto box = createHoverRepaintingComboBox();
    Styles::stylePanelComboBox (*box);
    // onChange maps id 1 to short term and any other id to momentary.
    box->addItem ("Short Term", 1);
    box->addItem ("Momentary", 2);

    // A ValueTree copy is a shared handle, so the copy captured below writes into the same tree as
    // context.uiTree.
    auto tree = context.uiTree;
    // The stored short-term flag, or its default when the property is absent, picks the item; a
    // false value selects Momentary.
    box->setSelectedId (
        static_cast<bool> (tree.getProperty (shortTermKey, W::Defaults::showOverviewLayerShortTermLoudness))
            ? 1
            : 2,
        juce::sendNotificationAsync);
    juce::Component::SafePointer<juce::ComboBox> weak (box.get());
    // The lambda is mutable because setProperty is non-const on the captured copy.
    box->onChange = [tree, weak]() mutable
    {
        namespace W = StateKeys::Window;
        // With an invalid tree, as in a context built without one, changes do nothing.
        if (weak == nullptr || !tree.isValid())
            return;
        const bool shortTerm = weak->getSelectedId() == 1;
        // The two flags are always written as opposites, so exactly one overview layer is on.
        tree.setProperty (W::showOverviewLayerShortTermLoudness(), shortTerm, nullptr);
        tree.setProperty (W::showOverviewLayerMomentaryLoudness(), !shortTerm, nullptr);
    };
    rowContent->addComponent (box.release(), true)->setHeight (getStandardTextHeight());
    return content;
}

void SetupPanelFactory::askBeforeChange (const SetupPanelContext& context, unsigned int messageType,
                                         std::function<void()> apply, std::function<void()> revert)
{
    auto content = getMessageDialogContent (messageType);
    content.buttons.emplace_back ("OK", apply, false);
    content.buttons.emplace_back ("Cancel", revert, true);
    auto panel = HideableDialogPanel::createWarning (std::move (content));
    // Without an overlay placer, or when it refuses the dialog, neither button could ever run, so
    // revert is called at once; an empty revert is skipped.
    const bool shown =
        context.overlayPlacer != nullptr && context.overlayPlacer->addDialog (std::move (panel), true);
    if (!shown && revert)
        revert();
}

bool SetupPanelFactory::hasMeasuredData (const SetupPanelContext& context)
{
    // Any measurement state other than noMeasurement counts as measured data.
    return context.processor.getRealtimeParameters().measurementState.get() !=
           Audio::RealtimeParameters::noMeasurement;
}
