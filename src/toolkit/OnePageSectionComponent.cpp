/*
 * Shows titled pages stacked in one scrolling column under a floating menu bar whose items are the
 * page titles. The outer layout holds the bar and the viewport. The page layout has no host; its
 * layout component is the viewport's content, and resized sizes it. Every page after the first is
 * preceded by a spacer with a line, and clicking a title scrolls to that spacer. Two self-deleting
 * listeners keep the scroll position across resizes and highlight the visible pages' titles.
 */
#include "toolkit/OnePageSectionComponent.h"

#include "toolkit/AsyncDeleter.h"
#include "toolkit/EmbeddedFonts.h"
#include "toolkit/LineComponent.h"

namespace
{
// One look-and-feel is shared by every instance; the destructor unsets it from both components.
juce::LookAndFeel& sharedLook()
{
    static juce::LookAndFeel_V3 look;
    return look;
}

// Keeps the viewport on the same place when its content changes size.
struct ViewportContentPositionMaintener : juce::ComponentListener
{
    explicit ViewportContentPositionMaintener (juce::Viewport& v) : viewport (&v)
    {
        v.getViewedComponent()->addComponentListener (this);
    }
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // Scrolling moves the content, so each move records the position, and a resize puts back
        // the last recorded one.
        if (wasResized && viewport->getViewedComponent() != nullptr)
            viewport->setViewPosition (lastPosition); // clamped to the new range
        lastPosition = viewport->getViewPosition();
    }
    void componentBeingDeleted (juce::Component& c) override
    {
        // The listener deletes itself later through a posted message, not inside the callback that
        // is running.
        c.removeComponentListener (this);
        (new vantor::AsyncDeleter<ViewportContentPositionMaintener> (this))->post();
    }
    juce::Viewport* viewport;
    juce::Point<int> lastPosition;
};

// Highlights the titles of the pages at least partly in view (open intervals).
struct MenuBarItemsHighlightingUpdater : juce::ComponentListener
{
    MenuBarItemsHighlightingUpdater (FloatingMenuBar::MenuBarModel& m, vantor::Layout::Section& root,
                                     juce::Viewport& v)
        : model (m), contentRoot (root), viewport (&v)
    {
        content = v.getViewedComponent();
        content->addComponentListener (this);
        v.addComponentListener (this);
    }
    void componentMovedOrResized (juce::Component&, bool, bool) override
    {
        auto* c = content.get();
        if (c == nullptr)
            return;
        // The visible area in content coordinates. A view scrolled 300 down places the content at
        // y -300, so the visible top is 300.
        const juce::Rectangle<int> visible (-c->getX(), -c->getY(), viewport->getWidth(),
                                            viewport->getHeight());
        for (auto* section : OnePageSectionComponent::getPages (contentRoot.getChildren()))
        {
            auto* page = static_cast<OnePageSectionComponent::Page*> (section);
            const auto area = page->getRequiredBounds();
            // Empty areas count as out of view, so a page of zero height is never highlighted.
            const bool inView = !area.isEmpty() && !visible.isEmpty() && area.intersects (visible);
            model.setHighlighted (page->getTitle(), inView);
        }
    }
    void componentBeingDeleted (juce::Component&) override
    {
        // Whichever of content and viewport is deleted first ends the updater, which unregisters
        // from both.
        if (auto* c = content.get())
            c->removeComponentListener (this);
        viewport->removeComponentListener (this);
        (new vantor::AsyncDeleter<MenuBarItemsHighlightingUpdater> (this))->post();
    }
    FloatingMenuBar::MenuBarModel& model;
    vantor::Layout::Section& contentRoot;
    juce::Viewport* viewport;
    juce::WeakReference<juce::Component> content;
};
} // namespace

OnePageSectionComponent::Page::Page (const juce::String& titleToUse)
    : Section (toSectionName (titleToUse)), title (titleToUse)
{
    // The title label is exactly one font height high and is followed by a 5-pixel spacer;
    // anything added later goes beneath them.
    arrangeVertically (10);
    setPadding (juce::BorderSize<int> (0, 0, 0, 30));
    auto* label = new juce::Label (getName(), title);
    label->setColour (juce::Label::textColourId, juce::Colour (0xff8f95a3));
    const auto font = juce::Font (vantor::EmbeddedFonts::getLatoTypeface ("bold")).withHeight (16.0f);
    label->setFont (font);
    label->setBorderSize ({}); // the section is exactly one line high
    addComponent (label, true)->setHeight (juce::roundToInt (font.getHeight()));
    addSection ("SPACER")->setHeight (5);
}

