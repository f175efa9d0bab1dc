// Projects in the main dialog: opening and saving the manifest the batch
// compiler reads, the title with its unsaved mark, the question before
// changes are lost (Escape, Cancel, the close box, Open), recent projects,
// the command line's file, dropped files, and a saved project compiling
// into the same bytes as "Write Style File".
#include "CompileDialogFixture.h"
#include "manifest/ManifestInputs.h"
#include "manifest/ManifestParser.h"
#include "platform/ui/WindowDefs.h"
#include "support/PictureFiles.h"
#include "support/UiDriver.h"

#include <nlohmann/json.hpp>

using namespace platform;
using apptest::CompileTest;
using apptest::Sep;
using testing_cfb::ReadWholeFile;

namespace {

// Runs projects through the main dialog against real files in the test's folder and compares
// titles, boxes, saved JSON and compiled bytes. ProjectTest writes one small manifest,
// harbour.json; a test queues the host's answers in the order the dialogs will ask, works the
// dialog inside RunMain, then reads the files back. The effect table is global and outlives a
// dialog, so tests that must show that values come from a file reset it with
// EffectTableRestoreDefaults first. The compile tests also read the manifest through
// ManifestParser, pass it to CompileStyle and expect the same bytes as the dialog's.
constexpr char kCaption[] = "Corvane Style File Compiler";

// The project file at `path` as JSON; an object with nothing in it when the
// file does not parse as one.
nlohmann::json jsonOf(const std::string& path) {
    // With exceptions switched off a syntax error gives a discarded value, for which is_object()
    // is false. A broken file and one holding an array therefore both end as {}, and the caller's
    // checks fail instead of an exception leaving the test.
    nlohmann::json parsed = nlohmann::json::parse(ReadWholeFile(path), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

// A text member of a project file; empty when it is missing or not a text.
std::string textOf(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void pressKey(CTessalyDlg& d, int id, const std::string& keys) {
    d.GotoDlgCtrl(id);
    testsupport::PressKey(d.GetDlgItem(id), keys);
}

void dropOn(HWND target, const std::string& path) {
    EXPECT_TRUE(testsupport::DropFiles(target, {path}));
}

} // namespace

// Adds a project to the compile fixture. Its manifest names a picture and a text file that
// writeProject also creates, by paths relative to the root folder, and sets one effect value, so
// that loading has to resolve paths and saving has to keep the effect.
class ProjectTest : public CompileTest {
protected:
    std::string project() const { return root() + Sep("/harbour.json"); }

    // A project with relative paths, a text and one changed effect.
    void writeProject(const std::string& extra = "") {
        // create_directories accepts folders that exist, which lets a test call writeProject again
        // to put the manifest back, as the leaving test does for each row.
        std::filesystem::create_directories(root() + Sep("/pics"));
        std::filesystem::create_directories(root() + Sep("/elsewhere"));
        component("pics/main.bmp", "BM main");
        component("colors.txt", "Face:1,2,3");
        // extra is pasted in after the effects object and before the closing brace, so it must be
        // empty or begin with a comma. A failed ASSERT_TRUE here leaves this helper only; the
        // calling test goes on.
        ASSERT_TRUE(
            testing_cfb::WriteWholeFile(project(), R"({ "description": "Harbour", "creator": "Ann",
                "bitmap": "pics/main.bmp", "colors": "colors.txt",
                "effects": { "WARN": { "interval": 250 } })" +
                                                       extra + "}"));
    }
};

TEST_F(ProjectTest, OpenShowsTheProjectAndSaveWritesItBack) {
    writeProject();
    host.QueueFileAnswer(project());
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        // rfind(text, 0) == 0 asks whether the title starts with the text; what may follow is left
        // open.
        EXPECT_EQ(d.GetWindowText().rfind(kCaption, 0), 0u);
        pressKey(d, CTessalyDlg::IDC_DESCRIPTION, "Ctrl+O");
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION), "Harbour");
        // The manifest says pics/main.bmp; the field shows it joined to the folder of the project
        // file, as a full path.
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_BITMAP), root() + Sep("/pics/main.bmp"));
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_COLORS), root() + Sep("/colors.txt"));
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_FONTS), "");
        // Row 4 is WARN. The manifest gives it an interval only, so its file name keeps the
        // default.
        EXPECT_EQ(effects::EffectTable.interval[4], 250u);
        EXPECT_STREQ(effects::EffectTable.fileName[4], "(Standard)");
        EXPECT_EQ(d.GetWindowText().rfind("harbour.json - Corvane Style File Compiler", 0), 0u);
        EXPECT_FALSE(d.IsModified());

        testsupport::Type(d.GetDlgItem(CTessalyDlg::IDC_CREATOR), " B.");
        EXPECT_EQ(d.GetWindowText().rfind("harbour.json* - ", 0), 0u);
        pressKey(d, CTessalyDlg::IDC_CREATOR, "Ctrl+S");
        EXPECT_EQ(d.GetWindowText().rfind("harbour.json - ", 0), 0u);
        // Typing back what was saved, or an effect edit, shows the mark.
        effects::EffectTable.dx[0] = 3;
        // Writing to the table directly tells the dialog nothing. The hand-sent EN_CHANGE makes it
        // compare its state again and renew the title.
        d.SendCommand(CTessalyDlg::IDC_DESCRIPTION, EN_CHANGE);
        EXPECT_EQ(d.GetWindowText().rfind("harbour.json* - ", 0), 0u);
        // 1 is the value the row had when the project was saved. Going back to it clears the mark,
        // so the mark comes from comparing states and not from a flag set by the first edit.
        effects::EffectTable.dx[0] = 1;
        d.SendCommand(CTessalyDlg::IDC_DESCRIPTION, EN_CHANGE);
        EXPECT_EQ(d.GetWindowText().rfind("harbour.json - ", 0), 0u);
    });
    // Ctrl+O asked once; Ctrl+S saved into the open project without asking.
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_FALSE(host.fileRequests[0].save);
    EXPECT_TRUE(host.messages.empty());
    const nlohmann::json saved = jsonOf(project());
    EXPECT_EQ(textOf(saved, "creator"), "Ann B.");
    // The field held the full path, yet the file has the relative one again, because the picture
    // lies below the project's folder.
    EXPECT_EQ(textOf(saved, "bitmap"), "pics/main.bmp");
    // Just the value that differs from the defaults is written, not the table's other rows or
    // WARN's other values.
    EXPECT_EQ(saved.value("effects", nlohmann::json()),
              nlohmann::json({{"WARN", {{"interval", 250}}}}));

    // Reopened in a fresh dialog, the project is what was saved.
    effects::EffectTableRestoreDefaults();
    // With the table reset just before, the 250 checked below has to come from the file.
    host.QueueFileAnswer(project());
    CTessalyDlg again;
    RunMain(again, [&](CTessalyDlg& d) {
        d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_CREATOR), "Ann B.");
        EXPECT_EQ(effects::EffectTable.interval[4], 250u);
    });
}

