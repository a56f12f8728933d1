/*
 * Exercises ReportPanelFactory against a real PluginProcessor whose ConstantLogger holds eight
 * providers, all inside a ScratchHome. The static rules for grid height, interval snapping and
 * labeled rows are checked directly. Panel cases go through makePanel, which builds and sizes the
 * whole panel and delivers posted messages so bound controls show their sources. They then use
 * componentAt to reach controls by section path. Each case either drives a control and reads the
 * effect back from the logger, or reads logger state back into a freshly built panel.
 */
#include "panels/ReportPanelFactory.h"
#include "common/MessagePump.h"
#include "panels/PanelTestSupport.h"
#include "platform/PlatformFolders.h"
#include "processor/PluginProcessor.h"
#include "profiles/ConstantLogger.h"
#include "toolkit/Slider.h"

#include <gtest/gtest.h>

#include <algorithm>

using vantor::Layout::Section;

namespace
{
// A processor with its real logger and eight providers, living in a scratch home.
struct ReportPanelTest : ::testing::Test
{
    // Declared before the processor so the scratch home is in place when the processor and its
    // logger are built. Members are destroyed in reverse order, so it is torn down only after they
    // are gone.
    paneltest::ScratchHome home;
    Audio::PluginProcessor processor;
    Audio::ConstantLogger& logger = processor.getConstantLogger();
    // The null second field is the command manager; only the report-button case points it at one
    // before building a panel.
    ReportPanelFactory::Context context{logger, nullptr};

    std::unique_ptr<OnePageSectionComponent> makePanel()
    {
        auto panel = ReportPanelFactory::create (context);
        panel->setSize (520, 700);
        EXPECT_TRUE (testgui::deliverPosted()); // the bound controls read their sources asynchronously
        return panel;
    }

    // Finds the section at path. If that section holds a component, it is cast and returned and
    // child is ignored; otherwise child picks among the section's children. An unknown path, an
    // index past the end or a failed cast each yield nullptr.
    template <typename T>
    static T* componentAt (OnePageSectionComponent& panel, const juce::String& path, int child = 0)
    {
        auto* section = panel.getPageRoot()->findSection (path, false);
        if (section == nullptr)
            return nullptr;
        if (section->getComponent() != nullptr)
            return dynamic_cast<T*> (section->getComponent());
        auto children = section->getChildren();
        return child < children.size() ? dynamic_cast<T*> (children[child]->getComponent()) : nullptr;
    }
};
} // namespace

// Providers fill four columns, so n gives ceil(n/4) rows of 17 px with 17 px between them. Eight
// providers make 2 rows, 17 + 17 + 17 = 51, and nine make 3 rows, 85. No providers give 0 rather
// than a negative gap.
TEST (ReportPanelFactoryRules, GridHeightIsSeventeenPixelRowsWithSeventeenPixelGaps)
{
    const std::pair<int, int> table[] = {{0, 0}, {1, 17}, {4, 17}, {5, 51}, {8, 51}, {9, 85}};
    for (const auto& [n, height] : table)
        EXPECT_EQ (ReportPanelFactory::getParameterGridHeight (n), height) << n;
}

// 1.25 and 1.75 lie halfway between tenths and go to the even one, 1.2 and 1.8. Other values round
// to the nearest tenth, so 2.96 reaches the upper bound 3.0.
TEST (ReportPanelFactoryRules, IntervalSnapsToOneDecimalTiesToTheEvenTenth)
{
    const std::pair<float, float> table[] = {
        {1.25f, 1.2f}, {1.75f, 1.8f}, {0.2f, 0.2f}, {2.96f, 3.0f}, {1.04f, 1.0f}};
    for (const auto& [wanted, stored] : table)
        EXPECT_EQ (ReportPanelFactory::snapInterval (wanted), stored) << wanted;
}

TEST (ReportPanelFactoryRules, LabeledRowIsNamedWithoutWildcardsAndHoldsLabelAndContent)
{
    // The '*' is swapped for '_' only in the row's name, keeping the wildcard that findSection
    // paths use out of it, while the label still shows the text as given.
    auto row = ReportPanelFactory::createLabeledRow ("LOG*FILE");
    EXPECT_EQ (row->getName(), "LOG_FILE");
    ASSERT_EQ (row->getNumChildren(), 2);
    auto* label = dynamic_cast<juce::Label*> (row->getChildren()[0]->getComponent());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "LOG*FILE");
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xff8f95a3));
    EXPECT_EQ (row->getChildren()[0]->getName(), "LABEL");
    EXPECT_EQ (row->getChildren()[1]->getName(), "Content");
    const auto limits = row->getChildren()[0]->getLimits();
    EXPECT_EQ (limits.effectiveWidth.min, 100);
    EXPECT_EQ (limits.effectiveWidth.max, 100);
    EXPECT_EQ (limits.effectiveHeight.min, 15);
    EXPECT_EQ (limits.effectiveHeight.max, 15);
    // The wildcard path reaches the content child by name from the row.
    EXPECT_NE (row->findSection ("*/Content", false), nullptr);
}

