// Command routing through the frame (active view, document, frame, application) and update handlers.
#include "platform/framework/CmdUI.h"
#include "platform/framework/Document.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/SingleDocTemplate.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Four targets map overlapping command ids to handlers that append the target's own name to this
// shared log, so its content after a command tells which target took it. The fixture opens a new
// document through a template, which builds the document, frame and view from their runtime
// classes, and the tests then send ids to the frame or query their state there. The log is global
// because objects built that way give the test no constructor argument for handing one over, and
// it must be cleared between uses.
std::vector<std::string> g_log;

constexpr UINT kEveryone = 100; // handled by all four targets
constexpr UINT kDocAndFrame = 101;
constexpr UINT kFrameOnly = 102;
constexpr UINT kAppOnly = 103;
constexpr UINT kNobody = 104;
constexpr UINT kDisabledByView = 105; // the document handles it, the view's update handler disables it
constexpr UINT kCheckedByDoc = 106;
constexpr UINT kTemplateId = 7;

class RoutingDoc : public CDocument {
public:
    RoutingDoc()
    {
        MapCommand(kEveryone, [] { g_log.push_back("doc"); });
        MapCommand(kDocAndFrame, [] { g_log.push_back("doc"); });
        MapCommand(kDisabledByView, [] { g_log.push_back("doc"); });
        MapCommand(kCheckedByDoc, [] { g_log.push_back("doc"); });
        // Sets the check and says nothing about enabling; the command handler mapped above is what
        // keeps the item enabled.
        MapUpdateCommandUI(kCheckedByDoc, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
};

class RoutingView : public CView {
public:
    RoutingView()
    {
        MapCommand(kEveryone, [] { g_log.push_back("view"); });
        // The view maps no command handler for this id, yet its update handler is asked, so a
        // target other than the one that would run the command can decide its state.
        MapUpdateCommandUI(kDisabledByView, [](CCmdUI* ui) { ui->Enable(FALSE); });
    }
    void OnDraw(CDC*) override {}
};

class RoutingFrame : public CFrameWnd {
public:
    RoutingFrame()
    {
        MapCommand(kEveryone, [] { g_log.push_back("frame"); });
        MapCommand(kDocAndFrame, [] { g_log.push_back("frame"); });
        MapCommand(kFrameOnly, [] { g_log.push_back("frame"); });
    }
};

class RoutingApp : public CWinApp {
public:
    RoutingApp() : CWinApp(QStringLiteral("Routing"))
    {
        MapCommand(kEveryone, [] { g_log.push_back("app"); });
        MapCommand(kAppOnly, [] { g_log.push_back("app"); });
    }
};

class CmdRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        ResourceSet set;
        // The part before the first newline is the window title, which the caption test expects
        // behind the document's title.
        set.strings[kTemplateId] = QStringLiteral("Routing Window\n\nRouting\n\n\n\n");
        Resources::Install(std::move(set));
        m_app.AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            kTemplateId, RUNTIME_CLASS(RoutingDoc), RUNTIME_CLASS(RoutingFrame), RUNTIME_CLASS(RoutingView)));
        ASSERT_NE(m_app.GetDocTemplate()->OpenDocumentFile(QString(), FALSE), nullptr);
        m_frame = dynamic_cast<CFrameWnd*>(m_app.m_pMainWnd);
        ASSERT_NE(m_frame, nullptr);
    }
    void TearDown() override
    {
        m_app.CloseAllDocuments();
        Resources::Clear();
    }

    RoutingApp m_app;
    CFrameWnd* m_frame = nullptr;
};

TEST_F(CmdRoutingTest, TheFirstTargetOnTheRouteTakesTheCommand)
{
    struct Case {
        UINT id;
        const char* expected;
    };
    for (const Case& c :
         {Case{kEveryone, "view"}, Case{kDocAndFrame, "doc"}, Case{kFrameOnly, "frame"}, Case{kAppOnly, "app"}}) {
        g_log.clear();
        EXPECT_TRUE(m_frame->ExecuteCommand(c.id)) << c.id;
        // Comparing the whole log also proves that targets further along did not run: for
        // kEveryone it holds just "view", although the document, frame and application map that id
        // too.
        EXPECT_EQ(g_log, std::vector<std::string>{c.expected}) << c.id;
    }
}

TEST_F(CmdRoutingTest, ACommandNobodyHandlesShowsDisabledAndDoesNothing)
{
    CCmdUI state(kNobody);
    state.DoUpdate(m_frame, TRUE);
    EXPECT_FALSE(state.IsEnabled());
    EXPECT_FALSE(m_frame->ExecuteCommand(kNobody));

    CCmdUI handled(kFrameOnly);
    handled.DoUpdate(m_frame, TRUE);
    EXPECT_TRUE(handled.IsEnabled());
    EXPECT_TRUE(g_log.empty()) << "a state query must not run the handler";
}

TEST_F(CmdRoutingTest, UpdateHandlersDecideStateAndGuardExecution)
{
    CCmdUI disabled(kDisabledByView);
    disabled.DoUpdate(m_frame, TRUE);
    EXPECT_FALSE(disabled.IsEnabled());
    // The document does map this id, so the refusal comes from the state set by the update
    // handler, which is consulted before the command handler runs.
    EXPECT_FALSE(m_frame->ExecuteCommand(kDisabledByView));
    EXPECT_TRUE(g_log.empty());

    CCmdUI checked(kCheckedByDoc);
    checked.DoUpdate(m_frame, TRUE);
    EXPECT_TRUE(checked.IsEnabled());
    EXPECT_EQ(checked.GetCheck(), 1);
}

TEST_F(CmdRoutingTest, WithoutAnActiveViewTheDocumentIsNotOnTheRoute)
{
    // The document is reached through the active view; without one, kEveryone skips both and the
    // frame is the first taker.
    m_frame->SetActiveView(nullptr);
    EXPECT_TRUE(m_frame->ExecuteCommand(kEveryone));
    EXPECT_EQ(g_log, std::vector<std::string>{"frame"});
}

TEST_F(CmdRoutingTest, TheCaptionJoinsTheDocumentTitleAndTheWindowTitle)
{
    EXPECT_EQ(m_frame->GetWindowText(), "Untitled - Routing Window");
    m_frame->GetActiveDocument()->SetTitle(QStringLiteral("cameras.cam"));
    EXPECT_EQ(m_frame->GetWindowText(), "cameras.cam - Routing Window");
}
} // namespace
