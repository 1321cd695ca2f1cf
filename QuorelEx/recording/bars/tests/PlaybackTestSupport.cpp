#include "PlaybackTestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

#include "BarIds.h"
#include "CBitmapSlider.h"
#include "CDumpPlayBar.h"
#include "CFolderFileListCtrl.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQrStatusBar.h"
#include "CTreeFolderListCtrl.h"
#include "connection/CDialogWaitMessage.h"
#include "PlayFolderRecords.h"
#include "QrTestKit/QrTestProject.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "StandInLink.h"
#include "toolbar/CIPComboBox.h"
#include "toolbar/CToolBarMain.h"

namespace qrtest {
namespace {

// The selector MarkMs passes to GetMarkData; the float it fills is read as milliseconds.
constexpr int kMarkTimeMs = 2;
constexpr std::int32_t kMsPerSecond = 1000;
constexpr int kNameClickX = 60;  // right of the check box, inside the name column

}  // namespace

void PlaybackFixture::StartStandInOffline(std::uint32_t catalog, double secondMs) {
    qrsim::SimOptions o;
    o.bindAddress = kStandInAddress;
    o.deviceName = kStandInName;
    o.productCatalog = catalog;
    o.echoIntervalSeconds = 0;
    o.secondMs = secondMs;
    o.drivesFolder = drives.path().toStdString();
    o.recordIqRate = recordIqRate;
    StopTestUnless(StartStandIn(o, sim));
    StartOffline();
}

void PlaybackFixture::ConnectWithAddressBox() {
    // The assert ends this helper if the box has no line edit to type into.
    QLineEdit* edit = frame->ToolBar()->IPCombo()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromLatin1(kStandInAddress));
    QTest::keyClick(edit, Qt::Key_Return);
    const bool connected = WaitUntil([&] {
        return Ctx().LinkState.load() == qr::LINK_CONNECTED && sim->IsConnected() &&
               frame->StatusBar()->PaneText(1) == QStringLiteral("Connected");
    });
    // Everything after a failed connect would only add noise: stop the test here.
    StopTestUnless(connected ? ::testing::AssertionSuccess()
                             : ::testing::AssertionFailure() << "the address box did not connect to the stand-in");
    ProcessEvents();
}

// For 'D' this gives <drives>/D/QuorelData/Record, which the dialog's tree shows as
// D:\QuorelData\Record.
std::filesystem::path PlaybackFixture::DriveRecordFolder(char letter) const {
    return std::filesystem::path(drives.path().toStdString()) / std::string(1, letter) / "QuorelData" / "Record";
}

void PlaybackFixture::Seed(const std::vector<std::string>& bases, int seconds) {
    // The folder may not exist yet; an existing one is left as it is.
    std::filesystem::create_directories(DriveRecordFolder('D'));
    for (const std::string& base : bases) QrWriteTestPair(DriveRecordFolder('D'), base, kRate, kCenter, seconds);
}

void PlaybackFixture::Command(qrplat::UINT command) {
    QAction* action = frame->CommandAction(command);
    ASSERT_NE(action, nullptr);
    // The action's enabled state is refreshed first so the check below sees the current state, not
    // an old one.
    frame->UpdateCommandUI(action);
    ASSERT_TRUE(action->isEnabled()) << command;
    action->trigger();
    ProcessEvents();
}

void PlaybackFixture::OpenGraphViews() {
    app->OnViewSpectrum();
    app->OnViewPower();
    app->OnViewGps();
    app->OnViewIQ();
    ASSERT_TRUE(WaitUntil([&] {
        // All five slots of m_bGraphCreated must read 1.
        for (int g = 0; g < 5; ++g)
            if (app->m_bGraphCreated[g] != 1) return false;
        return true;
    }));
}

void PlaybackFixture::Click(qrex::CKbcButton* button) {
    ASSERT_NE(button, nullptr);
    // A disabled button fails the test instead of taking a click that would do nothing.
    ASSERT_FALSE(button->m_bDisabled);
    QTest::mouseClick(button, Qt::LeftButton);
    ProcessEvents();
}

void PlaybackFixture::ClickPlayButton(int id) { Click(PlayBar().Button(id)); }

void PlaybackFixture::ClickTreeItem(QTreeWidgetItem* item) {
    qrex::CTreeFolderListCtrl* tree = Folders().m_pTree;
    // Scrolled into view first so the rect lies in the viewport; an empty rect fails the test
    // instead of sending a click to nowhere.
    tree->scrollToItem(item);
    const QRect r = tree->visualItemRect(item);
    ASSERT_FALSE(r.isEmpty()) << item->text(0).toStdString();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    ProcessEvents();
}

QTreeWidgetItem* PlaybackFixture::WaitForFolder(QTreeWidgetItem* parent, const QString& text) {
    qrex::CTreeFolderListCtrl* tree = Folders().m_pTree;
    QTreeWidgetItem* found = nullptr;
    // The WaitUntil result is not checked: on a timeout found stays null and the caller's assert
    // reports it. If names repeat, the last match is kept.
    WaitUntil([&] {
        const int n = parent != nullptr ? parent->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* item = parent != nullptr ? parent->child(i) : tree->topLevelItem(i);
            if (item->text(0) == text) found = item;
        }
        return found != nullptr;
    });
    // The user opens the branch to see its folders.
    if (parent != nullptr && !parent->isExpanded()) {
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Right);
    }
    return found;
}