TEST_F(ProjectTest, SaveAsStoresPathsFromTheProjectsFolderAndKeepsUnknownKeys) {
    writeProject(R"(, "formatVersion": 7, "future": { "a": [1, 2] })");
    const std::string copy = outDir() + Sep("/copy");
    host.QueueFileAnswer(project());
    host.QueueFileAnswer(copy);
    const std::string outside = component("elsewhere/fonts.txt", "F");
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
        d.SetDlgItemText(CTessalyDlg::IDC_FONTS, outside);
        d.SetDlgItemText(CTessalyDlg::IDC_SETTINGS, outDir() + Sep("/sub/settings.txt"));
        pressKey(d, CTessalyDlg::IDC_FONTS, "Ctrl+Shift+S");
        EXPECT_EQ(d.GetWindowText().rfind("copy.json - ", 0), 0u);
    });
    ASSERT_EQ(host.fileRequests.size(), 2u);
    EXPECT_TRUE(host.fileRequests[1].save);
    EXPECT_EQ(host.fileRequests[1].request.defaultExt, "json");
    EXPECT_EQ(host.fileRequests[1].request.initialFile, "harbour.json");
    const nlohmann::json saved = jsonOf(copy + ".json");
    EXPECT_EQ(saved.value("formatVersion", nlohmann::json()), 7);
    const nlohmann::json future = saved.value("future", nlohmann::json::object());
    EXPECT_TRUE(future.is_object() && future.contains("a") && future["a"].is_array() &&
                future["a"].size() == 2u)
        << future.dump();
    // The new project lies in the output folder. settings.txt is below that folder and is stored
    // relative; fonts.txt and main.bmp lie outside it and are stored as full paths, although the
    // bitmap was relative in harbour.json.
    EXPECT_EQ(textOf(saved, "settings"), "sub/settings.txt");
    EXPECT_EQ(textOf(saved, "fonts"), outside);
    EXPECT_EQ(textOf(saved, "bitmap"), root() + Sep("/pics/main.bmp"));
    EXPECT_EQ(app::Project::Recent(), (std::vector<std::string>{copy + ".json", project()}));
}

