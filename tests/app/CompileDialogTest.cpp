// "Write Style File" from the main dialog: the remembered folder, the save
// dialog's request, every outcome with its message, the dialog staying open
// for the next run, and the written files read back with libgsf and olefile.
#include "CompileDialogFixture.h"
#include "StyleReadback.h"
#include "app/CompileFromDialog.h"
#include "platform/ui/WindowDefs.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>

using namespace platform;
using cfb::SetStorageFaultHook;
using cfb::StorageOp;
using apptest::CompileTest;
using testing_cfb::ReadWholeFile;

namespace {

const char* const kEffectNames[] = {"ROOM",   "NETGET", "PROBLEM", "QMARK",    "WARN",   "LOGIN",
                                    "ENDAPP", "TIP",    "MENTAL",  "PSERVICE", "WIZARD", "TRAVEL"};

constexpr char kOldStyle[] = "the style file of the last run";

// The elements a style file must hold apart from the root's copy streams.
std::set<std::string> textsAndEffects() {
    std::set<std::string> names = {"Description", "Creator"};
    for (const char* effect : kEffectNames) {
        names.insert(effect);
        names.insert(std::string(effect) + "/Bitmap");
        names.insert(std::string(effect) + "/Info");
    }
    return names;
}

// "StyleDir" as Qt's own reader finds it in the settings file `path`;
// nullopt when the value is not there.
std::optional<std::string> storedStyleDir(const std::string& path) {
    QSettings file(QString::fromStdString(path), QSettings::IniFormat);
    const QVariant value = file.value(QStringLiteral("1.0/Settings/StyleDir"));
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

template <class Map> std::set<std::string> keysOf(const Map& elements) {
    std::set<std::string> keys;
    for (const auto& [name, element] : elements)
        keys.insert(name);
    return keys;
}

} // namespace

TEST_F(CompileTest, CancellingCreatesTheSettingsKeyAndNothingElse) {
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "never written");
        pressEnter(d);
        EXPECT_TRUE(d.IsOpen());
    });
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_TRUE(host.fileRequests[0].save);
    EXPECT_TRUE(std::filesystem::exists(settingsFile()));
    EXPECT_EQ(storedStyleDir(settingsFile()), std::nullopt);
    EXPECT_EQ(ReadWholeFile(settingsFile()).find("StyleDir"), std::string::npos);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(listing(tempDir()).empty());
    EXPECT_TRUE(listing(outDir()).empty());
    EXPECT_EQ(dlg.m_fields.description, "never written");
}

TEST_F(CompileTest, SaveDialogAsksWithTheFilterAndTheRememberedFolder) {
    // A folder remembered by an earlier run of the program.
    {
        QSettings file(QString::fromStdString(settingsFile()), QSettings::IniFormat);
        file.setValue(QStringLiteral("1.0/Settings/StyleDir"), QStringLiteral("/earlier/run/"));
    }
    host.QueueFileAnswer(output());
    host.QueueFileAnswer(std::nullopt);
    CTessalyDlg dlg;
    platform::HWND window = nullptr;
    RunMain(dlg, [&](CTessalyDlg& d) {
        window = d.Window();
        pressEnter(d);
        pressEnter(d);
    });
    ASSERT_EQ(host.fileRequests.size(), 2u);
    const std::string initialDirs[] = {"/earlier/run/", outDir() + "/"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& r = host.fileRequests[i];
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.request.filter, "Style files (*.style) |*.style| All Files (*.*) |*.*||");
        EXPECT_EQ(r.request.defaultExt, "style");
        EXPECT_EQ(r.request.initialDir, initialDirs[i]);
        EXPECT_EQ(r.request.initialFile, "");
        EXPECT_TRUE(r.request.overwritePrompt);
        EXPECT_EQ(r.request.owner, window);
    }
    EXPECT_EQ(storedStyleDir(settingsFile()), outDir() + "/");
    EXPECT_TRUE(host.messages.empty());
}

