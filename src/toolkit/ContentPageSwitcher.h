#pragma once

#include "toolkit/LayoutRoot.h"

#include <memory>
#include <vector>

// Shows one of several pages in the section "Content" below the content root of a layout. The page
// components are not owned. Message thread only.
class ContentPageSwitcher
{
public:
    struct Page
    {
        const void* key;
        juce::Component* component;
    };

    explicit ContentPageSwitcher (vantor::Layout::LayoutRoot& layoutRoot);

    void addPage (const void* key, juce::Component* component);
    // Indexes outside the pages change nothing.
    void showPage (int index);
    void showPage (const void* key);
    int getCurrentPage() const { return currentPage; }
    int getNumPages() const { return (int)pages.size(); }

    std::unique_ptr<juce::ToggleButton> createPageButton();

private:
    void show (const Page& page);

    std::vector<Page> pages;
    int currentPage = 0;
    vantor::Layout::LayoutRoot* layoutRoot;
};
