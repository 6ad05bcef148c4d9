// The three renderer strategies and their graph helpers, against stand-in renderers and graphs.
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "liveview/EVR.h"
#include "liveview/FilterHelpers.h"
#include "liveview/WindowlessVmrStrategy.h"
#include "platform/media/com/ClassRegistry.h"
#include "tests/fakes/StandInGraph.h"
#include "tests/fakes/StandInRenderer.h"

namespace {

struct StrategyCase {
    const char* label;
    CLSID clsid;
    const wchar_t* graphName;
    bool enhanced; // the display control comes through GetService, with the video window
    // A maker rather than a strategy, because the row is a shared constant while each test needs a
    // fresh object of its own to attach and destroy.
    std::function<std::unique_ptr<BaseVideoRenderer>()> make;
};

// Lets gtest print the label for a row in its messages. It must stay in the namespace of
// StrategyCase to be found.
std::ostream& operator<<(std::ostream& os, const StrategyCase& c) { return os << c.label; }

ClassFactory Giving(const ComPtr<StandInRenderer>& renderer)
{
    // The capture is by value, so the factory owns a reference for as long as it lives; Held()
    // subtracts it. QueryInterface adds a further one for the caller.
    return [renderer](REFIID iid, void** object) { return renderer->QueryInterface(iid, object); };
}

ClassFactory NotRegistered()
{
    // The out pointer is cleared before the failure is returned, as COM requires of a failed
    // creation.
    return [](REFIID, void** object) {
        *object = nullptr;
        return REGDB_E_CLASSNOTREG;
    };
}

class RendererStrategyTest : public testing::TestWithParam<StrategyCase> {
protected:
    // The size matters: 320 x 240 is what a null rectangle must resolve to in the video rectangle
    // test.
    RendererStrategyTest() : override_(GetParam().clsid, Giving(renderer)) { window.resize(320, 240); }

    // References to the renderer beyond the test's own and the stand-in class factory's.
    ULONG Held() const { return renderer->RefCountForTesting() - 2; }

