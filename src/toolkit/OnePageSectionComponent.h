#pragma once

#include "toolkit/FloatingMenuBar.h"
#include "toolkit/LayoutRoot.h"

// One long scrolling page of titled sections under a menu bar of their titles: a title click
// scrolls to its page, the titles of the pages in view are highlighted.
class OnePageSectionComponent : public juce::Component, public FloatingMenuBar::MenuBarModel
{
public:
    class Page : public vantor::Layout::Section
    {
    public:
        explicit Page (const juce::String& title);
        const juce::String& getTitle() const { return title; }

    private:
        juce::String title;
    };

    explicit OnePageSectionComponent (const juce::String& title = {});
    ~OnePageSectionComponent() override;

    // Null (and the page destroyed) when a section of that title exists already.
    Page* addPage (std::unique_ptr<Page> page);
    void relayoutPages();
    void removeAllPages();
    void setViewPosition (juce::Point<int> p) { viewport.setViewPosition (p); }
    juce::Point<int> getViewPosition() const { return viewport.getViewPosition(); }

    juce::StringArray getItemNames() override;
    void itemClicked (const juce::String& name) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static juce::Array<vantor::Layout::Section*>
    getPages (const juce::Array<vantor::Layout::Section*>& sections);

    vantor::Layout::Section* getPageRoot() { return pageLayout.getContentRoot(); }
    FloatingMenuBar* getMenuBar() { return menuBar; }
    juce::Viewport& getViewport() { return viewport; }

private:
    vantor::Layout::LayoutRoot outerLayout{*this};
    juce::Component noHost;
    vantor::Layout::LayoutRoot pageLayout{noHost};
    juce::Viewport viewport;
    FloatingMenuBar* menuBar = nullptr;
};
