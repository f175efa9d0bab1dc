// The effect editor: its start values, the radio buttons that change the
// row at once, the fields that reach it only through "Refresh", closing that
// stores nothing, and the exchange's failures.
#include "EffectDialogsFixture.h"
#include "platform/ui/DataExchange.h"

#include <vector>

using namespace effects;
using namespace platform;
using effectstest::EffectDialogTest;

namespace {

// The check states of Single Cycle, Pin, Bitmap, Memory, Scroll, Flip and
// Zoom, one digit each.
std::string Checks(CDialog& d) {
    std::string s;
    for (int id : {1026, 1016, 1017, 1018, 1020, 1021, 1022})
        s += char('0' + d.IsDlgButtonChecked(id));
    return s;
}

// The texts of File, DX, DY, Interval, Width and Height.
std::vector<std::string> Fields(CDialog& d) {
    std::vector<std::string> texts;
    for (int id : {1012, 1013, 1015, 1023, 1027, 1028})
        texts.push_back(d.GetDlgItemText(id));
    return texts;
}

} // namespace

TEST_F(EffectDialogTest, EditorStartsFromTheRow) {
    using Texts = std::vector<std::string>;
    const Texts defaults = {"(Standard)", "1", "0", "100", "5", "5"};
    struct Case {
        int index;
        Texts fields;
        const char* checks; // Single Cycle, Pin, Bitmap, Memory, Scroll, Flip, Zoom
    };
    const std::vector<Case> cases = {
        {0, defaults, "0100001"}, // ROOM
        {6, defaults, "1100010"}, // ENDAPP
        {1, defaults, "0100100"}, // NETGET
        {3, {"", "-7", "2", "4000000000", "9", "11"}, "0010000"},
    };
    // Row 3 edited before, with a null name and no animation bit.
    EffectTable.flags[3] = EFFECT_BITMAP | EFFECT_TRAIL;
    EffectTable.dx[3] = -7;
    EffectTable.dy[3] = 2;
    EffectTable.interval[3] = 4000000000u;
    EffectTable.width[3] = 9;
    EffectTable.height[3] = 11;
    EffectFreeName(EffectTable.fileName[3]);
    EffectTable.fileName[3] = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(EffectTable.name[c.index]);
        RunEditor(c.index, [&](CEffectDlg& d) {
            EXPECT_EQ(d.GetWindowText(), EffectTable.name[c.index]);
            EXPECT_EQ(Fields(d), c.fields);
            EXPECT_EQ(Checks(d), c.checks);
            EXPECT_EQ(d.GetFocusId(), IDOK) << "the first tab stop";
        });
    }
    ASSERT_NE(EffectTable.fileName[3], nullptr) << "the store at start-up writes an empty name";
    EXPECT_STREQ(EffectTable.fileName[3], "");
    EXPECT_EQ(EffectTable.flags[3], EFFECT_BITMAP | EFFECT_TRAIL);
}