OnePageSectionComponent::OnePageSectionComponent (const juce::String&)
{
    setLookAndFeel (&sharedLook());
    viewport.setLookAndFeel (&sharedLook());
    auto* outer = outerLayout.getContentRoot();
    outer->arrangeVertically (0);
    auto bar = std::make_unique<FloatingMenuBar> (this, false);
    menuBar = bar.get();
    bar->setHeight (32);
    bar->setPadding (juce::BorderSize<int> (0, 14, 0, 14));
    outer->addSection (std::move (bar));
    viewport.setInterceptsMouseClicks (true, true);
    pageLayout.attachTo (nullptr);
    viewport.setViewedComponent (&pageLayout.getLayoutComponent(), false);
    outer->addComponent (&viewport);

    auto* pages = pageLayout.getContentRoot();
    // The right padding gives up the scroll bar's thickness, clamped at 0, so scroll bar and
    // padding together stay near 14 pixels.
    pages->setPadding (
        juce::BorderSize<int> (14, 14, 14, std::max (0, 14 - viewport.getScrollBarThickness())));
    pages->arrangeVertically (0);
    // Neither listener has an owner; each deletes itself when a component it watches is deleted.
    new MenuBarItemsHighlightingUpdater (*this, *pages, viewport);
    new ViewportContentPositionMaintener (viewport);
}

OnePageSectionComponent::~OnePageSectionComponent()
{
    viewport.setViewedComponent (nullptr, false);
    viewport.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

juce::Array<vantor::Layout::Section*>
OnePageSectionComponent::getPages (const juce::Array<vantor::Layout::Section*>& sections)
{
    juce::Array<vantor::Layout::Section*> pages;
    for (auto* s : sections)
        if (dynamic_cast<Page*> (s) != nullptr)
            pages.add (s);
    return pages;
}

OnePageSectionComponent::Page* OnePageSectionComponent::addPage (std::unique_ptr<Page> page)
{
    // Returns null for a null page or a taken section name; the rejected page is destroyed with
    // its unique_ptr.
    if (page == nullptr)
        return nullptr;
    auto* root = pageLayout.getContentRoot();
    // Duplicates are found by section name, which is what the page is stored under.
    for (auto* child : root->getChildren())
        if (child->getName() == page->getName())
            return nullptr;
    // Every page after the first gets a 51-pixel spacer with a line, named after the page so
    // itemClicked can find it.
    if (!root->getChildren().isEmpty())
    {
        auto line =
            LineComponent::createHorizontal (juce::Colour (0xff8f95a3), juce::Colours::transparentBlack);
        root->addSection (
                std::make_unique<vantor::Layout::Section> ("SPACER_" + page->getName(), std::move (line)))
            ->setHeight (51);
    }
    auto* added = static_cast<Page*> (root->addSection (std::move (page)));
    sendItemsChanged();
    return added;
}

void OnePageSectionComponent::relayoutPages()
{
    pageLayout.getContentRoot()->updateLayout();
    resized();
}

void OnePageSectionComponent::removeAllPages()
{
    pageLayout.getContentRoot()->removeAllSections();
    viewport.setViewPosition (0, 0);
    pageLayout.getContentRoot()->updateLayout();
    resized();
    sendItemsChanged();
}

juce::StringArray OnePageSectionComponent::getItemNames()
{
    juce::StringArray names;
    for (auto* s : getPages (pageLayout.getContentRoot()->getChildren()))
        names.add (static_cast<Page*> (s)->getTitle());
    return names;
}

void OnePageSectionComponent::itemClicked (const juce::String& name)
{
    int y = 0;
    // Scrolls to just past the middle of the page's spacer, where the line is drawn; the first
    // page has no spacer and scrolls to the top.
    if (auto* spacer = pageLayout.getContentRoot()->findSection ("*/SPACER_" + toSectionName (name), false))
        y = spacer->getBounds().getY() + spacer->getRequiredSize().getHeight() / 2 + 1;
    setViewPosition ({0, y});
}

void OnePageSectionComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b2028));
}

void OnePageSectionComponent::resized()
{
    // Setting the page bounds can move the view, so the position is saved and restored. The width
    // leaves room for the scroll bar and the outer padding, and the height is the pages' minimum.
    const auto last = viewport.getViewPosition();
    const auto pad = outerLayout.getContentRoot()->getPadding();
    const int w = std::max (0, getWidth() - viewport.getScrollBarThickness() - pad.getLeftAndRight());
    const int h = pageLayout.getContentRoot()->getLimits().effectiveHeight.min;
    pageLayout.getRootSection().setBounds ({0, 0, w, h});
    viewport.setViewPosition (last);
}