void PlaybackFixture::BrowseToRecordFolder(int rows) {
    // Each level must be listed before it can be clicked, so every step waits for its folder
    // before going down.
    ClickPlayButton(qrex::bars::IDC_PLAY_OPEN);
    ASSERT_TRUE(Folders().isVisible());
    QTreeWidgetItem* drive = WaitForFolder(nullptr, QStringLiteral("D:\\"));
    ASSERT_NE(drive, nullptr);
    ClickTreeItem(drive);
    QTreeWidgetItem* data = WaitForFolder(drive, QStringLiteral("QuorelData"));
    ASSERT_NE(data, nullptr);
    ClickTreeItem(data);
    QTreeWidgetItem* record = WaitForFolder(data, QStringLiteral("Record"));
    ASSERT_NE(record, nullptr);
    ClickTreeItem(record);
    ASSERT_TRUE(WaitUntil([&] { return Folders().m_pList->RowCount() == rows; }))
        << "rows " << Folders().m_pList->RowCount();
}

// Returns the first row whose name column matches, or -1.
int PlaybackFixture::RowOf(const QString& name) {
    qrex::CFolderFileListCtrl* list = Pane().PlayFolderList()->m_pList;
    for (int r = 0; r < list->RowCount(); ++r)
        if (list->Text(r, qrex::COL_NAME) == name) return r;
    return -1;
}

void PlaybackFixture::ClickRow(const QString& name) {
    qrex::CFolderFileListCtrl* list = Folders().m_pList;
    const int row = RowOf(name);
    ASSERT_GE(row, 0) << name.toStdString();
    QTreeWidgetItem* item = list->topLevelItem(row);
    list->scrollToItem(item);
    const QRect r = list->visualItemRect(item);
    // x is fixed inside the name column, y is the row's centre.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(kNameClickX, r.center().y()));
    ProcessEvents();
}

// WaitUntil gets INT_MAX so that only the timer or done() ends it; the timer's handler sets
// expired and rejects the box if it is up, which ends the box's own loop.
bool PlaybackFixture::WaitPastBox(const std::function<bool()>& done, int ms) {
    bool expired = false, closedBox = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        expired = true;
        if (frame->m_dlgWaitMessage->isVisible()) {
            frame->m_dlgWaitMessage->reject();
            closedBox = true;
        }
    });
    limit.start(ms);
    WaitUntil([&] { return expired || done(); }, INT_MAX);
    // A box closed here at the limit may make the condition true: that is no success.
    if (!expired && done()) return true;
    ADD_FAILURE() << "not within " << ms << " ms" << (closedBox ? "; the wait box, still up, was closed" : "");
    return false;
}

bool PlaybackFixture::WaitForLog(std::uint32_t seconds) {
    const bool in = WaitPastBox([&] {
        // Done when the log has at least `seconds` entries, the entry at seconds-1 carries Index
        // == seconds, and LogIndex is back to 0; for 3 seconds, log[2].Index must be 3. For 0
        // seconds this is never true and the wait fails after 10 s.
        const auto log = link->CopyPowerLog();
        return log.size() >= seconds && seconds > 0 && log[seconds - 1].Index == static_cast<std::int32_t>(seconds) &&
               link->GetQrUCPtr()->LogIndex == 0;
    }, 10'000);
    // The link posted the frame its notice of the last lines before it ended the log
    // (LogIndex back to 0): handling what is posted now draws them.
    if (in) ProcessEvents();
    return in;
}

void PlaybackFixture::OpenByClicks(const QStringList& names, int rows) {
    BrowseToRecordFolder(rows);
    // Without the rows listed, the clicks below would find no row.
    ASSERT_FALSE(HasFatalFailure());
    // Each click toggles a check, so the names must start unchecked and be distinct for the count
    // below to match.
    for (const QString& name : names) ClickRow(name);
    ASSERT_EQ(Folders().CheckedNames().size(), names.size());
    QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == names.front(); }));
    // The log waited for has as many seconds as PlayRepeat[0] gives.
    ASSERT_TRUE(WaitForLog(Live().PlayRepeat[0]));
    ProcessEvents();
}

void PlaybackFixture::SeekWithSlider(std::uint32_t seconds) {
    // Grabbed at the thumb and dragged until the wheels show the second wanted.
    qrex::CBitmapSlider* slider = PlayBar().Slider();
    const int y = slider->height() / 2;
    const auto wanted = static_cast<int>(seconds);
    // Starting at the pixel for the second, x steps right until the pixel maps back to at least
    // that second, since the mapping may round down; it stops at the slider's width.
    int x = slider->PositionToPixel(wanted);
    while (slider->PixelToPosition(x) < wanted && x < slider->width()) ++x;
    // Pressed on the thumb itself, so the move drags it rather than clicking the track.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->ThumbPixel(), y));
    QTest::mouseMove(slider, QPoint(x, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, y));
    ProcessEvents();
}

