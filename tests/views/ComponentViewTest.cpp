/*
 * Tests the value store and repaint logic of ComponentView and its AbstractView base through
 * ProbeView, which records callbacks and returns a settable repaint area. Ids are identifier
 * addresses, each registered once. setValue compares old and new values after the view's transform
 * chain, stores the value as given, and reports it through valueChanged unless updates are held.
 * AddTransform and ScaleTransform are chain links used with ApplyReferenceAndRoundTransformation
 * to check the order of that chain.
 */
#include "views/ComponentView.h"
#include "views/ApplyReferenceAndRoundTransformation.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using Id = AbstractView::ViewableId;

const juce::Identifier first ("first");
const juce::Identifier second ("second");
// The same text as a declared id, but another object: not the same viewable id.
const juce::Identifier firstTwin ("first");

struct ProbeView : ComponentView
{
    ProbeView()
    {
        // The duplicate &first is registered only once, and ids keep the order of their first
        // registration.
        addViewableIds ({&first, &second, &first});
        setSize (100, 50);
    }

    void valueChanged (Id id) override
    {
        reported.push_back (id);
        ComponentView::valueChanged (id);
    }
    juce::Rectangle<float> getRepaintArea (Id, const juce::var&, const juce::var&) override { return area; }
    void scaleDescriptionChanged() override { ++scaleChanges; }
    void valueTransformsChanged() override { ++transformChanges; }
    void draw (juce::Graphics&) override {}

    std::vector<Id> reported;
    juce::Rectangle<float> area;
    int scaleChanges = 0;
    int transformChanges = 0;
};

struct AddTransform : ComponentView::ValueTransform
{
    explicit AddTransform (double d) : delta (d) {}
    // Matches by address, so only the object first is shifted, not firstTwin.
    bool appliesTo (Id id) const override { return id == &first; }
    juce::var transform (Id, const juce::var& v) const override { return (double)v + delta; }
    double delta;
};

struct ScaleTransform : ComponentView::ValueTransform
{
    bool appliesTo (Id) const override { return true; }
    juce::var transform (Id, const juce::var& v) const override { return (double)v * 2.0; }
};
} // namespace

TEST (AbstractView, IdsAreComparedByAddressAndRegisteredOnce)
{
    ProbeView view;
    EXPECT_EQ (view.getViewableIds(), (std::vector<Id>{&first, &second}));
    EXPECT_FALSE (view.setValue (&firstTwin, 1.0));
    EXPECT_FALSE (view.hasValue (&firstTwin));
    // A registered id has no value until setValue accepts one.
    EXPECT_FALSE (view.hasValue (&first));
    EXPECT_TRUE (view.setValue (&first, 1.0));
    EXPECT_TRUE (view.hasValue (&first));
}

TEST (AbstractView, ChangeTestStorageAndUnsetReads)
{
    struct Case
    {
        const char* what;
        bool withRounding;
        juce::var before, after;
        bool accepted;
    };
    const Case cases[] = {
        {"same value twice", false, 2.0, 2.0, false},
        {"another value", false, 2.0, 2.5, true},
        {"rounds to the same tenth", true, 1.0, 1.04, false},
        {"rounds to another tenth", true, 1.0, 1.06, true},
        {"strings pass the rounding", true, "a", "b", true},
    };
    for (const auto& c : cases)
    {
        ProbeView view;
        // With reference 0 the rounding link compares values in tenths, so 1.04 equals 1.0 and is
        // rejected, while 1.06 becomes 1.1 and is accepted. Strings pass through unchanged.
        if (c.withRounding)
            view.addValueTransform (
                std::make_unique<ApplyReferenceAndRoundTransformation> (0.0f, std::vector<Id>{}));
        EXPECT_TRUE (view.setValue (&first, c.before)) << c.what;
        view.reported.clear();
        EXPECT_EQ (view.setValue (&first, c.after), c.accepted) << c.what;
        EXPECT_EQ (view.reported.size(), c.accepted ? 1u : 0u) << c.what;
        // An accepted value is stored as given, e.g. 1.06 rather than its rounded form.
        EXPECT_EQ (view.getValue (&first), c.accepted ? c.after : c.before) << c.what;
    }

    ProbeView view;
    // Reading an id that was never set throws std::out_of_range. getValueOr and getStringValue
    // return their fallback instead, and getFloatValue gives 0.
    try
    {
        view.getValue (&second);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ (e.what(), "invalid map<K, T> key");
    }
    EXPECT_EQ (view.getValueOr (&second, "fallback"), juce::var ("fallback"));
    EXPECT_EQ (view.getStringValue (&second, "unset"), "unset");
    EXPECT_FLOAT_EQ (view.getFloatValue (&second), 0.0f);
    // Text stored by setStringValue is parsed by getFloatValue, here as 3.5.
    EXPECT_TRUE (view.setStringValue (&second, "3.5"));
    EXPECT_FLOAT_EQ (view.getFloatValue (&second), 3.5f);
}

