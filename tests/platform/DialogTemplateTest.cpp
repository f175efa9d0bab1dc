// Dialog templates: the text form, its errors, and the program's four
// templates as the resources hold them.
#include "platform/ui/DialogTemplate.h"

#include "platform/ui/WindowDefs.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

TEST(DialogTemplate, ParsesHeaderAndControlsInOrder) {
    const auto parsed = ParseDialogTemplate(
        "// a comment line\n"
        "DIALOG IDD_SAMPLE 42\n"
        "CAPTION \"Say \\\"hi\\\"\"\n"
        "FONT 9, \"Some Font\"\n"
        "POSITION 3, 4\n"
        "SIZE 100, 50\n"
        "STYLE WS_POPUP | WS_CAPTION | 0x40\n"
        "EXSTYLE WS_EX_APPWINDOW\n"
        "BEGIN\n"
        "  BUTTON 1, \"OK\", 1, 2, 30, 14, BS_DEFPUSHBUTTON | WS_TABSTOP // trailing comment\n"
        "  STATIC -1, \"two\\nlines & more\", 5, 6, 7, 8, SS_NOPREFIX\n"
        "  EDIT IDC_SECRET 0x3E9, \"\", 9, 10, 11, 12, ES_PASSWORD | WS_DISABLED\n"
        "  LISTBOX 1010, \"\", 0, 0, 20, 20, LBS_SORT | LBS_NOTIFY\n"
        "END\n");
    // The result is dereferenced next, so the test must end here when parsing failed, and it
    // prints the parser's error.
    ASSERT_TRUE(parsed.dialog) << parsed.error;
    const DialogTemplate& d = *parsed.dialog;
    EXPECT_EQ(d.resourceId, 42u);
    EXPECT_EQ(d.name, "IDD_SAMPLE");
    EXPECT_EQ(d.caption, "Say \"hi\"");
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.fontName, "Some Font");
    EXPECT_EQ(std::vector<int>({d.x, d.y, d.cx, d.cy}), std::vector<int>({3, 4, 100, 50}));
    // The bare number 0x40 is the value of DS_SETFONT, so numbers and style names can be mixed in
    // one list and are combined with OR.
    EXPECT_EQ(d.style, WS_POPUP | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ(d.exStyle, WS_EX_APPWINDOW);
    ASSERT_EQ(d.controls.size(), 4u);
    EXPECT_EQ(d.controls[0].kind, ControlKind::Button);
    EXPECT_EQ(d.controls[0].style, BS_DEFPUSHBUTTON | WS_TABSTOP);
    // Negative ids are kept as written; -1 is the customary id of a label that no code looks up.
    EXPECT_EQ(d.controls[1].id, -1);
    EXPECT_EQ(d.controls[1].text, "two\nlines & more");
    EXPECT_EQ(d.controls[0].name, "") << "the name is optional";
    // The id may be preceded by a symbolic name and may be hexadecimal: "IDC_SECRET 0x3E9" gives
    // the name IDC_SECRET and the id 1001.
    EXPECT_EQ(d.controls[2].id, 1001);
    EXPECT_EQ(d.controls[2].name, "IDC_SECRET");
    EXPECT_EQ(
        std::vector<int>({d.controls[2].x, d.controls[2].y, d.controls[2].cx, d.controls[2].cy}),
        std::vector<int>({9, 10, 11, 12}));
    EXPECT_EQ(d.controls[3].kind, ControlKind::ListBox);
}

TEST(DialogTemplate, ReportsTheLineOfEachError) {
    const std::string head = "DIALOG 1\nSIZE 10, 10\nBEGIN\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {head + "BUTTON 1, \"x\", 1, 2, 3, 4, WS_NOSUCH\nEND\n", "line 4: unknown style WS_NOSUCH"},
        {head + "BUTTON 1, \"x\", 1, 2, 3, WS_TABSTOP\nEND\n", "line 4: expected a number"},
        {head + "BUTTON 1, \"x\", 1, 2, 3\nEND\n", "line 4: missing ','"},
        {head + "SLIDER 1, \"x\", 1, 2, 3, 4, 0\nEND\n", "line 4: unknown item SLIDER"},
        {head + "STATIC 1, \"open, 1, 2, 3, 4, 0\nEND\n", "line 4: unterminated text"},
        {head + "STATIC 1, \"a\\q\", 1, 2, 3, 4, 0\nEND\n", "line 4: unknown escape \\q"},
        {head + "STATIC 1x, \"a\", 1, 2, 3, 4, 0\nEND\n", "line 4: bad number"},
        {head + "STATIC 1, \"a\", 1, 2, 3, 4, 0 0\nEND\n", "line 4: expected '|' between styles"},
        {head + "STATIC 1, \"a\", 1, 2, 3, 4, 0\n", "line 4: missing END"},
        {head + "STATIC IDC_A, \"a\", 1, 2, 3, 4, 0\nEND\n", "line 4: expected a number"},
        {head + "STATIC IDC_A IDC_B 1, \"a\", 1, 2, 3, 4, 0\nEND\n", "line 4: expected a number"},
        {"DIALOG IDD_X\nSIZE 1, 1\nBEGIN\nEND\n", "line 1: missing a number"},
        {head + "END\nEND\n", "line 5: text after END"},
        {"DIALOG 1\nSIZE 10, 10\nEND\n", "line 3: END without BEGIN"},
        {"DIALOG 1\nBEGIN\nEND\n", "the dialog has no SIZE"},
        {"CAPTION \"x\" 5\nSIZE 1, 1\nBEGIN\nEND\n",
         "line 1: unexpected text at the end of the line"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseDialogTemplate(c.text);
        EXPECT_FALSE(parsed.dialog) << c.text;
        EXPECT_EQ(parsed.error, c.error) << c.text;
    }
}

