/*
 * Tests OnePageSectionComponent, which stacks titled pages into one scrolling column under a page
 * root and mirrors their titles as items in a floating menu bar. Fixture builds three pages with
 * bodies 300, 400 and 350 high in a 500 x 400 panel, lays them out, and pumps because the menu
 * rebuild is posted. item(i) fetches the menu entry for page i. The tests cover section naming,
 * refusal of duplicates, scrolling on a title click, highlighting of visible pages and keeping the
 * view position.
 */
#include "toolkit/OnePageSectionComponent.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "toolkit/OverlayPlacer.h"

#include <gtest/gtest.h>

namespace
{
// Each page body is a BackgroundComponent with corner size 4 and the given fixed height.
std::unique_ptr<OnePageSectionComponent::Page> makePage (const juce::String& title, int bodyHeight)
{
    auto page = std::make_unique<OnePageSectionComponent::Page> (title);
    page->addComponent (new BackgroundComponent (juce::FillType (juce::Colour (0xff262c36)), 4), true)
        ->setHeight (bodyHeight);
    return page;
}

struct Fixture
{
    Fixture()
    {
        panel.setSize (500, 400);
        for (auto [title, h] :
             {std::pair{"General", 300}, std::pair{"Loudness / Range", 400}, std::pair{"Log files", 350}})
            panel.addPage (makePage (title, h));
        panel.relayoutPages();
        testgui::pumpFor (10); // the posted menu rebuild
    }
    FloatingMenuBar::MenuItemComponent* item (int i)
    {
        return dynamic_cast<FloatingMenuBar::MenuItemComponent*> (
            panel.getMenuBar()->getChildren()[i]->getComponent());
    }
    OnePageSectionComponent panel;
};
} // namespace

TEST (OnePageSectionComponent, PagesSpacersAndDuplicates)
{
    Fixture f;
    auto* root = f.panel.getPageRoot();
    juce::StringArray names;
    for (auto* s : root->getChildren())
        names.add (s->getName());
    EXPECT_EQ (names.joinIntoString (","),
               "General,SPACER_Loudness___Range,Loudness___Range,SPACER_Log_files,Log_files");
    EXPECT_EQ (f.panel.getItemNames().joinIntoString (","), "General,Loudness / Range,Log files");
    // A duplicate title is refused with nullptr and adds no section, so the root keeps its 5
    // children.
    EXPECT_EQ (f.panel.addPage (makePage ("Log files", 10)), nullptr);
    EXPECT_EQ (root->getChildren().size(), 5);
    ASSERT_EQ (f.panel.getMenuBar()->getChildren().size(), 3);
}

TEST (OnePageSectionComponent, TitleClickScrollsAndHighlights)
{
    Fixture f;
    auto* root = f.panel.getPageRoot();
    struct Case
    {
        int item;
        const char* spacer;
    };
    // Clicks go from the last item to the first, so every click actually moves the view.
    for (auto c : {Case{2, "SPACER_Log_files"}, Case{1, "SPACER_Loudness___Range"}, Case{0, nullptr}})
    {
        auto* item = f.item (c.item);
        ASSERT_NE (item, nullptr);
        juce::Component::SafePointer<juce::Component> clicked (item);
        testgui::click (*item, {5.0f, 5.0f});
        // The SafePointer would go null if the menu rebuild deleted the item during its own click.
        ASSERT_NE (clicked, nullptr); // the rebuild is posted: the item survives its click
        // Worked: the target is the spacer's top plus 26, capped at the maximum scroll (minimum
        // content height minus view height). The first page has no spacer and scrolls to 0.
        const int expected = c.spacer != nullptr ? root->findSection (c.spacer)->getBounds().getY() + 26 : 0;
        EXPECT_EQ (f.panel.getViewPosition().y,
                   std::min (expected, f.panel.getPageRoot()->getLimits().effectiveHeight.min -
                                           f.panel.getViewport().getViewHeight()));
        testgui::pumpFor (10);
    }
    // At the top only the first page is in view.
    EXPECT_TRUE (f.panel.isHighlighted ("General"));
    EXPECT_FALSE (f.panel.isHighlighted ("Log files"));
    f.panel.setViewPosition ({0, 340});
    // At 340 the view spans the end of the 300-high first page and the start of the second, so
    // both titles are highlighted.
    EXPECT_TRUE (f.panel.isHighlighted ("General") && f.panel.isHighlighted ("Loudness / Range"));
    testgui::pumpFor (10);
    // The item's highlight flag is updated only after the posted rebuild has run.
    EXPECT_TRUE (f.item (1)->highlighted);
}

TEST (OnePageSectionComponent, ViewPositionKeptOnRelayoutAndRender)
{
    Fixture f;
    f.panel.setViewPosition ({0, 200});
    f.panel.relayoutPages();
    // Relayout must not reset the scroll position the user chose.
    EXPECT_EQ (f.panel.getViewPosition().y, 200);
    f.panel.setViewPosition ({0, 250});
    testgui::pumpFor (10);
    testgui::renderComponent (f.panel, "toolkit", "paged-panel-scrolled");
    f.panel.removeAllPages();
    testgui::pumpFor (10);
    EXPECT_EQ (f.panel.getMenuBar()->getChildren().size(), 0);
    // Removing every page empties the menu and resets the view to the origin.
    EXPECT_EQ (f.panel.getViewPosition(), juce::Point<int>());
}

TEST (OnePageSectionComponent, NarrowPanelGivesPagesNoWidth)
{
    Fixture f;
    // One pixel narrower than the scroll bar leaves no room, and the pages get a width of 0 rather
    // than a negative one.
    f.panel.setSize (f.panel.getViewport().getScrollBarThickness() - 1, 300);
    EXPECT_EQ (f.panel.getPageRoot()->getParent()->getComponent()->getWidth(), 0);
}

TEST (OnePageSectionComponent, ShortPagesAllInViewRender)
{
    OnePageSectionComponent panel;
    panel.setSize (500, 580);
    for (auto [title, h] :
         {std::pair{"General", 90}, std::pair{"Loudness / Range", 110}, std::pair{"Log files", 80}})
        panel.addPage (makePage (title, h));
    panel.relayoutPages();
    testgui::pumpFor (10);
    for (auto* title : {"General", "Loudness / Range", "Log files"})
        EXPECT_TRUE (panel.isHighlighted (title)) << title;
    // The three bodies of 90, 110 and 80 fit in the 580-high panel, so everything is in view at
    // once.
    EXPECT_LE (panel.getPageRoot()->getLimits().effectiveHeight.min, panel.getViewport().getViewHeight());
    testgui::renderComponent (panel, "toolkit", "paged-panel");
}