TEST_F (ReportPanelTest, ParameterGridFillsRowByRowInKeyOrderAndIs51PixelsHigh)
{
    OnePageSectionComponent panel;
    auto content = ReportPanelFactory::createParameterContent (panel, context);
    EXPECT_EQ (content->getName(), "CONSTANT LOG");

    auto identifiers = logger.getProviderIdentifiers();
    ASSERT_EQ (identifiers.size(), 8u);
    // Sorting the identifiers by string gives the order the grid uses, so identifiers[k] pairs
    // with the toggle at column k % 4, row k / 4.
    std::sort (identifiers.begin(), identifiers.end(),
               [] (const auto& a, const auto& b) { return a.toString() < b.toString(); });

    auto* grid = content->findSection ("Content", false);
    ASSERT_NE (grid, nullptr);
    // Eight providers make two rows, hence the fixed 51 px height.
    EXPECT_EQ (grid->getLimits().effectiveHeight.min, 51);
    EXPECT_EQ (grid->getLimits().effectiveHeight.max, 51);
    ASSERT_EQ (grid->getNumChildren(), 4);
    for (int k = 0; k < 8; ++k)
    {
        // Provider 5, for example, lands in COL_1, second row.
        auto* column = grid->getChildren()[k % 4];
        EXPECT_EQ (column->getName(), "COL_" + juce::String (k % 4));
        auto* toggle = dynamic_cast<juce::ToggleButton*> (column->getChildren()[k / 4]->getComponent());
        ASSERT_NE (toggle, nullptr);
        EXPECT_EQ (toggle->getButtonText(), logger.getProvider (identifiers[(size_t)k])->getColumnName())
            << k;
        EXPECT_TRUE (toggle->getToggleState());
    }

    // Switching a toggle off stops that column, switching it on again brings it back.
    auto* toggle =
        dynamic_cast<juce::ToggleButton*> (grid->getChildren()[1]->getChildren()[0]->getComponent());
    // Column 1, row 0 holds the second provider in sorted order, identifiers[1].
    toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (logger.isProviderEnabled (identifiers[1]));
    toggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (logger.isProviderEnabled (identifiers[1]));
}

TEST_F (ReportPanelTest, WithoutProvidersTheParameterGridHasNoHeight)
{
    // Removing every provider leaves zero rows, which getParameterGridHeight maps to 0 px.
    for (const auto& identifier : logger.getProviderIdentifiers())
        logger.removeProvider (identifier);
    OnePageSectionComponent panel;
    auto content = ReportPanelFactory::createParameterContent (panel, context);
    EXPECT_EQ (content->findSection ("Content", false)->getLimits().effectiveHeight.max, 0);
}

TEST_F (ReportPanelTest, PagesComeInOrderWithTheLoggersDefaults)
{
    auto panel = makePanel();
    EXPECT_EQ (panel->getItemNames(), juce::StringArray ({"PARAMETER", "REPORT", "CONSTANT LOG"}));

    auto* enable = componentAt<juce::ToggleButton> (*panel, "*/ENABLE/Content", 0);
    auto* interval = componentAt<vantor::BanneretSlider> (*panel, "*/INTERVAL/Content", 0);
    auto* file = componentAt<juce::FilenameComponent> (*panel, "*/FILE/Content", 0);
    ASSERT_NE (enable, nullptr);
    ASSERT_NE (interval, nullptr);
    ASSERT_NE (file, nullptr);

    EXPECT_TRUE (enable->getToggleState());
    EXPECT_EQ (enable->getButtonText(), "");
    ASSERT_EQ (interval->getNumberOfValues(), 1);
    EXPECT_FLOAT_EQ (interval->getValueAt (0), 1.0f);
    EXPECT_EQ (interval->getRange(), juce::Range<float> (0.2f, 3.0f));
    EXPECT_EQ (interval->getSuffix(), " s");
    // ScratchHome points HOME at the scratch folder and unsets XDG_DOCUMENTS_DIR, so the default
    // log file must resolve below home.folder, as the last check confirms.
    const auto expected = vantor::PlatformFolders::getDocumentsFolder().getChildFile ("KESTRA/ConstLog.log");
    EXPECT_EQ (file->getCurrentFile(), expected);
    EXPECT_EQ (file->getName(), "Browse");
    EXPECT_EQ (file->getCurrentFile().getFileName(), "ConstLog.log");
    EXPECT_TRUE (file->getCurrentFile().isAChildOf (home.folder));
}

TEST_F (ReportPanelTest, TheIntervalSliderStoresOneDecimal)
{
    auto panel = makePanel();
    auto* interval = componentAt<vantor::BanneretSlider> (*panel, "*/INTERVAL/Content", 0);
    ASSERT_NE (interval, nullptr);
    // 2.04 drops to 2.0. The timer interval follows as the stored seconds times 1000, rounded, so
    // 1.2 s gives 1200 ms.
    const std::pair<float, float> table[] = {{1.25f, 1.2f}, {1.75f, 1.8f}, {2.04f, 2.0f}};
    for (const auto& [wanted, stored] : table)
    {
        interval->setValueAt (wanted, 0);
        EXPECT_EQ (logger.getIntervalInSeconds(), stored) << wanted;
        EXPECT_EQ (logger.getTimerIntervalMs(), juce::roundToInt (stored * 1000.0f));
    }
}

