/*
 * Builds the same window twice, once from the layoutboxes markup and once in code, and checks that
 * both render to identical pixels at two sizes and give the expected section bounds. A second test
 * drives ContentPageSwitcher over a layout with a single "Content" section. Window owns a host
 * component, the LayoutRoot attached to it, and the boxes that addBoxes puts into the content
 * root. boundsOf looks sections up by slash-separated path.
 */
#include "LayoutBoxes.h"
#include "toolkit/ContentPageSwitcher.h"

#include "common/ComponentRender.h"
#include "common/DebugOutputCapture.h"

#include <gtest/gtest.h>

using namespace vantor::Layout;

namespace
{
// Member order matters: host is declared before layout, so the LayoutRoot is built on a host that
// already exists and is destroyed before that host.
struct Window
{
    explicit Window (bool fromMarkup)
    {
        host.setName ("host");
        auto* content = layout.getContentRoot();
        // Both build paths must end with the same sections and boxes, because the test compares
        // their renders pixel by pixel.
        if (fromMarkup)
            content->applyMarkup (std::string (layoutboxes::markup), layoutboxes::constants);
        else
            layoutboxes::buildInCode (*content);
        layoutboxes::addBoxes (*content, boxes);
    }
    juce::Component host;
    LayoutRoot layout{host};
    juce::OwnedArray<layoutboxes::Box> boxes;
};

juce::Rectangle<int> boundsOf (Window& w, const char* path)
{
    // A path that is not found yields an empty rectangle, so a failed lookup shows up as a bounds
    // mismatch instead of a null dereference.
    auto* s = w.layout.getContentRoot()->findSection (path, true);
    return s != nullptr ? s->getBounds() : juce::Rectangle<int>();
}

TEST (LayoutRender, CodeAndMarkupGiveTheSameWindow)
{
    testgui::DebugOutputCapture capture;
    Window code (false), markup (true);
    // Each build must produce six boxes; a different count would point to a build path that
    // diverged before any rendering.
    EXPECT_EQ (code.boxes.size(), 6);
    EXPECT_EQ (markup.boxes.size(), 6);

    // Each size is checked separately; the name, such as "300x200", labels both the stored render
    // and any failure message.
    for (auto size : {juce::Point<int> (300, 200), juce::Point<int> (600, 400)})
    {
        const auto name = juce::String (size.x) + "x" + juce::String (size.y);
        code.host.setSize (size.x, size.y);
        markup.host.setSize (size.x, size.y);
        const auto a = testgui::renderComponent (code.host, "toolkit", "layout-code-" + name);
        const auto b = testgui::renderComponent (markup.host, "toolkit", "layout-markup-" + name);
        // ASSERT_EQ stops at the first differing pixel instead of reporting thousands of them.
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << name << " at " << x << ", " << y;
    }

    // At 600 x 400: header 30 high inside its margin, footer 20 at the bottom, the body between.
    EXPECT_EQ (boundsOf (code, "Header"), juce::Rectangle<int> (0, 0, 600, 38));
    // Worked numbers: the footer starts at 400 - 20 = 380, and the body fills the gap from the
    // header's bottom at 38 down to 380, which is 342 high.
    EXPECT_EQ (boundsOf (code, "Footer"), juce::Rectangle<int> (0, 380, 600, 20));
    EXPECT_EQ (boundsOf (code, "Body"), juce::Rectangle<int> (0, 38, 600, 342));
    // Left is inset 6 on each side of the body: 38 + 6 = 44 at the top, and 342 - 12 = 330 high.
    EXPECT_EQ (boundsOf (code, "Body/Left"), juce::Rectangle<int> (6, 44, 176, 330));
    EXPECT_EQ (boundsOf (code, "Body/Right/Top").getWidth(), 160);
    // The layout must log nothing while it is built, resized and rendered.
    EXPECT_TRUE (capture.getMessages().isEmpty()) << capture.getMessages().joinIntoString ("\n");

    // The body's box is drawn below its children's.
    auto& parent = code.layout.getLayoutComponent();
    auto* body = code.layout.getContentRoot()->findSection ("Body")->getComponent();
    auto* left = code.layout.getContentRoot()->findSection ("Body/Left")->getComponent();
    // A lower child index means the component is painted earlier, so it appears underneath.
    EXPECT_LT (parent.getIndexOfChildComponent (body), parent.getIndexOfChildComponent (left));
}

TEST (ContentPageSwitcher, PutsThePageIntoContent)
{
    juce::Component host;
    LayoutRoot layout (host);
    auto* content = layout.getContentRoot()->addSection ("Content");
    // A margin of 2 on the 100 x 80 host is why the page is expected at (2, 2, 96, 76).
    content->setMargin (juce::BorderSize<int> (2));
    host.setSize (100, 80);

    juce::Component first, second;
    int keyA = 0, keyB = 0;
    ContentPageSwitcher switcher (layout);
    // Pages are keyed by address. Only pointer identity counts, so the address of the unrelated
    // `unknown` int matches no page.
    switcher.addPage (&keyA, &first);
    switcher.addPage (&keyB, &second);

    switcher.showPage (1);
    EXPECT_EQ (content->getComponent(), &second);
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (2, 2, 96, 76));
    EXPECT_EQ (second.getParentComponent(), &layout.getLayoutComponent());

    // With two pages, -1 and 2 are both out of range, and the current page must stay at 1.
    for (int outside : {-1, 2})
    {
        switcher.showPage (outside);
        EXPECT_EQ (switcher.getCurrentPage(), 1);
        EXPECT_EQ (content->getComponent(), &second);
    }
    int unknown = 0;
    switcher.showPage (&unknown);
    EXPECT_EQ (switcher.getCurrentPage(), 1);

    switcher.showPage (&keyA);
    EXPECT_EQ (switcher.getCurrentPage(), 0);
    EXPECT_EQ (content->getComponent(), &first);
    EXPECT_EQ (second.getParentComponent(), nullptr); // the previous page leaves the window
    EXPECT_NE (switcher.createPageButton(), nullptr);
}
} // namespace