TEST (AbstractView, HeldChangesAreReportedOnceEachInFirstChangeOrder)
{
    ProbeView view;
    view.holdUpdates();
    view.holdUpdates(); // not counted
    view.setValue (&second, 1.0);
    view.setValue (&first, 1.0);
    view.setValue (&first, 2.0);
    view.setValue (&first, 3.0);
    EXPECT_TRUE (view.reported.empty());
    // The release reports each id changed during the hold once, ordered by first change (second
    // before first), and the value kept is the last one, 3.
    view.releaseUpdates();
    EXPECT_EQ (view.reported, (std::vector<Id>{&second, &first}));
    EXPECT_EQ (view.getValue (&first), juce::var (3.0));

    // The first release ended the hold: later values are reported at once.
    view.setValue (&first, 4.0);
    EXPECT_EQ (view.reported.size(), 3u);
    // A release with no active hold reports nothing.
    view.releaseUpdates();
    EXPECT_EQ (view.reported.size(), 3u);

    {
        // The scoped hold releases on destruction, reporting both changes of first as a single
        // report.
        const AbstractView::ScopedUpdateHold hold (view);
        view.setValue (&first, 5.0);
        view.setValue (&first, 6.0);
        EXPECT_EQ (view.reported.size(), 3u);
    }
    EXPECT_EQ (view.reported.size(), 4u);
}

TEST (ComponentView, RepaintAreasAreRoundedEdgeByEdgeHalvesToEven)
{
    struct Case
    {
        juce::Rectangle<float> area;
        juce::Rectangle<int> repainted;
    };
    // Each edge is rounded on its own, half to even: 0.3..0.7 gives 0..1, while 0..0.4 rounds both
    // edges to 0 and repaints nothing. Areas outside the 100 × 50 view are clipped, so -20..10
    // becomes 0..10.
    const Case cases[] = {
        {{0.3f, 0.0f, 0.4f, 10.0f}, {0, 0, 1, 10}},       {{0.0f, 0.0f, 0.4f, 10.0f}, {}},
        {{0.5f, 0.0f, 2.0f, 10.0f}, {0, 0, 2, 10}}, // 0.5 -> 0, 2.5 -> 2
        {{1.5f, 2.5f, 1.0f, 1.0f}, {2, 2, 0, 1}},   // 1.5 -> 2, 2.5 -> 2: no width
        {{-20.0f, -20.0f, 30.0f, 30.0f}, {0, 0, 10, 10}},
    };
    for (const auto& c : cases)
    {
        ProbeView view;
        view.area = c.area;
        view.repaintValue (&first);
        EXPECT_EQ (view.getRepaintOptimizer().getCombinedArea(),
                   c.repainted.isEmpty() ? juce::Rectangle<int>() : c.repainted)
            << c.area.toString();
    }
}

TEST (ComponentView, HiddenViewTakesValuesButRepaintsNothing)
{
    ProbeView view;
    view.area = {0.0f, 0.0f, 10.0f, 10.0f};
    EXPECT_TRUE (view.setValue (&first, 1.0));
    EXPECT_EQ (view.reported.size(), 1u);
    // ProbeView is never shown, so the value is stored and reported but no area is queued.
    // repaintAll still queues the whole local bounds.
    EXPECT_TRUE (view.getRepaintOptimizer().getCombinedArea().isEmpty());

    view.repaintAll();
    EXPECT_EQ (view.getRepaintOptimizer().getCombinedArea(), view.getLocalBounds());
    EXPECT_EQ (ComponentView::ViewableIDs::updateAll.toString(), "updateAll");
}

TEST (ComponentView, ScaleAndTransformChain)
{
    ProbeView view;
    EXPECT_TRUE (view.isOpaque());
    EXPECT_EQ (view.getScaleDescription(), vantor::ScaleDescription());
    // A default scale description's first point has the lowest finite float, -FLT_MAX, as its
    // value.
    EXPECT_FLOAT_EQ (view.getScaleDescription().getPoint (0).value, -3.4028235e38f);

    // Setting an equal description fires no callback; changing only the label counts as a change.
    view.setScaleDescription (vantor::ScaleDescription());
    EXPECT_EQ (view.scaleChanges, 0);
    view.setScaleDescription ({-60.0f, 0.0f});
    view.setScaleDescription ({-60.0f, 0.0f});
    EXPECT_EQ (view.scaleChanges, 1);
    view.setScaleDescription (vantor::ScaleDescription (-60.0f, 0.0f).withLabel ("LU"));
    EXPECT_EQ (view.scaleChanges, 2);

    // With no transforms the value comes back unchanged and no rounding link is found.
    EXPECT_EQ (view.applyValueTransforms (&first, 1.0), juce::var (1.0));
    EXPECT_EQ (view.findApplyReferenceAndRoundTransformation(), nullptr);
    view.addValueTransform (std::make_unique<AddTransform> (1.0));
    view.addValueTransform (std::make_unique<ScaleTransform>());
    view.addValueTransform (std::make_unique<ApplyReferenceAndRoundTransformation> (0.0f, std::vector<Id>{}));
    // Each added link calls valueTransformsChanged once.
    EXPECT_EQ (view.transformChanges, 3);
    // Head to tail: (1 + 1) * 2, then rounded; the add link leaves the second id alone.
    EXPECT_EQ (ValueTransformProxy (view).transform (&first, 1.0), juce::var (4.0));
    EXPECT_EQ (ValueTransformProxy (view).transform (&second, 1.0), juce::var (2.0));
    EXPECT_NE (view.findApplyReferenceAndRoundTransformation(), nullptr);

    // Orientations 0 and 1 are vertical; 2 and 3 are not.
    for (int orientation = 0; orientation < 4; ++orientation)
    {
        view.setOrientation (orientation);
        EXPECT_EQ (view.getOrientation(), orientation);
        EXPECT_EQ (view.isVertical(), orientation < 2);
    }
}