TEST_F (ReportPanelTest, APickedFileEndsInLogAndReachesTheLogger)
{
    auto panel = makePanel();
    auto* file = componentAt<juce::FilenameComponent> (*panel, "*/FILE/Content", 0);
    ASSERT_NE (file, nullptr);
    // The file is picked without an extension and in a folder that does not exist yet. The logger
    // must get .log appended, and the folder must be created.
    const auto picked = home.folder.getChildFile ("logs/loudness");
    file->setCurrentFile (picked, false, juce::sendNotificationSync);
    EXPECT_EQ (logger.getFile(), home.folder.getChildFile ("logs/loudness.log"));
    EXPECT_TRUE (home.folder.getChildFile ("logs").isDirectory());
}

// The settings live in the logger, not the panel, so a second panel built from the same context
// must show what the first one changed.
TEST_F (ReportPanelTest, APanelBuiltAgainShowsWhatAnEarlierOneSet)
{
    const auto picked = home.folder.getChildFile ("again.log");
    juce::String firstColumn;
    {
        auto panel = makePanel();
        // COL_0 child 0 is the first provider in sorted order. Only it is switched off, so COL_1
        // staying on shows the change did not spread.
        auto* first = componentAt<juce::ToggleButton> (*panel, "*/COL_0", 0);
        ASSERT_NE (first, nullptr);
        firstColumn = first->getButtonText();
        first->setToggleState (false, juce::sendNotificationSync);
        componentAt<juce::ToggleButton> (*panel, "*/ENABLE/Content", 0)
            ->setToggleState (false, juce::sendNotificationSync);
        componentAt<vantor::BanneretSlider> (*panel, "*/INTERVAL/Content", 0)->setValueAt (2.5f, 0);
        componentAt<juce::FilenameComponent> (*panel, "*/FILE/Content", 0)
            ->setCurrentFile (picked, false, juce::sendNotificationSync);
    }
    ASSERT_TRUE (testgui::deliverPosted()); // the file listener goes after its component

    auto panel = makePanel();
    auto* first = componentAt<juce::ToggleButton> (*panel, "*/COL_0", 0);
    EXPECT_EQ (first->getButtonText(), firstColumn);
    EXPECT_FALSE (first->getToggleState());
    EXPECT_TRUE (componentAt<juce::ToggleButton> (*panel, "*/COL_1", 0)->getToggleState());
    EXPECT_FALSE (componentAt<juce::ToggleButton> (*panel, "*/ENABLE/Content", 0)->getToggleState());
    EXPECT_FLOAT_EQ (componentAt<vantor::BanneretSlider> (*panel, "*/INTERVAL/Content", 0)->getValueAt (0),
                     2.5f);
    EXPECT_EQ (componentAt<juce::FilenameComponent> (*panel, "*/FILE/Content", 0)->getCurrentFile(), picked);
}

TEST_F (ReportPanelTest, ReportButtonsTriggerTheReportCommandsWithGeneratedTooltips)
{
    // The target offers two commands with this test's own ids. Only 3021 is active, which the
    // buttons must reflect in their enabled state, and each command's description becomes the
    // button tooltip.
    struct Target : juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.addArray ({3021, 3022}); }
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo (id == 3021 ? "Save report" : "Mail report",
                          id == 3021 ? "Saves the report" : "Mails it", "Report", 0);
            info.setActive (id == 3021);
        }
        bool perform (const InvocationInfo& info) override
        {
            performed.add (info.commandID);
            return true;
        }
        juce::Array<int> performed;
    } target;
    juce::ApplicationCommandManager commands;
    commands.registerAllCommandsForTarget (&target);
    commands.setFirstCommandTarget (&target);
    // Set before makePanel, since the factory reads the context while the panel is built.
    context.commandManager = &commands;

    auto panel = makePanel();
    auto* save = componentAt<juce::TextButton> (*panel, "*/BUTTONS", 0);
    auto* mail = componentAt<juce::TextButton> (*panel, "*/BUTTONS", 1);
    ASSERT_NE (save, nullptr);
    ASSERT_NE (mail, nullptr);
    EXPECT_EQ (save->getButtonText(), "SAVE TO FILE");
    EXPECT_EQ (mail->getButtonText(), "SEND VIA EMAIL");
    EXPECT_EQ (save->getCommandID(), 3021);
    EXPECT_EQ (mail->getCommandID(), 3022);
    EXPECT_EQ (save->getTooltip(), "Saves the report");
    EXPECT_TRUE (save->isEnabled());
    EXPECT_FALSE (mail->isEnabled());

    save->triggerClick();
    // The click reaches the target through the message loop, so the test pumps until perform has
    // recorded the id.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return target.performed.contains (3021); }));
    // The panel is destroyed and posted messages delivered while target and commands are still in
    // scope, so no late message reaches them after they go.
    panel.reset();
    EXPECT_TRUE (testgui::deliverPosted());
}