TEST_F(EffectDialogTest, RadioButtonsChangeTheRowAtOnceAndKeepOneOfEachSet) {
    struct Case {
        int button;
        DWORD flagsAfter;   // from ROOM's Zoom, each click on top of the last
        const char* checks; // Single Cycle, Pin, Bitmap, Memory, Scroll, Flip, Zoom
    };
    // Trail and Single Cycle (no radio button of theirs) survive every click.
    const DWORD keep = EFFECT_TRAIL | EFFECT_SINGLE_CYCLE;
    const std::vector<Case> cases = {
        {1020, keep | 0x1, "1100100"},     {1017, keep | 0x10001, "1010100"},
        {1021, keep | 0x10002, "1010010"}, {1018, keep | 0x12, "1001010"},
        {1022, keep | 0x18, "1001001"},    {1016, keep | 0x8, "1100001"},
    };
    EffectTable.flags[0] |= keep;
    const int result = RunEditor(0, [&](CEffectDlg& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            Click(d, c.button);
            EXPECT_EQ(EffectTable.flags[0], c.flagsAfter);
            EXPECT_EQ(Checks(d), c.checks);
        }
        // The running preview keeps the flags of the last Refresh.
        EXPECT_EQ(d.m_animator.m_dwFlags, keep | 0x8);
        Click(d, 1020); // Scroll, then Escape
        testsupport::PressKey(d.GetDlgItem(1013), "Escape");
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(EffectTable.flags[0], keep | EFFECT_SCROLL);
}

TEST_F(EffectDialogTest, TypedValuesReachTheRowThroughRefreshOrTheQuestionOnClose) {
    // DX 3, Interval 250 and Single Cycle off typed into ENDAPP's row; then
    // the editor is closed. "Close" and Enter ask "Apply the typed values?"
    // while the fields differ from the row: Apply stores them, Discard keeps
    // the row as the last Refresh stored it, Cancel keeps the editor open
    // (Escape then ends it). Escape and the close box never ask.
    struct Case {
        const char* how; // how the editor is closed
        bool refreshFirst;
        int answer; // to the question; 0: none is asked
        bool stored;
        int result;
    };
    const std::vector<Case> cases = {
        {"Close", false, IDNO, false, IDOK},         {"Close", false, IDYES, true, IDOK},
        {"Close", false, IDCANCEL, false, IDCANCEL}, {"Close", true, 0, true, IDOK},
        {"Enter", false, IDNO, false, IDOK},         {"Enter", false, IDYES, true, IDOK},
        {"Escape", true, 0, true, IDCANCEL},         {"Escape", false, 0, false, IDCANCEL},
        {"close box", false, 0, false, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.refreshFirst ? " after Refresh" : "") + ", answer " +
                     std::to_string(c.answer));
        EffectTableRestoreDefaults();
        EffectSetFileName(6, kStandardFileName);
        host.messages.clear();
        if (c.answer != 0)
            host.QueueMessageAnswer(c.answer);
        const int result = RunEditor(6, [&](CEffectDlg& d) {
            Type(d, 1013, "3");
            Type(d, 1023, "250");
            Click(d, 1026); // Single Cycle off
            if (c.refreshFirst)
                Click(d, 1024);
            const HWND dx = d.GetDlgItem(1013);
            if (std::string(c.how) == "Close")
                Click(d, IDOK);
            else if (std::string(c.how) == "Enter")
                testsupport::PressKey(dx, "Return");
            else if (std::string(c.how) == "Escape")
                testsupport::PressKey(dx, "Escape");
            else
                testsupport::CloseWindow(d.Window());
            EXPECT_EQ(d.IsOpen(), c.answer == IDCANCEL);
            if (d.IsOpen())
                testsupport::PressKey(dx, "Escape");
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(result, c.result);
        if (c.answer != 0) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, "Apply the typed values?");
            EXPECT_EQ(host.messages[0].flags & MB_TYPEMASK, MB_APPLYDISCARDCANCEL);
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
        EXPECT_EQ(EffectTable.dx[6], c.stored ? 3 : 1);
        EXPECT_EQ(EffectTable.interval[6], c.stored ? 250u : 100u);
        EXPECT_EQ(EffectTable.flags[6] & EFFECT_SINGLE_CYCLE, c.stored ? 0u : EFFECT_SINGLE_CYCLE);
        EXPECT_EQ(EffectTable.flags[6] & EFFECT_FLIP, EFFECT_FLIP);
        EXPECT_STREQ(EffectTable.fileName[6], "(Standard)");
    }
}

TEST_F(EffectDialogTest, OpeningAndClosingKeepsTheRowWithAFreshName) {
    char* before = EffectTable.fileName[2];
    RunEditor(2, [&](CEffectDlg& d) { Click(d, IDOK); });
    EXPECT_NE(EffectTable.fileName[2], before);
    EXPECT_STREQ(EffectTable.fileName[2], "(Standard)");
    EXPECT_EQ(EffectTable.flags[2], EFFECT_FLIP);
    EXPECT_EQ(EffectTable.dx[2], 1);
    EXPECT_EQ(EffectTable.dy[2], 0);
    EXPECT_EQ(EffectTable.interval[2], 100u);
    EXPECT_EQ(EffectTable.width[2], 5u);
    EXPECT_EQ(EffectTable.height[2], 5u);
}

TEST_F(EffectDialogTest, AFailedFieldIsReportedAndRefreshStoresTheMembersAsTheyWere) {
    const std::string path = dir() + "/not-there.bmp";
    RunEditor(0, [&](CEffectDlg& d) {
        // A good Refresh first, so that the members differ from the defaults.
        Type(d, 1013, "2");
        Type(d, 1015, "3");
        Type(d, 1023, "150");
        Type(d, 1027, "7");
        Type(d, 1028, "6");
        Click(d, 1026);
        Click(d, 1024);
        ASSERT_TRUE(host.messages.empty());
        Tick(d, 3);

        Type(d, 1012, path);
        Type(d, 1013, "abc");
        Type(d, 1015, "9");
        Type(d, 1023, "300");
        Type(d, 1027, "8");
        Type(d, 1028, "8");
        Click(d, 1026);
        Click(d, 1024);
        EXPECT_EQ(d.GetFocusId(), 1013);
        EXPECT_EQ(d.m_animator.m_nViewX, 0) << "the preview restarted";
        EXPECT_EQ(d.m_animator.m_nStepCount, 0u);
        EXPECT_EQ(host.TimerInterval(d, CEffectDlg::PREVIEW_TIMER_ID), 150u);
        EXPECT_EQ(d.m_animator.m_hFrame, nullptr) << "the path does not load";

        // "Close" fails the same way and keeps the editor open.
        Click(d, IDOK);
        EXPECT_TRUE(d.IsOpen());
    });
    ASSERT_EQ(host.messages.size(), 2u);
    for (const auto& m : host.messages) {
        EXPECT_EQ(m.text, kNotAnInteger);
        EXPECT_EQ(m.caption, AppName());
    }
    EXPECT_STREQ(EffectTable.fileName[0], path.c_str());
    EXPECT_EQ(EffectTable.dx[0], 2);
    EXPECT_EQ(EffectTable.dy[0], 3);
    EXPECT_EQ(EffectTable.interval[0], 150u);
    EXPECT_EQ(EffectTable.width[0], 7u);
    EXPECT_EQ(EffectTable.height[0], 6u);
    EXPECT_EQ(EffectTable.flags[0], EFFECT_ZOOM | EFFECT_SINGLE_CYCLE);
}

TEST_F(EffectDialogTest, MinusSignsFailTheUnsignedFieldsOnly) {
    struct Case {
        int id;
        const char* message; // null: accepted
        LONG TableDx, TableDy;
        DWORD interval, width, height;
    };
    const std::vector<Case> cases = {
        {1013, nullptr, -3, 0, 100, 5, 5},
        {1015, nullptr, 1, -3, 100, 5, 5},
        {1023, kNotAPositiveInteger, 1, 0, 100, 5, 5},
        {1027, kNotAPositiveInteger, 1, 0, 100, 5, 5},
        {1028, kNotAPositiveInteger, 1, 0, 100, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EffectTableRestoreDefaults();
        host.messages.clear();
        RunEditor(4, [&](CEffectDlg& d) {
            Type(d, c.id, "-3");
            Click(d, 1024);
            if (c.message != nullptr) {
                EXPECT_EQ(d.GetFocusId(), c.id);
            }
        });
        if (c.message == nullptr) {
            EXPECT_TRUE(host.messages.empty());
        } else {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, c.message);
        }
        EXPECT_EQ(EffectTable.dx[4], c.TableDx);
        EXPECT_EQ(EffectTable.dy[4], c.TableDy);
        EXPECT_EQ(EffectTable.interval[4], c.interval);
        EXPECT_EQ(EffectTable.width[4], c.width);
        EXPECT_EQ(EffectTable.height[4], c.height);
    }
}

TEST_F(EffectDialogTest, FileFieldIsLimitedAndBrowsesForBmpFiles) {
    const std::string chosen = dir() + "/chosen.bmp";
    host.QueueFileAnswer(chosen);
    RunEditor(5, [&](CEffectDlg& d) {
        testsupport::Type(d.GetDlgItem(1012), std::string(300, 'x'));
        EXPECT_EQ(d.GetDlgItemText(1012).size(), 255u);
        const HWND browse = testsupport::NextInTabOrder(d.GetDlgItem(1012));
        ASSERT_EQ(browse, d.m_editFile.Button());
        testsupport::Click(browse);
        EXPECT_EQ(d.GetDlgItemText(1012), chosen);
        Click(d, 1024);
    });
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_FALSE(host.fileRequests[0].save);
    EXPECT_EQ(host.fileRequests[0].request.filter,
              "Pictures (*.bmp;*.png;*.gif;*.jpg;*.jpeg)|*.bmp;*.png;*.gif;*.jpg;*.jpeg|"
              "BMP files (*.bmp)|*.bmp|All Files (*.*)|*.*||");
    EXPECT_STREQ(EffectTable.fileName[5], chosen.c_str());
}