TEST(DialogTemplate, ProgramTemplatesAreResources) {
    struct Case {
        UINT id;
        std::string caption;
        int cx, cy;
        std::size_t controls;
    };
    // The sizes are in dialog units and the last column is the number of controls, so adding or
    // removing a control in a resource means changing its row here.
    const std::vector<Case> cases = {
        {100, "About Tessaly", 235, 116, 5},
        {102, "", 385, 313, 47},
        {129, "Dialog Effects", 239, 148, 3},
        {130, "Dialog", 311, 181, 24}, // 23 and the picture note
    };
    for (const Case& c : cases) {
        const auto d = LoadDialogTemplate(c.id);
        ASSERT_TRUE(d) << c.id;
        EXPECT_EQ(d->resourceId, c.id);
        // An empty caption in the table means that it is not compared here; template 102 has one,
        // and the next test checks how it begins.
        if (!c.caption.empty()) {
            EXPECT_EQ(d->caption, c.caption);
        }
        EXPECT_EQ(d->cx, c.cx) << c.id;
        EXPECT_EQ(d->cy, c.cy) << c.id;
        EXPECT_EQ(d->controls.size(), c.controls) << c.id;
        EXPECT_EQ(d->pointSize, 8);
        EXPECT_EQ(d->fontName, "MS Sans Serif");
        EXPECT_TRUE(d->style & DS_MODALFRAME);
        EXPECT_TRUE(d->style & WS_SYSMENU);
        EXPECT_FALSE(d->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << c.id;
        // A control without WS_CHILD or WS_VISIBLE in its own line would fail here, because the
        // text form must spell out both styles.
        for (const ControlTemplate& control : d->controls)
            EXPECT_EQ(control.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    }
    // An id without a resource gives an empty result, not a template with default values.
    EXPECT_FALSE(LoadDialogTemplate(101));
}

TEST(DialogTemplate, MainTemplateOrderIsTheTabOrder) {
    const auto d = LoadDialogTemplate(102);
    ASSERT_TRUE(d);
    std::vector<std::string> order;
    // Labels are listed by their text and the other controls by their id, so the list shows that
    // each label stands directly before the control it describes.
    for (const ControlTemplate& c : d->controls)
        order.push_back(c.kind == ControlKind::Static ? c.text : std::to_string(c.id));
    // The list has 47 entries, the control count given for template 102 above. The empty string
    // among the last ones is a static control without text.
    const std::vector<std::string> expected = {
        "1", "2", "Description:", "1001", "Created by:", "1002", "Password:", "1003",
        "Bitmap:", "1004", "1005", "Colors:", "1006", "1007", "Metrics:", "1010", "1011",
        "Fonts:", "1012", "1013", "Settings:", "1014", "1015", "1008", "Toolbars:", "1016", "1017",
        "Item Pics:", "1018", "1019", "Menu Pics:", "1020", "1021", "Large AVI:", "1022", "1023",
        "Small AVI:", "1024", "1025",
        // The project controls with "Preview Style...", the line for the
        // outcome and the two that write again come after.
        "1026", "1027", "1028", "1029", "1033", "", "1031", "1032"};
    EXPECT_EQ(order, expected);
    // rfind with position 0 matches only at the start, so this tests a prefix and leaves the rest
    // of the caption free.
    EXPECT_EQ(d->caption.rfind("Corvane Style File Compiler", 0), 0u);
    EXPECT_EQ(d->exStyle, WS_EX_APPWINDOW);
}
