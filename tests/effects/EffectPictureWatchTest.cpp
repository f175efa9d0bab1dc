// The editor's live picture: a picture file replaced on disk, by a save in
// place or by a new file renamed over it, shows in the preview as Refresh
// would show it; one that cannot be used is named, and shows once fixed.
#include "EffectPreviewFixture.h"
#include "platform/ui/QtBackEnd.h"

#include <QImage>
#include <cstdio>

using namespace effects;
using effectstest::EffectDialogTest;
using effectstest::OneBitBmp;
using effectstest::Preview;

namespace {

bool All(int, int) {
    return true;
}
bool None(int, int) {
    return false;
}
bool Diagonal(int x, int y) {
    return x == y;
}

class PictureWatchTest : public EffectDialogTest {
protected:
    // What the preview shows after `ticks` ticks once Refresh has loaded
    // `picture` (ROOM: Zoom reaches full size after 11).
    QImage RefreshedPreview(const std::string& picture, int ticks = 11) {
        QImage shown;
        EffectSetFileName(0, picture.c_str());
        RunEditor(0, [&](CEffectDlg& d) {
            Click(d, IDC_REFRESH);
            Tick(d, ticks);
            shown = Preview(d)->Surface().copy();
        });
        return shown;
    }

    // Saves `bytes` as image editors and vim save: a new file beside the
    // old one, renamed over it.
    void SaveByRename(const std::string& path, const std::string& bytes) {
        file("replacement.tmp", bytes);
        ASSERT_EQ(std::rename((dir() + "/replacement.tmp").c_str(), path.c_str()), 0);
    }

    // Fires the picture watch's timer as often as half a second holds ticks.
    void HalfASecond(CEffectDlg& d) {
        const platform::UINT interval = host.TimerInterval(d, CEffectDlg::PICTURE_WATCH_TIMER_ID);
        ASSERT_GT(interval, 0u);
        for (platform::UINT spent = interval; spent <= 500; spent += interval)
            ASSERT_TRUE(host.FireTimer(d, CEffectDlg::PICTURE_WATCH_TIMER_ID));
    }

    static constexpr int IDC_REFRESH = 1024;
    static constexpr int IDC_DX = 1013;
};

TEST_F(PictureWatchTest, APictureSavedOnDiskShowsAsRefreshWouldShowIt) {
    const QImage blank = RefreshedPreview(file("blank.bmp", OneBitBmp(16, 16, None)));
    const QImage full = RefreshedPreview(file("full.bmp", OneBitBmp(16, 16, All)));
    const QImage diagonal = RefreshedPreview(file("diagonal.bmp", OneBitBmp(16, 16, Diagonal)));
    ASSERT_NE(blank, full);
    ASSERT_NE(full, diagonal);

    const std::string picture = file("pic.bmp", OneBitBmp(16, 16, None));
    EffectSetFileName(0, picture.c_str());
    const platform::DWORD storedDx = EffectTable.dx[0];
    RunEditor(0, [&](CEffectDlg& d) {
        ASSERT_TRUE(host.TimerRunning(d, CEffectDlg::PICTURE_WATCH_TIMER_ID));
        Tick(d, 11);
        EXPECT_EQ(Preview(d)->Surface(), blank);
        // Looking finds nothing while nothing changed.
        const platform::HGLOBAL before = d.m_animator.m_hFrame;
        HalfASecond(d);
        EXPECT_EQ(d.m_animator.m_hFrame, before);

        // A typed field stays typed: the reload takes the row as stored.
        Type(d, IDC_DX, "7");
        // Saved by rename, twice (a watch on the old file would see only
        // the first), then in place.
        SaveByRename(picture, OneBitBmp(16, 16, All));
        HalfASecond(d);
        Tick(d, 11);
        EXPECT_EQ(Preview(d)->Surface(), full) << "first save by rename";
        SaveByRename(picture, OneBitBmp(16, 16, Diagonal));
        HalfASecond(d);
        Tick(d, 11);
        EXPECT_EQ(Preview(d)->Surface(), diagonal) << "second save by rename";
        file("pic.bmp", OneBitBmp(16, 16, None));
        HalfASecond(d);
        Tick(d, 11);
        EXPECT_EQ(Preview(d)->Surface(), blank) << "save in place";
        EXPECT_EQ(d.GetDlgItemText(IDC_DX), "7");
        EXPECT_EQ(EffectTable.dx[0], storedDx);
        EXPECT_EQ(d.GetDlgItemText(1029), "");

        // Unusable: named in the note; fixed: shown again.
        SaveByRename(picture, "not a picture");
        HalfASecond(d);
        EXPECT_EQ(d.m_animator.m_hFrame, nullptr);
        EXPECT_EQ(d.GetDlgItemText(1029).rfind("pic.bmp cannot be used: ", 0), 0u)
            << d.GetDlgItemText(1029);
        SaveByRename(picture, OneBitBmp(16, 16, All));
        HalfASecond(d);
        Tick(d, 11);
        EXPECT_EQ(Preview(d)->Surface(), full) << "fixed";
        EXPECT_EQ(d.GetDlgItemText(1029), "");
    });
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PictureWatchTest, OnlyAPictureFileIsWatched) {
    const std::string picture = file("pic.bmp", OneBitBmp(16, 16, None));
    RunEditor(0, [&](CEffectDlg& d) {
        EXPECT_FALSE(host.TimerRunning(d, CEffectDlg::PICTURE_WATCH_TIMER_ID)) << "(Standard)";
        Type(d, 1012, picture);
        EXPECT_FALSE(host.TimerRunning(d, CEffectDlg::PICTURE_WATCH_TIMER_ID)) << "typed only";
        Click(d, IDC_REFRESH);
        EXPECT_TRUE(host.TimerRunning(d, CEffectDlg::PICTURE_WATCH_TIMER_ID));
        Type(d, 1012, "");
        Click(d, IDC_REFRESH);
        EXPECT_FALSE(host.TimerRunning(d, CEffectDlg::PICTURE_WATCH_TIMER_ID)) << "empty";
    });
}

} // namespace