// Each failure through the dialog: its message in the application's box, the
// folder remembered all the same, no temporary file anywhere, the style file
// that stood at the chosen path as it was, and the dialog still open with
// its fields.
struct FailureCase {
    const char* label;
    // Called with the open dialog and the test; may change the output path.
    std::function<void(CTessalyDlg&, CompileTest&, std::string& output)> arrange;
    const char* message;
    // What the detail below the message names first: the field's label or
    // the effect, "Compound file" or "Style file".
    const char* what;
};

class CompileFailureTest : public CompileTest {
public:
    using CompileTest::component;
    using CompileTest::outDir;
    using CompileTest::root;
};

std::function<int(StorageOp, std::u16string_view)> failAt(StorageOp op, std::u16string name) {
    return [op, name](StorageOp o, std::u16string_view n) { return o == op && n == name ? 28 : 0; };
}

TEST_F(CompileFailureTest, EveryFailureIsToldAndTheDialogStaysOpen) {
    const char* kWrite = "Couldn't create Style file";
    const FailureCase cases[] = {
        {"missing component",
         [](CTessalyDlg& d, CompileTest& t, std::string&) {
             auto& self = static_cast<CompileFailureTest&>(t);
             d.SetDlgItemText(CTessalyDlg::IDC_COLORS, self.root() + "/missing/colors.txt");
         },
         kWrite, "Colors"},
        {"effect file name cleared",
         [](CTessalyDlg&, CompileTest&, std::string&) { effects::EffectSetFileName(4, ""); },
         kWrite, "Effect WARN"},
        {"effect named in the wrong case",
         [](CTessalyDlg&, CompileTest&, std::string&) {
             effects::EffectSetFileName(7, "(standard)");
         },
         kWrite, "Effect TIP"},
        {"compound file not created",
         [](CTessalyDlg&, CompileTest&, std::string&) {
             SetStorageFaultHook(failAt(StorageOp::CreateDocfile, u""));
         },
         "Couldn't create the storage file\n", "Compound file"},
        {"effect sub-storage not created",
         [](CTessalyDlg&, CompileTest&, std::string&) {
             SetStorageFaultHook(failAt(StorageOp::CreateStorage, u"TIP"));
         },
         "Couldn't create a storage\n", "Effect TIP"},
        {"output folder missing",
         [](CTessalyDlg&, CompileTest& t, std::string& out) {
             out = static_cast<CompileFailureTest&>(t).outDir() + "/none/blue.style";
         },
         "Couldn't zip Style file", "Style file"},
    };
    int n = 0;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder of its own per case, so the remembered folder cannot be
        // one that an earlier case stored.
        const std::string folder = outDir() + "/case" + std::to_string(++n);
        std::filesystem::create_directory(folder);
        std::string out = folder + "/blue.style";
        ASSERT_TRUE(testing_cfb::WriteWholeFile(out, kOldStyle));
        const std::string bitmap = component("main.bmp", "BM main picture");
        bool stayedOpen = false;
        std::string descriptionAfter;
        host.messages.clear();

        CTessalyDlg dlg;
        const int result = RunMain(dlg, [&](CTessalyDlg& d) {
            d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "a failing run");
            d.SetDlgItemText(CTessalyDlg::IDC_BITMAP, bitmap);
            c.arrange(d, *this, out);
            host.QueueFileAnswer(out);
            pressEnter(d);
            stayedOpen = d.IsOpen();
            descriptionAfter = d.GetDlgItemText(CTessalyDlg::IDC_DESCRIPTION);
        });
        SetStorageFaultHook({});
        setenv("TMPDIR", tempDir().c_str(), 1);

        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, IDCANCEL); // ended by the test, not by the failure
        EXPECT_EQ(descriptionAfter, "a failing run");
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, c.message);
        // The detail: what failed with its path, then the system's reason.
        const std::string& detail = host.messages[0].detail;
        EXPECT_EQ(detail.rfind(c.what, 0), 0u) << "detail: " << detail;
        const std::size_t reasonAt = detail.find('\n');
        ASSERT_NE(reasonAt, std::string::npos) << detail;
        EXPECT_GT(detail.size(), reasonAt + 1) << detail;
        EXPECT_EQ(host.messages[0].caption, AppName());
        EXPECT_EQ(host.messages[0].flags, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_TRUE(host.messages[0].owned);
        EXPECT_EQ(storedStyleDir(settingsFile()), out.substr(0, out.rfind('/') + 1));
        EXPECT_TRUE(listing(tempDir()).empty()) << "a temporary file was left behind";
        EXPECT_EQ(listing(folder), std::vector<std::string>{"blue.style"});
        EXPECT_EQ(ReadWholeFile(folder + "/blue.style"), kOldStyle);
    }
}

