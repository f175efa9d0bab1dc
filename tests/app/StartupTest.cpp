// Start-up: the shared pictures, the main dialog as the only window, and the
// state the dialog opens in.
#include "AppFixture.h"
#include "effects/SharedPictures.h"
#include "platform/testing/TestHooks.h"
#include "platform/ui/WindowDefs.h"
#include "support/UiDriver.h"

#include <cstring>
#include <set>

using namespace platform;
using apptest::AppTest;

namespace {

// Loads the same resource again for comparison. This relies on repeated loads of one bitmap giving
// the same handle, so equality shows which picture start-up stored.
HGLOBAL resourceHandle(DWORD id) {
    return LoadResource(FindResource(RT_BITMAP, id));
}

// Controls whose text must be empty when the dialog opens. 1003, the password, is among them and
// is also checked for being disabled and masked.
const int kFields[] = {1001, 1002, 1003, 1004, 1006, 1010, 1012,
                       1014, 1016, 1018, 1020, 1022, 1024};

} // namespace

TEST_F(AppTest, StartUpLoadsThePicturesAndOpensTheMainDialogEmpty) {
    bool ran = false;
    // The callback has to be queued before InitInstance, which runs the dialog modally and does
    // not return until it ends. The flag shows that the callback ran; without it the checks inside
    // could be skipped unnoticed.
    host.QueueModal([&ran](CDialog& d) {
        ran = true;
        EXPECT_EQ(platform::ActiveWindow(), d.Window());
        EXPECT_EQ(d.TemplateId(), 102u);
        // With a start position of 0, rfind gives 0 only for a title that begins with this text;
        // anything may follow it.
        EXPECT_EQ(d.GetWindowText().rfind("Corvane Style File Compiler", 0), 0u);
        for (int id : kFields)
            EXPECT_EQ(d.GetDlgItemText(id), "") << id;
        const HWND password = d.GetDlgItem(1003);
        ASSERT_NE(password, nullptr);
        EXPECT_FALSE(testsupport::IsEnabled(password));
        EXPECT_TRUE(testsupport::IsPasswordEdit(password));
        EXPECT_EQ(d.GetFocusId(), 1);
        // Tab from the last field wraps round to the first tab stops without
        // ever landing on the password.
        std::set<int> reached;
        for (int i = 0; i < 40; ++i) {
            // The key goes to whichever control has the focus now, so it is looked up again on
            // each turn.
            testsupport::PressKey(testsupport::FocusedControl(d.Window()), "Tab");
            reached.insert(d.GetFocusId());
        }
        EXPECT_EQ(reached.count(1003), 0u);
        // Reaching 1002 shows that the focus did move, so the absence of 1003 means it was passed
        // over.
        EXPECT_EQ(reached.count(1002), 1u);
        // Compares characters, whereas the later check on rows 0 and 1 compares pointers: the same
        // text in one shared buffer would fail there.
        for (int i = 0; i < effects::EFFECT_COUNT; ++i)
            EXPECT_STREQ(effects::EffectTable.fileName[i], "(Standard)") << i;
        // Each row has a copy of its own.
        EXPECT_NE(effects::EffectTable.fileName[0], effects::EffectTable.fileName[1]);
        // Comes last because it ends the dialog and with it the modal run.
        testsupport::PressKey(d.GetDlgItem(1004), "Escape");
    });
    CTessalyApp app;
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_TRUE(ran);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // Escape ended the only window, and nothing was asked or written.
    ASSERT_EQ(host.modalRuns.size(), 1u);
    EXPECT_EQ(host.modalRuns[0].result, IDCANCEL);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.fileRequests.empty());

    EXPECT_EQ(effects::g_hCellLit, resourceHandle(132));
    EXPECT_EQ(effects::g_hCellUnlit, resourceHandle(133));
    EXPECT_EQ(effects::g_hCellTrail, resourceHandle(131));
    for (int i = 0; i < effects::EFFECT_COUNT; ++i)
        EXPECT_EQ(effects::EffectTable.previewDib[i],
                  resourceHandle(effects::EffectTable.previewBitmapId[i]))
            << i;
}

TEST_F(AppTest, StartsWithEveryBitmapMissing) {
    std::set<UINT> hidden = {131, 132, 133};
    for (int i = 0; i < effects::EFFECT_COUNT; ++i)
        hidden.insert(effects::EffectTable.previewBitmapId[i]);
    // The set drops duplicates, so 15 means the three cell bitmaps plus twelve different preview
    // numbers, none of them 131 to 133.
    ASSERT_EQ(hidden.size(), 15u);
    // The filter holds its own copy of the set. Only bitmaps are matched, so the dialog's template
    // can still be found under whatever number it has.
    SetResourceFilter([hidden](std::string_view type, UINT id) {
        return type == RT_BITMAP && hidden.count(id) > 0;
    });
    // Stale values that start-up must overwrite with null.
    static int stale;
    // Only a non-null address to compare with; it is not read through.
    auto* marker = reinterpret_cast<HGLOBAL>(&stale);
    effects::g_hCellLit = effects::g_hCellUnlit = effects::g_hCellTrail = marker;
    for (int i = 0; i < effects::EFFECT_COUNT; ++i)
        effects::EffectTable.previewDib[i] = marker;

    bool worked = false;
    host.QueueModal([&worked](CDialog& d) {
        testsupport::Type(d.GetDlgItem(1001), "still works");
        testsupport::PressKey(d.GetDlgItem(1001), "Return");
        // Looks at the member, not the control, so it holds only if Return carried the typed text
        // into the dialog's fields.
        worked = static_cast<CTessalyDlg&>(d).m_fields.description == "still works";
    });
    CTessalyApp app;
    EXPECT_EQ(app.InitInstance(), FALSE);
    EXPECT_TRUE(worked);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(effects::g_hCellLit, nullptr);
    EXPECT_EQ(effects::g_hCellUnlit, nullptr);
    EXPECT_EQ(effects::g_hCellTrail, nullptr);
    for (int i = 0; i < effects::EFFECT_COUNT; ++i)
        EXPECT_EQ(effects::EffectTable.previewDib[i], nullptr) << i;
}