// Escape, "Cancel" and the close box: no question without changes; with
// changes the answer decides. Each row: how the dialog is left, whether a
// field was changed, the answer, and whether the dialog ended.
TEST_F(ProjectTest, LeavingWithChangesAsksFirst) {
    // answer matters only where change is true; the 0 in the other rows is not queued. ends tells
    // whether the dialog closed, saved whether the file on disk holds the new description.
    struct Case {
        const char* what;
        std::function<void(CTessalyDlg&)> leave;
        bool change;
        int answer;
        bool ends;
        bool saved;
    };
    const auto escape = [](CTessalyDlg& d) {
        pressKey(d, CTessalyDlg::IDC_BITMAP, "Escape");
    };
    const auto cancel = [](CTessalyDlg& d) { d.SendCommand(IDCANCEL, BN_CLICKED); };
    const auto closeBox = [](CTessalyDlg& d) { testsupport::CloseWindow(d.Window()); };
    const Case cases[] = {
        {"Escape, nothing changed", escape, false, 0, true, false},
        {"Cancel, nothing changed", cancel, false, 0, true, false},
        {"close box, nothing changed", closeBox, false, 0, true, false},
        {"Escape, Cancel answered", escape, true, IDCANCEL, false, false},
        {"Escape, Discard answered", escape, true, IDNO, true, false},
        {"Cancel, Save answered", cancel, true, IDYES, true, true},
        {"close box, Cancel answered", closeBox, true, IDCANCEL, false, false},
        {"close box, Discard answered", closeBox, true, IDNO, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The manifest is written afresh for each row, because the row answered with Save leaves
        // the description changed in the file and would spoil the last check of the rows after it.
        writeProject();
        host.messages.clear();
        host.QueueFileAnswer(project());
        if (c.change)
            host.QueueMessageAnswer(c.answer);
        bool ended = false;
        CTessalyDlg dlg;
        RunMain(dlg, [&](CTessalyDlg& d) {
            d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
            if (c.change)
                d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "changed");
            c.leave(d);
            // Read inside the script: once RunMain has returned the dialog is closed in any case
            // and the difference is lost.
            ended = !d.IsOpen();
        });
        EXPECT_EQ(ended, c.ends);
        ASSERT_EQ(host.messages.size(), c.change ? 1u : 0u);
        if (c.change) {
            EXPECT_EQ(host.messages[0].text, "Save changes?");
            EXPECT_EQ(host.messages[0].flags, MB_SAVEDISCARDCANCEL | MB_ICONQUESTION);
            EXPECT_EQ(host.messages[0].caption, AppName());
        }
        EXPECT_EQ(textOf(jsonOf(project()), "description") == "changed", c.saved);
    }
}

TEST_F(ProjectTest, SaveOfAnUntitledProjectThatIsCancelledKeepsTheDialogOpen) {
    // Two answers for two steps: Yes to saving, then a cancelled save dialog, which comes up
    // because the project has no path yet. Giving up the save also gives up the leaving, so the
    // text is not lost.
    host.QueueMessageAnswer(IDYES);
    host.QueueFileAnswer(std::nullopt);
    bool open = false;
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        testsupport::Type(d.GetDlgItem(CTessalyDlg::IDC_DESCRIPTION), "unsaved");
        EXPECT_EQ(d.GetWindowText().rfind("Untitled* - Corvane", 0), 0u);
        pressKey(d, CTessalyDlg::IDC_DESCRIPTION, "Escape");
        open = d.IsOpen();
    });
    EXPECT_TRUE(open);
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_TRUE(host.fileRequests[0].save);
}

TEST_F(ProjectTest, UnopenableFilesAreToldWithTheirReason) {
    // The text breaks off after a key, so the parser fails; the second path names a file that does
    // not exist. Both must be reported alike.
    const std::string broken = component("broken.json", "{ \"description\": ");
    const std::string missing = root() + Sep("/missing.json");
    for (const std::string& path : {broken, missing}) {
        SCOPED_TRACE(path);
        host.messages.clear();
        CTessalyDlg dlg;
        // The start file has to be set before RunMain, since the dialog opens it while starting
        // and the script already sees the outcome.
        dlg.m_strStartFile = path;
        RunMain(dlg, [&](CTessalyDlg& d) {
            EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION), "");
            EXPECT_EQ(d.GetWindowText().rfind(kCaption, 0), 0u);
        });
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "Couldn't open " + path);
        EXPECT_EQ(host.messages[0].detail.rfind(path + ":", 0), 0u) << host.messages[0].detail;
        EXPECT_GT(host.messages[0].detail.size(), path.size() + 3);
    }
}