TEST_F(CompileTest, EmptyFieldsGiveTheTextsAndTheTwelveEffectsOnly) {
    host.QueueFileAnswer(output());
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        pressEnter(d);
        EXPECT_TRUE(d.IsOpen());
    });
    EXPECT_TRUE(host.messages.empty());
    std::string error;
    const auto elements = stylefile_test::ReadStyle(output(), &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(keysOf(elements), textsAndEffects());
    EXPECT_EQ(elements.at("Description").bytes, "");
    EXPECT_EQ(elements.at("Creator").bytes, "");
    for (const char* effect : kEffectNames) {
        EXPECT_TRUE(elements.at(effect).isStorage) << effect;
        // The built-in pictures are complete BMP files.
        EXPECT_EQ(elements.at(std::string(effect) + "/Bitmap").bytes.substr(0, 2), "BM") << effect;
    }
    EXPECT_EQ(elements.at("ENDAPP/Info").bytes, "34,1,0,100,5,5");
    EXPECT_TRUE(listing(tempDir()).empty());
    EXPECT_EQ(listing(outDir()), std::vector<std::string>{"blue.style"});
}

TEST_F(CompileTest, SuccessfulRunWritesEveryFieldAndShowsNothing) {
    struct Field {
        int id;
        const char* stream;
        std::string bytes;
    };
    const std::vector<Field> fields = {
        {CTessalyDlg::IDC_BITMAP, "Bitmap", std::string(5000, 'b')},
        {CTessalyDlg::IDC_TOOLBARS, "Toolbars", "BM toolbars"},
        {CTessalyDlg::IDC_LARGEAVI, "LargeAVI", std::string(70000, '\x01') + "end"},
        {CTessalyDlg::IDC_SMALLAVI, "SmallAVI", ""},
        {CTessalyDlg::IDC_ITEMPICS, "ItemPics", "BM items"},
        {CTessalyDlg::IDC_MENUPICS, "MenuPics", "BM menus"},
        {CTessalyDlg::IDC_COLORS, "Colors", "StandardBk:255,255,255\r\n"},
        {CTessalyDlg::IDC_METRICS, "Metrics", "PanelBottomMargin:15\n"},
        {CTessalyDlg::IDC_FONTS, "Fonts", "RoomName:Arial,*14,BU"},
        {CTessalyDlg::IDC_SETTINGS, "Settings", "TranspPanelBut:0"},
    };
    host.QueueFileAnswer(output());
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        testsupport::Type(d.GetDlgItem(CTessalyDlg::IDC_DESCRIPTION), "Harbour blue");
        testsupport::Type(d.GetDlgItem(CTessalyDlg::IDC_CREATOR), "Ann");
        for (const Field& f : fields)
            d.SetDlgItemText(f.id, component(std::string(f.stream) + ".bin", f.bytes));
        pressEnter(d);
        EXPECT_TRUE(d.IsOpen());
    });
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(listing(tempDir()).empty());
    EXPECT_EQ(listing(outDir()), std::vector<std::string>{"blue.style"});

    std::string error;
    const QJsonObject report = stylefile_test::ReadStyleWithOlefile(output(), &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_TRUE(report["zlib"].toObject()["complete"].toBool());
    std::map<std::string, std::string> sha;
    for (const auto& item : report["elements"].toArray()) {
        const QJsonObject e = item.toObject();
        if (e["kind"].toString() == QLatin1String("stream"))
            sha[e["path"].toString().toStdString()] = e["sha256"].toString().toStdString();
        else
            sha[e["path"].toString().toStdString()] = "storage";
    }
    std::set<std::string> expected = textsAndEffects();
    for (const Field& f : fields) {
        expected.insert(f.stream);
        EXPECT_EQ(sha[f.stream], stylefile_test::Sha256Hex(f.bytes)) << f.stream;
    }
    EXPECT_EQ(sha["Description"], stylefile_test::Sha256Hex("Harbour blue"));
    EXPECT_EQ(sha["Creator"], stylefile_test::Sha256Hex("Ann"));
    EXPECT_EQ(keysOf(sha), expected);
}