std::uint32_t PlaybackFixture::PositionOnWheels() {
    int d[6];
    for (int i = 0; i < 6; ++i) d[i] = PlayBar().PositionWheel(i)->GetPos();
    // Six digits read as hh:mm:ss: 0,0,0,1,0,5 gives 60 + 5 = 65 seconds.
    return static_cast<std::uint32_t>((d[0] * 10 + d[1]) * 3600 + (d[2] * 10 + d[3]) * 60 + d[4] * 10 + d[5]);
}

std::uint32_t PlaybackFixture::TotalOnWheels() {
    int d[6];
    for (int i = 0; i < 6; ++i) d[i] = PlayBar().TotalWheel(i)->GetPos();
    return static_cast<std::uint32_t>((d[0] * 10 + d[1]) * 3600 + (d[2] * 10 + d[3]) * 60 + d[4] * 10 + d[5]);
}

std::optional<std::int32_t> PlaybackFixture::MarkMs(int graph) {
    float ms = 0;
    // Empty when GetMarkData does not answer kGraphTrue; otherwise the time is rounded to the
    // nearest millisecond.
    if (app->Graph().GetMarkData(graph, 0, 0, kMarkTimeMs, &ms) != dravin::kGraphTrue) return std::nullopt;
    return static_cast<std::int32_t>(std::lround(ms));
}

bool PlaybackFixture::HoldsLog(int graph, std::uint32_t seconds) {
    const auto& g = app->Graph();
    const std::optional<std::int32_t> before = MarkMs(graph);
    bool spans = true;
    // Both ends must hold: TimeMark succeeds and the mark lands exactly on s*1000 ms; after the
    // first failure the && skips the remaining probes.
    for (std::uint32_t s : {1u, seconds}) {
        const auto ms = static_cast<std::int32_t>(s) * kMsPerSecond;
        spans = spans && g.TimeMark(graph, 0, ms) == dravin::kGraphTrue && MarkMs(graph) == ms;
    }
    // Without a starting point the mark stays at the last second tried.
    if (before) g.TimeMark(graph, 0, *before);
    return spans;
}

bool PlaybackFixture::HoldsNoPoint(int graph, std::uint32_t seconds) {
    for (std::uint32_t s = 1; s <= seconds; ++s) {
        // Any second the mark can be placed on counts as a recorded point; the mark is left where
        // the last try put it.
        if (app->Graph().TimeMark(graph, 0, static_cast<std::int32_t>(s) * kMsPerSecond) == dravin::kGraphTrue) {
            return false;
        }
    }
    return true;
}

void PlaybackFixture::UseRecordingMapPages() {
    beforeInit = [this](qrex::CQuorelExApp& a) {
        // The factory keeps a plain pointer to each page while the unique_ptr hands ownership to
        // the caller, so googlePage and baiduPage are valid only as long as the application keeps
        // the pages.
        a.m_fnCreateMapPage = [this](bool baidu) {
            auto page = std::make_unique<RecordingMapPage>();
            (baidu ? baiduPage : googlePage) = page.get();
            return page;
        };
    };
}

void PlaybackFixture::OpenMapViews() {
    // The views are opened only after the site check, so each page is expected to have loaded
    // exactly once.
    app->WaitForMapSiteCheck();
    ASSERT_TRUE(app->MapSitesChecked());
    app->OnViewGoogleMap();
    app->OnViewBaiduMap();
    ProcessEvents();
    ASSERT_NE(googlePage, nullptr);
    ASSERT_NE(baiduPage, nullptr);
    ASSERT_EQ(googlePage->navigations, 1);
    ASSERT_EQ(baiduPage->navigations, 1);
}

int PlaybackFixture::LastPlaySecond(const RecordingMapPage& page) {
    constexpr int kSecondField = 3;  // fix, latitude, longitude, second, ...
    for (auto it = page.calls.rbegin(); it != page.calls.rend(); ++it) {
        // Newest call first; a missing field reads as an empty string, which toInt turns into 0.
        // For "1,30.5,120.2,17" the result is 17.
        if (it->name == QLatin1String("Update_Play")) return it->text.split(QLatin1Char(',')).value(kSecondField).toInt();
    }
    return -1;
}

bool PlaybackFixture::ReceivedSince(std::size_t from, std::uint32_t cmd) const {
    const auto journal = sim->Journal();
    // `from` is clamped to the journal's size, so a mark past its end gives false.
    return std::any_of(journal.begin() + static_cast<std::ptrdiff_t>(std::min(from, journal.size())), journal.end(),
                       [cmd](const qrsim::SimJournalEntry& e) { return e.cmd == cmd; });
}

QString PlaybackFixture::Shot(QWidget* widget, const QString& name) {
    // The file goes into the test program's directory under the given name.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    widget->grab().save(path);
    return path;
}

}  // namespace qrtest