TEST_F(ProjectTest, CommandLineFileAndDroppedFilesOpen) {
    writeProject();
    const std::string dropped = component("dropped.bmp", "BM");
    CTessalyDlg dlg;
    dlg.m_strStartFile = project();
    RunMain(dlg, [&](CTessalyDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION), "Harbour");
        // On a path field: the field takes the path.
        dropOn(d.GetDlgItem(CTessalyDlg::IDC_TOOLBARS), dropped);
        // A drop on the field fills it without a question; the single message counted below
        // belongs to the drop on the window.
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_TOOLBARS), dropped);
        // On the window: the project opens (after the question: Discard).
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "edited");
        host.QueueMessageAnswer(IDNO);
        dropOn(d.Window(), project());
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION), "Harbour");
        // harbour.json names no toolbars, so opening it empties the field: a loaded project
        // replaces the whole state and is not merged into it.
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_TOOLBARS), "");
    });
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Save changes?");
}

TEST_F(ProjectTest, RecentProjectsReopen) {
    writeProject();
    const std::string second = outDir() + Sep("/second.json");
    host.QueueFileAnswer(project());
    host.QueueFileAnswer(second);
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SendCommand(CTessalyDlg::IDC_RECENT, BN_CLICKED); // nothing yet
        d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
        d.SendCommand(CTessalyDlg::IDC_SAVE_AS, BN_CLICKED);
        // Choices count from 1. The list then holds second.json, just saved, and harbour.json, so
        // 2 picks harbour.json.
        host.QueueMenuChoice(2);
        d.SendCommand(CTessalyDlg::IDC_RECENT, BN_CLICKED);
        EXPECT_EQ(d.GetWindowText().rfind("harbour.json - ", 0), 0u);
    });
    ASSERT_EQ(host.menus.size(), 2u);
    ASSERT_EQ(host.menus[0].size(), 1u);
    EXPECT_FALSE(host.menus[0][0].enabled);
    ASSERT_EQ(host.menus[1].size(), 2u);
    EXPECT_EQ(host.menus[1][0].text, "&1 " + second);
    EXPECT_EQ(host.menus[1][1].text, "&2 " + project());
    EXPECT_EQ(app::Project::Recent(), (std::vector<std::string>{project(), second}));

    // A project named relative to the current folder is remembered whole.
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back below for the tests that
    // follow.
    std::filesystem::current_path(outDir());
    CTessalyDlg relative;
    relative.m_strStartFile = "second.json";
    RunMain(relative, [&](CTessalyDlg& d) { EXPECT_EQ(d.CurrentProject().Path(), second); });
    std::filesystem::current_path(before);
    // second.json was turned into its full path before it was listed; stored as given it would be
    // a third entry.
    EXPECT_EQ(app::Project::Recent(), (std::vector<std::string>{second, project()}));
}

// A project saved by the dialog and compiled the way the batch compiler does
// gives the bytes of "Write Style File" for the same state.
TEST_F(ProjectTest, SavedProjectCompilesToTheSameBytes) {
    writeProject();
    const std::string saved = outDir() + Sep("/saved.json");
    host.QueueFileAnswer(project());
    host.QueueFileAnswer(saved);
    host.QueueFileAnswer(output());
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
        // Both changes are made in the table behind the dialog, so the saved project has to pick
        // them up from there to compile alike.
        effects::EffectTable.flags[7] = 0x10001;
        effects::EffectSetFileName(1, (root() + Sep("/pics/main.bmp")).c_str());
        d.SendCommand(CTessalyDlg::IDC_SAVE_AS, BN_CLICKED);
        pressEnter(d);
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_STATUS).rfind("Wrote " + output() + " (", 0),
                  0u);
    });
    EXPECT_TRUE(host.messages.empty());
    // The table is reset so that the second compile cannot draw on what the dialog left; it gets
    // its effects from the manifest.
    effects::EffectTableRestoreDefaults();
    manifest::StyleManifest manifest = manifest::StyleManifest::Defaults();
    std::string error;
    ASSERT_TRUE(manifest::ManifestParser::ReadFile(saved, manifest, error)) << error;
    const std::string batch = outDir() + Sep("/batch.style");
    ASSERT_EQ(stylefile::CompileStyle(manifest.fields, manifest.effects, batch).outcome,
              stylefile::CompileOutcome::Success);
    // The two files have different names, so equal bytes also show that the output name is not
    // written into the file.
    EXPECT_EQ(ReadWholeFile(batch), ReadWholeFile(output()));
}

