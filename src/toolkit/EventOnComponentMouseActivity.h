#pragma once

#include "toolkit/CallbackEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Three named callback lists, called when the mouse enters, moves over or leaves a component (its
// children included). A name occurs at most once per list. The watched component must outlive the
// listener. Message thread only.
struct EventOnComponentMouseActivity : public juce::MouseListener
{
    enum Kind
    {
        enter = 0,
        move = 1,
        exit = 2
    };

    using Entry = CallbackEntry<void (const juce::MouseEvent&)>;

    explicit EventOnComponentMouseActivity (juce::Component& componentToWatch);
    ~EventOnComponentMouseActivity() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    // Kind 0 the enter list, 2 the exit list, any other value the move list. A name already present
    // in that list has its guards and callback replaced in place; a new name is appended.
    void addCallback (int kind, const juce::Identifier& name, Entry entry);

    struct Item
    {
        juce::Identifier name;
        Entry entry;
    };

    juce::Component* component;
    std::vector<Item> enterList, moveList, exitList;

private:
    std::vector<Item>& listFor (int kind);
    static void dispatch (std::vector<Item>& list, const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE (EventOnComponentMouseActivity)
};