TEST_F(CompileTest, SecondRunToTheSamePathAsksAndReplaces) {
    host.QueueFileAnswer(output());
    host.QueueFileAnswer(output());
    CTessalyDlg dlg;
    std::string afterFirst;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "first");
        pressEnter(d);
        afterFirst = ReadWholeFile(output());
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "second, longer");
        pressEnter(d);
    });
    ASSERT_EQ(host.fileRequests.size(), 2u);
    EXPECT_TRUE(host.fileRequests[1].request.overwritePrompt);
    EXPECT_EQ(host.fileRequests[1].request.initialDir, outDir() + "/");
    EXPECT_TRUE(host.messages.empty());
    std::string error;
    const auto first = stylefile_test::ReadStyle(output(), &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(first.at("Description").bytes, "second, longer");
    EXPECT_NE(afterFirst, ReadWholeFile(output()));
    EXPECT_EQ(listing(outDir()), std::vector<std::string>{"blue.style"});
    EXPECT_TRUE(listing(tempDir()).empty());
}

TEST_F(CompileTest, AfterAFailedRunTheNextRunKeepsFieldsAndEffectEdits) {
    host.QueueFileAnswer(output());
    host.QueueFileAnswer(output());
    const std::string colors = component("colors.txt", "Face:1,2,3");
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "kept");
        d.SetDlgItemText(CTessalyDlg::IDC_COLORS, colors + ".typo");
        effects::EffectTable.dx[3] = -1;
        effects::EffectTable.interval[3] = 250;
        pressEnter(d);
        ASSERT_TRUE(d.IsOpen());
        d.SetDlgItemText(CTessalyDlg::IDC_COLORS, colors);
        pressEnter(d);
    });
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Couldn't create Style file");
    std::string error;
    const auto elements = stylefile_test::ReadStyle(output(), &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(elements.at("Description").bytes, "kept");
    EXPECT_EQ(elements.at("Colors").bytes, "Face:1,2,3");
    EXPECT_EQ(elements.at("QMARK/Info").bytes, "8,-1,0,250,5,5");
    EXPECT_TRUE(listing(tempDir()).empty());
}