// A project's object forms give the dialog's compile their options: a
// picture of another size, fitted by the project, is written as the batch
// compiler writes it from the same manifest.
TEST_F(ProjectTest, TheProjectsConversionOptionsReachWriteStyleFile) {
    writeProject();
    picturetest::PngShape wide;
    // The main picture is 480x372, so 960 is twice the width and needs the fit option; the height
    // already matches.
    wide.width = 960;
    wide.height = 372;
    wide.kind = picturetest::PngKind::Rgb;
    const picturetest::Bytes png = picturetest::PngFile(wide);
    component("pics/wide.png", std::string(png.begin(), png.end()));
    ASSERT_TRUE(testing_cfb::WriteWholeFile(
        project(), R"({"bitmap": {"source": "pics/wide.png", "fit": "crop", "rgb": "565"}})"));
    host.QueueFileAnswer(project());
    host.QueueFileAnswer(output());
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
        pressEnter(d);
    });
    EXPECT_TRUE(host.messages.empty());
    effects::EffectTableRestoreDefaults();
    manifest::StyleManifest manifest = manifest::StyleManifest::Defaults();
    std::string error;
    ASSERT_TRUE(manifest::ManifestParser::ReadFile(project(), manifest, error)) << error;
    stylefile::CompileOptions options;
    // The conversion options are not part of manifest.fields and have to be handed over
    // separately; leaving them out is what makes the last compile fail.
    options.conversions = manifest::CompileConversions(manifest);
    const std::string batch = outDir() + Sep("/batch.style");
    ASSERT_EQ(stylefile::CompileStyle(manifest.fields, manifest.effects, batch, options).outcome,
              stylefile::CompileOutcome::Success);
    EXPECT_EQ(ReadWholeFile(batch), ReadWholeFile(output()));
    // Without the options the picture is no main bitmap.
    EXPECT_EQ(stylefile::CompileStyle(manifest.fields, manifest.effects, outDir() + Sep("/plain.style"))
                  .outcome,
              stylefile::CompileOutcome::WriteFailed);
}

