/*
 * Both builders set out the same sections with the same values. markup holds the tree as text that
 * uses a constant, while buildInCode makes it with calls on the sections. addBoxes then gives a
 * painted box to each section it finds by path, and the boxes are owned by the caller's array.
 */
#pragma once

// A three-level tree of coloured boxes, built in code or from markup, for the layout renders.
#include "toolkit/BasicArranger.h"
#include "toolkit/LayoutRoot.h"

namespace layoutboxes
{
struct Box : juce::Component
{
    Box (const juce::String& name, juce::Colour c) : juce::Component (name), colour (c) {}
    // Fills with the colour and frames it with a 2 px border in a darker shade of it, so
    // neighbouring boxes stay distinguishable.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
        g.setColour (colour.darker (0.6f));
        g.drawRect (getLocalBounds(), 2);
    }
    juce::Colour colour;
};

// <wide> is an expression over the constants below: base * 4 with base 40 gives 160, the max width
// buildInCode sets for Top.
inline const char* markup = "Header height=30 margin=4,\n"
                            "Body arrange=horizontal padding=6 childSpacerSize=6 {\n"
                            "  Left relativeWidth=0.3,\n"
                            "  Right childSpacerSize=[4 4] {\n"
                            "    Top minHeight=20 maxWidth=<wide>,\n"
                            "    Bottom margin=[8 4] justification=right\n"
                            "  }\n"
                            "},\n"
                            "Footer height=20";

inline const std::map<std::string, std::string> constants{{"wide", "base * 4"}, {"base", "40"}};

// Gives the named sections their boxes; the body's box lies below its children's.
inline void addBoxes (vantor::Layout::Section& content, juce::OwnedArray<Box>& boxes)
{
    // Colours as 32-bit ARGB values, keyed by the path looked up in the content section.
    const std::pair<const char*, juce::uint32> colours[] = {
        {"Header", 0xff3b6ea5}, {"Body", 0xff2b2f36},     {"Body/Left", 0xffd9822b},
        {"*/Top", 0xff5aa469},  {"*/Bottom", 0xffc9485b}, {"Footer", 0xff8a6fb3},
    };
    // A path that findSection does not find simply gets no box.
    for (auto& [path, colour] : colours)
        if (auto* s = content.findSection (path, true))
            s->setComponent (boxes.add (new Box (path, juce::Colour (colour))));
}

inline void buildInCode (vantor::Layout::Section& content)
{
    using vantor::Layout::BasicArranger;
    auto* header = content.addSection ("Header");
    header->setHeight (30);
    header->setMargin (juce::BorderSize<int> (4));
    auto* body = content.addSection ("Body");
    // A horizontal arranger with a spacer of exactly 6 between children, the code form of
    // "arrange=horizontal childSpacerSize=6" in the markup.
    body->setArranger (std::make_unique<BasicArranger> (
        BasicArranger::horizontal, vantor::Layout::SectionLimits::IntRange{6, 6}, BasicArranger::between));
    body->setPadding (juce::BorderSize<int> (6));
    body->addSection ("Left")->setRelativeWidth (0.3f);
    auto* right = body->addSection ("Right");
    right->arrangeVertically (4);
    auto* top = right->addSection ("Top");
    top->setMinHeight (20);
    top->setMaxWidth (160);
    auto* bottom = right->addSection ("Bottom");
    // Markup margin=[8 4] gives top and bottom 4 and left and right 8, and BorderSize takes top,
    // left, bottom, right in that order.
    bottom->setMargin ({4, 8, 4, 8});
    bottom->setJustification (juce::Justification::right);
    content.addSection ("Footer")->setHeight (20);
}
} // namespace layoutboxes