// A chosen name without an extension gets ".style", whatever the desktop's
// dialog made of it (a name that matches a folder came back bare); a name
// with one is kept. When the added extension names an existing file, the
// program asks before replacing it, and No shows the dialog again.
TEST_F(CompileTest, ChosenNameWithoutExtensionGetsStyle) {
    std::filesystem::create_directory(outDir() + "/usr");
    const std::pair<std::string, std::string> cases[] = {
        {outDir() + "/usr", outDir() + "/usr.style"},
        {outDir() + "/plain", outDir() + "/plain.style"},
        {outDir() + "/blue.v2", outDir() + "/blue.v2"},
        {outDir() + "/dotted.dir/name", outDir() + "/dotted.dir/name.style"},
    };
    std::filesystem::create_directory(outDir() + "/dotted.dir");
    for (const auto& [chosen, written] : cases) {
        SCOPED_TRACE(chosen);
        host.QueueFileAnswer(chosen);
        CTessalyDlg dlg;
        RunMain(dlg, [&](CTessalyDlg& d) { pressEnter(d); });
        EXPECT_TRUE(std::filesystem::is_regular_file(written));
        EXPECT_TRUE(host.messages.empty());
    }
    EXPECT_TRUE(std::filesystem::is_directory(outDir() + "/usr"));

    // usr.style exists now: No, then a new name; then the same with Yes.
    const std::string before = ReadWholeFile(outDir() + "/usr.style");
    host.QueueFileAnswer(outDir() + "/usr");
    host.QueueMessageAnswer(IDNO);
    host.QueueFileAnswer(outDir() + "/other");
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "changed");
        pressEnter(d);
    });
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "usr.style already exists.\nDo you want to replace it?");
    EXPECT_EQ(host.messages[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
    ASSERT_EQ(host.fileRequests.size(), 6u);
    EXPECT_EQ(host.fileRequests[5].request.initialFile, "usr.style");
    EXPECT_EQ(ReadWholeFile(outDir() + "/usr.style"), before);
    EXPECT_TRUE(std::filesystem::is_regular_file(outDir() + "/other.style"));

    host.QueueFileAnswer(outDir() + "/usr");
    host.QueueMessageAnswer(IDYES);
    CTessalyDlg yes;
    RunMain(yes, [&](CTessalyDlg& d) {
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "replaced");
        pressEnter(d);
    });
    std::string error;
    const auto elements = stylefile_test::ReadStyle(outDir() + "/usr.style", &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(elements.at("Description").bytes, "replaced");
}

// Characters that Windows-1252 cannot store are named before anything is
// written; Cancel writes nothing, OK writes them as "?".
TEST_F(CompileTest, LossyTextsAreToldBeforeTheFileIsWritten) {
    host.QueueMessageAnswer(IDCANCEL);
    host.QueueMessageAnswer(IDOK);
    host.QueueFileAnswer(output());
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "Gr\xc3\xbcn \xe2\x98\x83 \xe2\x98\x83");
        d.SetDlgItemText(CTessalyDlg::IDC_CREATOR, "Ann \xe2\x82\xac \xf0\x9f\x99\x82");
        pressEnter(d);
        EXPECT_TRUE(host.fileRequests.empty());
        pressEnter(d);
    });
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text,
              "Some characters cannot be stored in a style file; they will be stored as "
              "\"?\":\nDescription: \xe2\x98\x83\nCreated by: \xf0\x9f\x99\x82\n\n"
              "Write the style file anyway?");
    EXPECT_EQ(host.messages[0].flags, MB_OKCANCEL | MB_ICONEXCLAMATION);
    std::string error;
    const auto elements = stylefile_test::ReadStyle(output(), &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(elements.at("Description").bytes, "Gr\xfcn ? ?");
    EXPECT_EQ(elements.at("Creator").bytes, "Ann \x80 ?");
}

namespace {

// A component large enough that its copy (in blocks of 1 MiB) and the
// deflating (in blocks of 128 KiB) report several steps each.
std::string largeBytes() {
    std::string bytes(2560 * 1024, '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return bytes;
}

} // namespace

// The progress window names the element whose bytes are being compressed,
// with the compound file's bytes done of its total, then the tables as
// "Compressing"; the file is the one written without it.
TEST_F(CompileTest, ProgressTellsEachElementAndChangesNoByte) {
    const std::string big = component("big.avi", largeBytes());
    host.QueueFileAnswer(output());
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SetDlgItemText(CTessalyDlg::IDC_LARGEAVI, big);
        pressEnter(d);
    });
    EXPECT_EQ(host.progressTitles, std::vector<std::string>{"Writing Style File"});
    EXPECT_EQ(host.progressOpen, 0u);
    ASSERT_FALSE(host.progressUpdates.empty());
    std::vector<std::string> texts;
    std::uint64_t last = 0;
    const std::uint64_t total = host.progressUpdates.front().total;
    for (const auto& u : host.progressUpdates) {
        if (texts.empty() || texts.back() != u.text)
            texts.push_back(u.text);
        EXPECT_GE(u.done, last) << u.text;
        EXPECT_EQ(u.total, total) << u.text;
        last = u.done;
    }
    // The large component fills the file's first sectors; the small streams
    // (the texts, the pictures, the records) and the tables follow in the
    // last block.
    EXPECT_EQ(texts.front(), "Writing LargeAVI");
    EXPECT_EQ(texts.back(), "Compressing");
    EXPECT_EQ(last, total);
    EXPECT_GT(total, 2560u * 1024);
    EXPECT_GT(std::count_if(host.progressUpdates.begin(), host.progressUpdates.end(),
                            [](const auto& u) { return u.text == "Writing LargeAVI"; }),
              3);

    const std::string quiet = outDir() + "/quiet.style";
    stylefile::StyleFields fields;
    fields.largeAvi = big;
    ASSERT_EQ(stylefile::CompileStyle(fields, effects::EffectTableRows(), quiet).outcome,
              stylefile::CompileOutcome::Success);
    EXPECT_EQ(ReadWholeFile(quiet), ReadWholeFile(output()));
}

