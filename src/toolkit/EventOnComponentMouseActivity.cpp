#include "toolkit/EventOnComponentMouseActivity.h"

EventOnComponentMouseActivity::EventOnComponentMouseActivity (juce::Component& componentToWatch)
    : component (&componentToWatch)
{
    component->addMouseListener (this, true);
}

EventOnComponentMouseActivity::~EventOnComponentMouseActivity()
{
    component->removeMouseListener (this);
}

void EventOnComponentMouseActivity::mouseMove (const juce::MouseEvent& e)
{
    dispatch (moveList, e);
}

void EventOnComponentMouseActivity::mouseEnter (const juce::MouseEvent& e)
{
    dispatch (enterList, e);
}

void EventOnComponentMouseActivity::mouseExit (const juce::MouseEvent& e)
{
    dispatch (exitList, e);
}

void EventOnComponentMouseActivity::addCallback (int kind, const juce::Identifier& name, Entry entry)
{
    auto& list = listFor (kind);
    for (auto& item : list)
    {
        if (item.name == name)
        {
            item.entry = std::move (entry);
            return;
        }
    }
    list.push_back ({name, std::move (entry)});
}

std::vector<EventOnComponentMouseActivity::Item>& EventOnComponentMouseActivity::listFor (int kind)
{
    if (kind == enter)
        return enterList;
    if (kind == exit)
        return exitList;
    return moveList;
}

void EventOnComponentMouseActivity::dispatch (std::vector<Item>& list, const juce::MouseEvent& e)
{
    // As every guarded list does: items whose guard died go first, so no callback runs into an owner
    // that is gone; the others keep their order. The items are called from a copy, so a callback may
    // add to the list.
    list.erase (
        std::remove_if (list.begin(), list.end(), [] (const Item& item) { return !item.entry.isAlive(); }),
        list.end());
    const auto items = list;
    for (const auto& item : items)
        if (item.entry.isAlive() && item.entry.callback)
            item.entry.callback (e);
}