    // Order matters from here down: members are built top to bottom, and override_ takes a copy of
    // renderer, so renderer must come first. The strategy is last and so is destroyed first, while
    // the window, the graph and the override still exist.
    ComPtr<StandInRenderer> renderer = MakeCom<StandInRenderer>();
    ComPtr<StandInGraph> graph = MakeCom<StandInGraph>();
    class_registry::ScopedOverride override_;
    QWidget window;
    std::unique_ptr<BaseVideoRenderer> strategy = GetParam().make();
};

TEST_P(RendererStrategyTest, AttachAddsTheRendererWindowlessWithLetterboxing)
{
    ASSERT_EQ(strategy->AttachToGraph(graph.get(), &window), S_OK);
    EXPECT_TRUE(strategy->IsConfigured());
    EXPECT_EQ(graph->NameOf(renderer.get()), GetParam().graphName);
    EXPECT_EQ(renderer->window, &window);
    // Both interface families use mode 1 for keeping the aspect ratio, so one expectation serves
    // all rows. The rendering mode below belongs to the VMRs alone; for the EVR it must stay
    // unset.
    EXPECT_EQ(renderer->aspectRatioMode, 1u);
    if (GetParam().enhanced)
        EXPECT_FALSE(renderer->renderingMode.has_value());
    else
        EXPECT_EQ(renderer->renderingMode, 2u);
}

TEST_P(RendererStrategyTest, AnUnregisteredRendererAddsNothing)
{
    // A second override for the same CLSID, laid over the fixture's; the attach must meet this one
    // and pass its error on unchanged.
    class_registry::ScopedOverride missing(GetParam().clsid, NotRegistered());
    EXPECT_EQ(strategy->AttachToGraph(graph.get(), &window), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(strategy->IsConfigured());
    EXPECT_TRUE(graph->filters.empty());
    EXPECT_EQ(graph->calls.size(), 0u);
}

TEST_P(RendererStrategyTest, AttachWithoutAGraphIsAPointerError)
{
    EXPECT_EQ(strategy->AttachToGraph(nullptr, &window), E_POINTER);
    // Zero also shows that a renderer created before the graph was found missing, if there was
    // one, has been released.
    EXPECT_EQ(Held(), 0u);
}

TEST_P(RendererStrategyTest, ARefusedStepLeavesTheRendererInTheGraphUnconfigured)
{
    // The refused step differs by family, service lookup for the EVR and rendering mode for the
    // VMRs, but in both the filter is already in the graph when it fails.
    if (GetParam().enhanced)
        renderer->getServiceStatus = E_NOINTERFACE;
    else
        renderer->renderingModeStatus = VFW_E_WRONG_STATE;
    const HRESULT refusal = GetParam().enhanced ? E_NOINTERFACE : VFW_E_WRONG_STATE;
    EXPECT_EQ(strategy->AttachToGraph(graph.get(), &window), refusal);
    EXPECT_FALSE(strategy->IsConfigured());
    EXPECT_TRUE(graph->Holds(renderer.get()));
    // Held by the graph only: the strategy kept nothing.
    EXPECT_EQ(Held(), 1u);
    // Destroying the strategy must not change the count. A pointer left behind by the failed
    // attach would be released here and take it below 1.
    strategy.reset();
    EXPECT_EQ(Held(), 1u);
}

TEST_P(RendererStrategyTest, ALaterRefusalAlsoKeepsNothing)
{
    // Setting the aspect ratio needs the display control, so this refusal comes when the strategy
    // has already obtained interfaces and has to give them back.
    renderer->aspectRatioStatus = E_INVALIDARG;
    EXPECT_EQ(strategy->AttachToGraph(graph.get(), &window), E_INVALIDARG);
    EXPECT_FALSE(strategy->IsConfigured());
    // The call succeeds as it does on an empty strategy, and the unset destination shows that the
    // control was not used.
    EXPECT_EQ(strategy->SetVideoRect(&window, nullptr), S_OK);
    EXPECT_FALSE(renderer->destination.has_value());
    EXPECT_EQ(Held(), 1u);
}

TEST_P(RendererStrategyTest, AnEmptyStrategyDoesNothing)
{
    const RECT rect{1, 2, 3, 4};
    EXPECT_EQ(strategy->SetVideoRect(&window, &rect), S_OK);
    EXPECT_EQ(strategy->RepaintFrame(&window, nullptr), S_OK);
    EXPECT_EQ(strategy->NotifyDisplayModeChange(), S_OK);
    // Even with a graph at hand, a strategy without a renderer must make no graph call, which the
    // empty call list below confirms.
    EXPECT_EQ(strategy->DropIfUnconnected(graph.get()), S_OK);
    EXPECT_EQ(renderer->repaints, 0);
    EXPECT_EQ(renderer->displayModeChanges, 0);
    EXPECT_TRUE(graph->calls.empty());
}

TEST_P(RendererStrategyTest, VideoRectIsTheGivenRectangleOrTheWholeClientArea)
{
    ASSERT_EQ(strategy->AttachToGraph(graph.get(), &window), S_OK);
    // Left, top, right, bottom: a 100 x 200 area at (10, 20), which must arrive as given and not
    // be fitted to the window.
    const RECT rect{10, 20, 110, 220};
    EXPECT_EQ(strategy->SetVideoRect(&window, &rect), S_OK);
    EXPECT_EQ(renderer->destination, rect);
    EXPECT_TRUE(renderer->sourceWasWholeFrame);
    EXPECT_EQ(strategy->SetVideoRect(&window, nullptr), S_OK);
    EXPECT_EQ(renderer->destination, (RECT{0, 0, 320, 240}));
}

TEST_P(RendererStrategyTest, RepaintAndDisplayModeChange)
{
    ASSERT_EQ(strategy->AttachToGraph(graph.get(), &window), S_OK);
    EXPECT_EQ(strategy->RepaintFrame(&window, nullptr), S_OK);
    EXPECT_EQ(strategy->NotifyDisplayModeChange(), S_OK);
    EXPECT_EQ(renderer->repaints, 1);
    // The EVR's display control repaints without being given a window and has no display mode
    // call, so only the repaint count applies to it. The VMR's windowless control takes the window
    // and is told of the mode change.
    if (GetParam().enhanced) {
        EXPECT_EQ(renderer->displayModeChanges, 0);
    } else {
        EXPECT_EQ(renderer->repaintWindow, &window);
        EXPECT_EQ(renderer->displayModeChanges, 1);
    }
}

TEST_P(RendererStrategyTest, DropKeepsAConnectedRenderer)
{
    ASSERT_EQ(strategy->AttachToGraph(graph.get(), &window), S_OK);
    // The peer is an output pin, as an upstream filter would offer. This connection is what makes
    // the drop below leave the renderer alone.
    renderer->input->ConnectTo(MakeCom<StandInPin>(PINDIR_OUTPUT));
    EXPECT_EQ(strategy->DropIfUnconnected(graph.get()), S_OK);
    EXPECT_TRUE(strategy->IsConfigured());
    EXPECT_TRUE(graph->Holds(renderer.get()));
    strategy.reset();
    // The one left is the graph's: the strategy gives up its own references but does not take the
    // filter out when destroyed.
    EXPECT_EQ(Held(), 1u);
}

TEST_P(RendererStrategyTest, DropRemovesAnUnconnectedRendererAndEmptiesTheStrategy)
{
    ASSERT_EQ(strategy->AttachToGraph(graph.get(), &window), S_OK);
    EXPECT_EQ(strategy->DropIfUnconnected(graph.get()), S_OK);
    EXPECT_FALSE(strategy->IsConfigured());
    EXPECT_FALSE(graph->Holds(renderer.get()));
    // Neither the graph nor the strategy holds it any longer. The second drop below then finds an
    // empty strategy and still succeeds.
    EXPECT_EQ(Held(), 0u);
    EXPECT_EQ(strategy->DropIfUnconnected(graph.get()), S_OK);
}

TEST_P(RendererStrategyTest, AFailedRemovalKeepsTheStrategyConfigured)
{
    ASSERT_EQ(strategy->AttachToGraph(graph.get(), &window), S_OK);
    // With the removal refused, the filter is still in the graph, so the strategy must pass the
    // error on and keep its renderer.
    graph->removeFilterStatus = E_FAIL;
    EXPECT_EQ(strategy->DropIfUnconnected(graph.get()), E_FAIL);
    EXPECT_TRUE(strategy->IsConfigured());
}

TEST_P(RendererStrategyTest, DestructionReleasesEveryReference)
{
    ASSERT_EQ(strategy->AttachToGraph(graph.get(), &window), S_OK);
    // One reference is the graph's, so more than 1 means the strategy holds some. The exact number
    // is left open, as it depends on how many interfaces a strategy keeps.
    EXPECT_GT(Held(), 1u);
    strategy.reset();
    EXPECT_EQ(Held(), 1u);
}

// Every test above runs once per row. The labels end up in the test names, so they must be unique
// and free of punctuation: the graph name is "VMR-9", the label "VMR9".
INSTANTIATE_TEST_SUITE_P(
    Strategies, RendererStrategyTest,
    testing::Values(StrategyCase{"EVR", CLSID_EnhancedVideoRenderer, L"EVR", true,
                                 [] { return std::unique_ptr<BaseVideoRenderer>(std::make_unique<EVR>()); }},
                    StrategyCase{"VMR9", CLSID_VideoMixingRenderer9, L"VMR-9", false,
                                 [] { return std::unique_ptr<BaseVideoRenderer>(std::make_unique<VMR9>()); }},
                    StrategyCase{"VMR7", CLSID_VideoMixingRenderer, L"VMR-7", false,
                                 [] { return std::unique_ptr<BaseVideoRenderer>(std::make_unique<VMR7>()); }}),
    [](const testing::TestParamInfo<StrategyCase>& row) { return std::string(row.param.label); });

// The VMR strategies reach the filter through their windowless control: without one they stay
// empty even when the rendering mode was accepted.
TEST(Vmr9Strategy, NoWindowlessControlMeansNoStrategy)
{
    ComPtr<StandInRenderer> renderer = MakeCom<StandInRenderer>();
    renderer->givesWindowlessControl = false;
    class_registry::ScopedOverride override_(CLSID_VideoMixingRenderer9, Giving(renderer));
    ComPtr<StandInGraph> graph = MakeCom<StandInGraph>();
    QWidget window;
    VMR9 strategy;
    EXPECT_EQ(strategy.AttachToGraph(graph.get(), &window), E_NOINTERFACE);
    EXPECT_FALSE(strategy.IsConfigured());
    // The mode was set although the attach failed, so the missing control was noticed only after
    // that step.
    EXPECT_EQ(renderer->renderingMode, 2u);
}

TEST(CreateAndAddFilter, AFailedAddHandsOutNothing)
{
    ComPtr<StandInRenderer> renderer = MakeCom<StandInRenderer>();
    class_registry::ScopedOverride override_(CLSID_VideoMixingRenderer, Giving(renderer));
    ComPtr<StandInGraph> graph = MakeCom<StandInGraph>();
    graph->addFilterStatus = VFW_E_DUPLICATE_NAME;
    // Starts out non-null on purpose, so that an empty pointer afterwards shows the old value did
    // not survive the failed call.
    ComPtr<IBaseFilter> filter = ComPtr<IBaseFilter>(renderer.get());
    EXPECT_EQ(CreateAndAddFilter(CLSID_VideoMixingRenderer, graph.get(), L"VMR-7", &filter), VFW_E_DUPLICATE_NAME);
    EXPECT_FALSE(filter);
    // The test's reference and the class factory's are all that is left.
    EXPECT_EQ(renderer->RefCountForTesting(), 2u);
    EXPECT_EQ(CreateAndAddFilter(CLSID_VideoMixingRenderer, graph.get(), L"VMR-7", nullptr), E_POINTER);
}

// PinMatchesState over every connected state, direction and failing call of a pin.
struct PinCase {
    const char* label;
    PIN_DIRECTION pinDirection;
    bool pinConnected;
    // Planted results for the pin's two queries; S_OK leaves the query to answer normally.
    HRESULT connectedToStatus;
    HRESULT queryDirectionStatus;
    bool wantConnected;
    PIN_DIRECTION wantDirection;
    HRESULT expectedStatus;
    int expectedMatch; // -1: the answer is not written
};

std::ostream& operator<<(std::ostream& os, const PinCase& c) { return os << c.label; }

class PinMatchesStateTest : public testing::TestWithParam<PinCase> {};

TEST_P(PinMatchesStateTest, Answers)
{
    const PinCase& c = GetParam();
    ComPtr<StandInPin> pin = MakeCom<StandInPin>(c.pinDirection);
    ComPtr<StandInPin> peer = MakeCom<StandInPin>(PINDIR_OUTPUT);
    if (c.pinConnected)
        pin->ConnectTo(ComPtr<IPin>(peer.get()));
    pin->connectedToStatus = c.connectedToStatus;
    pin->queryDirectionStatus = c.queryDirectionStatus;
    // Starts as true, so a row expecting 0 passes only if false was really written, and a row
    // expecting -1 can check that the value is still there.
    bool matches = true;
    const HRESULT hr = PinMatchesState(pin.get(), c.wantConnected, c.wantDirection, &matches);
    EXPECT_EQ(hr, c.expectedStatus);
    if (c.expectedMatch < 0) {
        EXPECT_TRUE(matches) << "the answer was written";
    } else {
        EXPECT_EQ(matches, c.expectedMatch == 1);
    }
    // The peer the query handed out was released again.
    EXPECT_EQ(peer->RefCountForTesting(), c.pinConnected ? 2u : 1u);
}

// An unconnected pin is an ordinary answer, not an error: wanted connected it gives S_OK and
// false, wanted unconnected S_OK and true. The last row plants a failing direction query yet
// expects S_OK, which holds only if a connection mismatch settles the answer before the direction
// is asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, PinMatchesStateTest,
    testing::Values(
        PinCase{"ConnectedInput", PINDIR_INPUT, true, S_OK, S_OK, true, PINDIR_INPUT, S_OK, 1},
        PinCase{"ConnectedOutputWantedInput", PINDIR_OUTPUT, true, S_OK, S_OK, true, PINDIR_INPUT, S_OK, 0},
        PinCase{"UnconnectedWantedConnected", PINDIR_INPUT, false, S_OK, S_OK, true, PINDIR_INPUT, S_OK, 0},
        PinCase{"UnconnectedWantedUnconnected", PINDIR_INPUT, false, S_OK, S_OK, false, PINDIR_INPUT, S_OK, 1},
        PinCase{"ConnectedToFails", PINDIR_INPUT, true, E_FAIL, S_OK, true, PINDIR_INPUT, E_FAIL, -1},
        PinCase{"DirectionFails", PINDIR_INPUT, true, S_OK, E_UNEXPECTED, true, PINDIR_INPUT, E_UNEXPECTED, -1},
        PinCase{"StateDiffersDirectionNotAsked", PINDIR_INPUT, false, S_OK, E_UNEXPECTED, true, PINDIR_INPUT, S_OK, 0}),
    [](const testing::TestParamInfo<PinCase>& row) { return std::string(row.param.label); });

TEST(PinMatchesState, NoPinIsAPointerError)
{
    bool matches = true;
    EXPECT_EQ(PinMatchesState(nullptr, true, PINDIR_INPUT, &matches), E_POINTER);
}

TEST(FindPinByState, HandsOutTheFirstMatchWithItsReference)
{
    ComPtr<StandInFilter> filter = MakeCom<StandInFilter>();
    // The output pin comes first, so the search has to pass over a pin of the wrong direction
    // before it reaches the inputs.
    filter->AddPin(PINDIR_OUTPUT);
    StandInPin* unconnectedInput = filter->AddPin(PINDIR_INPUT);
    StandInPin* connectedInput = filter->AddPin(PINDIR_INPUT);
    connectedInput->ConnectTo(MakeCom<StandInPin>(PINDIR_OUTPUT));
    ComPtr<IPin> found;
    EXPECT_EQ(FindPinByState(filter.get(), true, PINDIR_INPUT, &found), S_OK);
    EXPECT_EQ(found.get(), static_cast<IPin*>(connectedInput));
    // One reference is the filter's and one is found's.
    EXPECT_EQ(connectedInput->RefCountForTesting(), 2u);
    // The same pointer is reused, so the reference to the connected pin has to be released when
    // the second result replaces it.
    EXPECT_EQ(FindPinByState(filter.get(), false, PINDIR_INPUT, &found), S_OK);
    EXPECT_EQ(found.get(), static_cast<IPin*>(unconnectedInput));
    found = nullptr;
    // Back to the filter's own reference on each pin, the skipped ones included: the search kept
    // none of those it looked at.
    for (const auto& pin : filter->pins)
        EXPECT_EQ(pin->RefCountForTesting(), 1u);
}

TEST(FindPinByState, NoMatchOrAFailingPinIsNotFound)
{
    ComPtr<StandInFilter> filter = MakeCom<StandInFilter>();
    filter->AddPin(PINDIR_OUTPUT);
    ComPtr<IPin> found;
    EXPECT_EQ(FindPinByState(filter.get(), true, PINDIR_INPUT, &found), VFW_E_NOT_FOUND);
    EXPECT_FALSE(found);
    // An error from a single pin counts as no match and the search goes on, so the caller sees
    // VFW_E_NOT_FOUND and not E_FAIL. A failure to enumerate the pins, planted next, is returned
    // as it is.
    filter->pins[0]->connectedToStatus = E_FAIL;
    EXPECT_EQ(FindPinByState(filter.get(), true, PINDIR_INPUT, &found), VFW_E_NOT_FOUND);
    filter->enumPinsStatus = E_OUTOFMEMORY;
    EXPECT_EQ(FindPinByState(filter.get(), true, PINDIR_INPUT, &found), E_OUTOFMEMORY);
    EXPECT_EQ(filter->pins[0]->RefCountForTesting(), 1u);
}

TEST(PruneIfUnconnected, RemovesOnlyAFilterWithoutAConnectedInput)
{
    ComPtr<StandInGraph> graph = MakeCom<StandInGraph>();
    ComPtr<StandInFilter> kept = MakeCom<StandInFilter>();
    kept->AddPin(PINDIR_INPUT)->ConnectTo(MakeCom<StandInPin>(PINDIR_OUTPUT));
    ComPtr<StandInFilter> pruned = MakeCom<StandInFilter>();
    // A connected output does not keep a filter whose input is free.
    pruned->AddPin(PINDIR_INPUT);
    pruned->AddPin(PINDIR_OUTPUT)->ConnectTo(MakeCom<StandInPin>(PINDIR_INPUT));
    ASSERT_EQ(graph->AddFilter(kept.get(), L"kept"), S_OK);
    ASSERT_EQ(graph->AddFilter(pruned.get(), L"pruned"), S_OK);

    // Starts as true so that the false expected for the kept filter must have been written by the
    // call.
    bool removed = true;
    EXPECT_EQ(PruneIfUnconnected(kept.get(), graph.get(), &removed), S_OK);
    EXPECT_FALSE(removed);
    EXPECT_EQ(PruneIfUnconnected(pruned.get(), graph.get(), &removed), S_OK);
    EXPECT_TRUE(removed);
    EXPECT_TRUE(graph->Holds(kept.get()));
    EXPECT_FALSE(graph->Holds(pruned.get()));
}

} // namespace