// Cancel at any point: nothing is said, the style file that stood there is
// as it was, and no temporary file is left anywhere.
TEST_F(CompileTest, CancelLeavesTheOldFileAndNoTemporaryFile) {
    const std::string big = component("big.avi", largeBytes());
    // Where to press Cancel: the first update of this text, or after `skip`
    // updates of it.
    const std::pair<std::string, int> points[] = {
        {"Writing LargeAVI", 0},
        {"Writing LargeAVI", 1},
        {"Writing LargeAVI", 10},
        {"Compressing", 0},
    };
    // The updates of a whole run, to find each point's place.
    host.QueueFileAnswer(outDir() + "/whole.style");
    {
        CTessalyDlg dlg;
        RunMain(dlg, [&](CTessalyDlg& d) {
            d.SetDlgItemText(CTessalyDlg::IDC_LARGEAVI, big);
            pressEnter(d);
        });
    }
    const auto whole = host.progressUpdates;
    for (const auto& [text, skip] : points) {
        SCOPED_TRACE(text);
        std::size_t at = 0;
        int seen = 0;
        while (at < whole.size() && !(whole[at].text == text && seen++ == skip))
            ++at;
        ASSERT_LT(at, whole.size());
        ASSERT_TRUE(testing_cfb::WriteWholeFile(output(), kOldStyle));
        host.messages.clear();
        host.progressUpdates.clear();
        host.QueueFileAnswer(output());
        host.QueueProgressCancel(at + 1);
        std::string status = "unset";
        bool open = false;
        CTessalyDlg dlg;
        RunMain(dlg, [&](CTessalyDlg& d) {
            d.SetDlgItemText(CTessalyDlg::IDC_LARGEAVI, big);
            pressEnter(d);
            open = d.IsOpen();
            status = d.GetDlgItemText(CTessalyDlg::IDC_STATUS);
        });
        EXPECT_EQ(host.progressUpdates.size(), at + 1) << "the run went on after Cancel";
        EXPECT_TRUE(open);
        EXPECT_EQ(status, "");
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(ReadWholeFile(output()), kOldStyle);
        std::vector<std::string> names = listing(outDir());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"blue.style", "whole.style"}));
        EXPECT_TRUE(listing(tempDir()).empty()) << "a temporary file was left behind";
    }
}

// The save dialog's choice goes through the same writing as the batch
// compiler's -o: a replaced file keeps its mode without setgid, a FIFO is
// written in place, a folder is refused with a message that says so.
TEST_F(CompileTest, TheChosenPathIsWrittenSafely) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(testing_cfb::WriteWholeFile(output(), "old"));
    fs::permissions(output(), fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::set_gid);
    const std::string fifo = outDir() + "/pipe.style";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    testing_cfb::FifoReader reader(fifo);
    const std::string folder = outDir() + "/folder.style";
    fs::create_directory(folder);
    host.QueueFileAnswer(output());
    host.QueueFileAnswer(fifo);
    host.QueueFileAnswer(folder);
    CTessalyDlg dlg;
    RunMain(dlg, [&](CTessalyDlg& d) {
        d.SetDlgItemText(CTessalyDlg::IDC_DESCRIPTION, "safely");
        pressEnter(d);
        pressEnter(d);
        pressEnter(d);
    });
    const std::string piped = reader.Take();
    EXPECT_EQ(fs::status(output()).permissions() & (fs::perms::all | fs::perms::set_gid),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(piped, ReadWholeFile(output())) << "the FIFO got the same style file";
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Couldn't zip Style file");
    EXPECT_NE(host.messages[0].detail.find("Is a directory"), std::string::npos)
        << host.messages[0].detail;
    const std::vector<std::string> names = listing(outDir());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"blue.style", "folder.style", "pipe.style"}));
    EXPECT_TRUE(listing(tempDir()).empty());
}
