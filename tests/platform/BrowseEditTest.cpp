// The browse edit: its button's place, id and tab order, and what the file
// dialog is asked and gives back.
#include "platform/ui/BrowseEdit.h"

#include "UiFixture.h"
#include "platform/TempFile.h"
#include "platform/ui/WindowDefs.h"
#include "support/UiDriver.h"

#include <filesystem>
#include <fstream>

using namespace platform;
using uitest::MakeTemplate;
using uitest::TestDialog;
using uitest::UiTest;

namespace {

// The edit ends at x = 130 and the "Next" button follows it in the template, so a browse button
// put right behind the edit has to come between the two in the tab order.
const std::string kControls =
    "EDIT 100, \"\", 10, 10, 120, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_CHILD | "
    "WS_VISIBLE\n"
    "BUTTON 101, \"Next\", 140, 10, 40, 12, BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE\n";

} // namespace

// The id is searched downwards from 32767: with 32767 and 32766 taken by the extra buttons, 32765
// is expected.
TEST_F(UiTest, BrowseButtonTakesTheEndOfTheEditAndFollowsIt) {
    struct Case {
        std::string extra;
        int buttonId;
    };
    const std::vector<Case> cases = {
        {"", 32767},
        {"BUTTON 32767, \"x\", 0, 0, 5, 5, BS_PUSHBUTTON | WS_CHILD\n"
         "BUTTON 32766, \"y\", 0, 0, 5, 5, BS_PUSHBUTTON | WS_CHILD\n",
         32765},
    };
    for (const Case& c : cases) {
        TestDialog dlg(MakeTemplate(kControls + c.extra));
        // The checks are queued first because DoModal does not return until the dialog is over.
        // They run while its window and controls exist.
        host.QueueModal([&c](CDialog& d) {
            const HWND edit = d.GetDlgItem(100);
            // Has to be taken before Attach, which narrows the edit.
            const RECT before = testsupport::ControlRect(edit);
            BrowseEdit browse;
            ASSERT_TRUE(browse.Attach(100, d));
            const HWND button = browse.Button();
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(browse.ButtonId(), c.buttonId);
            EXPECT_EQ(d.GetDlgItem(c.buttonId), button);
            EXPECT_EQ(testsupport::ControlText(button), "...");
            const RECT e = testsupport::ControlRect(edit);
            EXPECT_EQ(e.left, before.left);
            EXPECT_EQ(e.top, before.top);
            // The edit gives up 26 pixels: 25 for the button and 1 as a gap. An edit that ended at
            // 200 now ends at 174, and the button reaches from 175 to 200.
            EXPECT_EQ(e.right, before.right - 26);
            EXPECT_EQ(e.bottom, before.bottom);
            const RECT b = testsupport::ControlRect(button);
            EXPECT_EQ(b.left, before.right - 25);
            EXPECT_EQ(b.top, before.top);
            EXPECT_EQ(b.right, before.right);
            EXPECT_EQ(b.bottom, before.bottom);
            EXPECT_EQ(testsupport::NextInTabOrder(edit), button);
            EXPECT_EQ(testsupport::NextInTabOrder(button), d.GetDlgItem(101));
            // From here on just the edit is changed, and the button has to follow each change by
            // itself.
            testsupport::SetEnabled(edit, false);
            EXPECT_FALSE(testsupport::IsEnabled(button));
            testsupport::SetEnabled(edit, true);
            EXPECT_TRUE(testsupport::IsEnabled(button));
            testsupport::SetShown(edit, false);
            EXPECT_FALSE(testsupport::IsShown(button));
            testsupport::SetShown(edit, true);
            EXPECT_TRUE(testsupport::IsShown(button));
            // Comes last because it ends both controls: the button goes with its edit, and
            // Button() must then give null rather than a stale handle.
            testsupport::Destroy(edit);
            EXPECT_EQ(browse.Button(), nullptr);
        });
        dlg.DoModal();
    }
}

TEST_F(UiTest, BrowseAsksFromTheEditsTextAndTakesTheChosenPath) {
    platform::TempFolder dir;
    ASSERT_FALSE(dir.Path().empty());
    // With the system's own separator, as the file dialog gives paths back.
    const std::string file = (std::filesystem::path(dir.Path()) / "pic.bmp").string();
    // The file must exist: for an existing file the dialog is expected to start with its folder
    // and name, while the path "no/such/file.bmp" leaves both empty.
    ASSERT_TRUE(std::ofstream(file).good());
    struct Case {
        std::string text;
        // No value stands for a cancelled dialog, after which the edit must keep its text.
        std::optional<std::string> answer;
        std::string initialDir, initialFile;
        std::string after;
    };
    const std::string d = dir.Path();
    const std::vector<Case> cases = {
        {d, "/x/chosen.bmp", d, "", "/x/chosen.bmp"},
        {file, std::nullopt, d, file, file},
        {"no/such/file.bmp", std::nullopt, "", "", "no/such/file.bmp"},
        {"", "/y/z.bmp", "", "", "/y/z.bmp"},
    };
    for (const Case& c : cases) {
        TestDialog dlg(MakeTemplate(kControls));
        // Requests of the earlier case are dropped, so that entry 0 below belongs to this one.
        host.fileRequests.clear();
        host.QueueFileAnswer(c.answer);
        // Remembered to show that browsing, whether a file is chosen or not, leaves the current
        // folder of the process alone.
        const std::filesystem::path cwd = std::filesystem::current_path();
        host.QueueModal([&c](CDialog& dlgRef) {
            BrowseEdit browse;
            browse.Filter = "BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
            ASSERT_TRUE(browse.Attach(100, dlgRef));
            dlgRef.SetDlgItemText(100, c.text);
            testsupport::Click(browse.Button());
            EXPECT_EQ(dlgRef.GetDlgItemText(100), c.after);
        });
        dlg.DoModal();
        ASSERT_EQ(host.fileRequests.size(), 1u) << c.text;
        const auto& r = host.fileRequests[0];
        EXPECT_FALSE(r.save);
        EXPECT_EQ(r.request.title, "Select File");
        EXPECT_EQ(r.request.filter, "BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||");
        EXPECT_EQ(r.request.initialDir, c.initialDir) << c.text;
        EXPECT_EQ(r.request.initialFile, c.initialFile) << c.text;
        EXPECT_NE(r.request.owner, nullptr);
        EXPECT_EQ(std::filesystem::current_path(), cwd);
    }
}

TEST_F(UiTest, AttachFailsWithoutAnEdit) {
    TestDialog dlg(MakeTemplate(kControls));
    BrowseEdit outside;
    // The dialog has no window before DoModal, so there is no control 100 to attach to yet.
    EXPECT_FALSE(outside.Attach(100, dlg)); // no window
    host.QueueModal([](CDialog& d) {
        BrowseEdit browse;
        EXPECT_FALSE(browse.Attach(101, d)); // a button, not an edit
        EXPECT_FALSE(browse.Attach(555, d));
        // The one push button is "Next" from the template. A failed Attach must not leave a button
        // of its own behind.
        EXPECT_EQ(testsupport::PushButtonCount(d.Window()), 1u)
            << "no button added";
    });
    dlg.DoModal();
}