// A style file opens as a project: unpacked, after the question, into a
// folder named after it beside it; written again unchanged it gives the same
// bytes. Cancel at the question changes nothing; a broken file is named
// with the reason.
TEST_F(ProjectTest, StyleFileOpensAsAProjectAndWritesTheSameBytes) {
    writeProject();
    manifest::StyleManifest manifest = manifest::StyleManifest::Defaults();
    std::string error;
    ASSERT_TRUE(manifest::ManifestParser::ReadFile(project(), manifest, error)) << error;
    manifest.ApplyToEffectTable();
    const std::string style = outDir() + Sep("/harbour.style");
    ASSERT_EQ(stylefile::CompileStyle(manifest.fields, manifest.effects, style).outcome,
              stylefile::CompileOutcome::Success);
    // A folder with the style's name is already taken by a foreign file, so unpacking has to move
    // on to harbour-2 and leave taken.txt alone.
    std::filesystem::create_directory(outDir() + Sep("/harbour"));
    component("out/harbour/taken.txt", "already here");
    const std::string again = outDir() + Sep("/again.style");

    host.QueueFileAnswer(style);
    host.QueueMessageAnswer(IDOK);
    host.QueueFileAnswer(again);
    effects::EffectTableRestoreDefaults();
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        pressKey(d, CTessalyDlg::IDC_DESCRIPTION, "Ctrl+O");
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION), "Harbour");
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_COLORS).rfind(outDir() + Sep("/harbour-2/"), 0), 0u);
        EXPECT_EQ(effects::EffectTable.interval[4], 250u);
        EXPECT_EQ(d.CurrentProject().Path(), outDir() + Sep("/harbour-2/harbour.json"));
        EXPECT_EQ(d.GetWindowText().rfind("harbour.json - ", 0), 0u) << "named after the style";
        EXPECT_FALSE(d.IsModified());
        pressEnter(d);
    });
    ASSERT_GE(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Open harbour.style as a project?\n\nIts parts will be "
                                     "unpacked into the folder\n" +
                                         outDir() + Sep("/harbour-2"));
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(ReadWholeFile(again), ReadWholeFile(style));
    EXPECT_EQ(ReadWholeFile(outDir() + Sep("/harbour/taken.txt")), "already here");
    EXPECT_EQ(app::Project::Recent().front(), outDir() + Sep("/harbour-2/harbour.json"));
    EXPECT_FALSE(std::filesystem::exists(outDir() + Sep("/harbour-2/style.json")));

    // Opened again: the folder of the first time holds the same content and
    // is offered again, nothing unpacked anew. Once a file in it changed, a
    // new folder is.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        // The unchanged pass has to come first. This edit makes harbour-2 differ from the style,
        // after which neither harbour nor harbour-2 will do and harbour-3 is made.
        if (changed)
            component("out/harbour-2/Colors.txt", "Text:1,2,3\n");
        host.messages.clear();
        host.QueueFileAnswer(style);
        host.QueueMessageAnswer(IDOK);
        CTessalyDlg reopen;
        RunMain(reopen, [&](CTessalyDlg& d) {
            d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
            EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION), "Harbour");
            EXPECT_EQ(d.CurrentProject().Path(),
                      outDir() +
                          Sep(changed ? "/harbour-3/harbour.json" : "/harbour-2/harbour.json"));
        });
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text,
                  changed ? "Open harbour.style as a project?\n\nIts parts will be unpacked into "
                            "the folder\n" +
                                outDir() + Sep("/harbour-3")
                          : "Open harbour.style as a project?\n\nIts parts were unpacked before "
                            "into the folder\n" +
                                outDir() + Sep("/harbour-2"));
        EXPECT_EQ(std::filesystem::exists(outDir() + Sep("/harbour-3")), changed);
    }
    // harbour-2 still differs from the style, so accepting the question again would make a new
    // harbour-3. With the folder removed here, its absence later shows that Cancel unpacked
    // nothing.
    std::filesystem::remove_all(outDir() + Sep("/harbour-3"));

    // Cancel at the question, then a file that is no style.
    const std::string broken = component("broken.style", "not a zlib stream");
    host.messages.clear();
    host.QueueFileAnswer(style);
    host.QueueMessageAnswer(IDCANCEL);
    host.QueueFileAnswer(broken);
    CTessalyDlg other;
    RunMain(other, [&](CTessalyDlg& d) {
        d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION), "");
        d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
        EXPECT_EQ(d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION), "");
    });
    EXPECT_FALSE(std::filesystem::exists(outDir() + Sep("/harbour-3")));
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[2].text, "Couldn't open " + broken);
    EXPECT_EQ(host.messages[2].detail.rfind(broken + ":", 0), 0u) << host.messages[2].detail;
}

// A hand-written project, one field changed in the dialog and saved: the
// file keeps its form, and exactly the line of that field differs.
TEST_F(ProjectTest, SaveChangesOnlyTheLineOfTheChangedField) {
    writeProject();
    // One-line objects, a one-line array and two keys the dialog has no field for, $schema and
    // future, could be lost or laid out anew if the save wrote the file from the dialog's state.
    const std::string handWritten =
        "{\n"
        "  \"$schema\": \"/usr/share/tessaly/manifest.schema.json\",\n"
        "  \"description\": \"Harbour\",\n"
        "  \"creator\": \"Ann\",\n"
        "  \"bitmap\": \"pics/main.bmp\",\n"
        "  \"colors\": \"colors.txt\",\n"
        "  \"future\": [1, 2],\n"
        "  \"effects\": {\n"
        "    \"TIP\": { \"style\": \"Bitmap\", \"animation\": \"Scroll\", \"trail\": true },\n"
        "    \"WARN\": { \"interval\": 250 }\n"
        "  }\n"
        "}\n";
    ASSERT_TRUE(testing_cfb::WriteWholeFile(project(), handWritten));
    host.QueueFileAnswer(project());
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SendCommand(CTessalyDlg::IDC_OPEN, BN_CLICKED);
        // Row 7 is TIP. Its style, animation and trail together give one flags word, which shows
        // that the effects were read and not just carried along as text.
        EXPECT_EQ(effects::EffectTable.flags[7], 0x10005u);
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "Harbour at night");
        pressKey(d, CTessalyDlg::IDC_DESCRIPTION, "Ctrl+S");
    });
    std::string expected = handWritten;
    // 9 is the length of the word with its two quotes, 7 + 2. With the quotes the search finds the
    // description's value and nothing before it.
    expected.replace(expected.find("\"Harbour\""), 9, "\"Harbour at night\"");
    EXPECT_EQ(ReadWholeFile(project()), expected);
}
