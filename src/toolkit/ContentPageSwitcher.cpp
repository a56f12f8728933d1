/*
 * Keeps an ordered list of key and component pages. Showing a page records its index and puts its
 * component into the "Content" section of the layout's content root. Without a content root or
 * that section the component is not placed, but the index is still recorded.
 */
#include "toolkit/ContentPageSwitcher.h"

ContentPageSwitcher::ContentPageSwitcher (vantor::Layout::LayoutRoot& root) : layoutRoot (&root) {}

void ContentPageSwitcher::addPage (const void* key, juce::Component* component)
{
    pages.push_back ({key, component});
}

void ContentPageSwitcher::showPage (int index)
{
    if (index < 0 || index >= (int)pages.size())
        return;
    currentPage = index;
    show (pages[(size_t)index]);
}

void ContentPageSwitcher::showPage (const void* key)
{
    // Every page with a matching key is shown in turn, so with duplicate keys the last one becomes
    // current. An unknown key changes nothing.
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].key == key)
        {
            currentPage = (int)i;
            show (pages[i]);
        }
}

std::unique_ptr<juce::ToggleButton> ContentPageSwitcher::createPageButton()
{
    return std::make_unique<juce::ToggleButton>();
}

void ContentPageSwitcher::show (const Page& page)
{
    auto* contentRoot = layoutRoot->getContentRoot();
    if (contentRoot == nullptr)
        return;
    if (auto* content = contentRoot->findSection ("Content", true))
        content->setComponent (page.component, false);
}
