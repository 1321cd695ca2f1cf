// A fixture for playback as a user drives it: recordings written into the stand-in's
// record folder, the play mode chosen from the menu, the files browsed, checked and
// opened with clicks in the play-folder dialog, and the play bar's buttons and slider
// clicked. It also reads what the power and GPS graphs hold.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BarsTestSupport.h"
#include "platform/WindowMessages.h"

class QTreeWidgetItem;

namespace qrex {
class CKbcButton;
}

namespace qrtest {

class PlaybackFixture : public BarsFixture {
protected:
    static constexpr std::uint32_t kRate = 20'000;
    static constexpr std::uint32_t kCenter = 98'500'000;
    static constexpr int kPowerGraph = 1;
    static constexpr int kGpsGraph = 2;

    static constexpr const char* kStandInAddress = "127.0.0.2";
    static constexpr const char* kStandInName = "SIM-B";

    // The stand-in and the application, not connected: the user connects with the
    // toolbar's address box.
    void StartStandInOffline(std::uint32_t catalog = 0, double secondMs = kFastSecondMs);
    // Types the stand-in's address into the address box and presses Enter; waits until
    // the frame shows "Connected".
    void ConnectWithAddressBox();

    std::filesystem::path DriveRecordFolder(char letter) const;
    // Recording pairs of `seconds` seconds each in D:'s record folder.
    void Seed(const std::vector<std::string>& bases, int seconds);
    // Whether the stand-in received the command at or after a place in its journal.
    bool ReceivedSince(std::size_t from, std::uint32_t cmd) const;
    // A menu command, as the user picks it (it must be enabled).
    void Command(qrplat::UINT command);
    // The power, GPS, I/Q and spectrum views with their graphs.
    void OpenGraphViews();

    void Click(qrex::CKbcButton* button);
    void ClickPlayButton(int id);
    // Opens the play-folder dialog with the play bar's Open button and clicks through
    // the tree to D:\QuorelData\Record until its `rows` files are listed.
    void BrowseToRecordFolder(int rows);
    void ClickTreeItem(QTreeWidgetItem* item);
    QTreeWidgetItem* WaitForFolder(QTreeWidgetItem* parent, const QString& text);
    // A click on the row's name, right of the check box: toggles the check.
    void ClickRow(const QString& name);
    int RowOf(const QString& name);
    // Open, browse, check the files in order, Open Files; waits until the first is on
    // the play bar and its logged lines are in.
    void OpenByClicks(const QStringList& names, int rows);
    // Waits until the logged lines of a file of that many seconds have come in and the
    // frame has drawn them.
    bool WaitForLog(std::uint32_t seconds);
    // Waits as WaitUntil does while the log's wait box may come up. The box runs its own
    // loop inside this wait, where WaitUntil's own limit is never looked at: at the limit
    // the box is closed, so that a log whose end never comes fails here, in time.
    bool WaitPastBox(const std::function<bool()>& done, int ms = kStandInSettleMs);
    // Drags the play bar's slider to a position and lets it go.
    void SeekWithSlider(std::uint32_t seconds);

    std::uint32_t PositionOnWheels();
    std::uint32_t TotalOnWheels();
    // The time (ms) of mark 0 of a graph, when it stands on a point.
    std::optional<std::int32_t> MarkMs(int graph);
    // Whether the graph's recorded curve (power) or track (GPS) spans seconds 1 to
    // `seconds`: mark 0 is put on both ends and back where it stood.
    bool HoldsLog(int graph, std::uint32_t seconds);
    // Whether the graph holds no recorded point at any second from 1 to `seconds`.
    bool HoldsNoPoint(int graph, std::uint32_t seconds);
    // Saves a grab of a widget beside the test program; the path.
    QString Shot(QWidget* widget, const QString& name);

    // The map views get pages that record their script calls; called before the start.
    void UseRecordingMapPages();
    // Both map views opened, their pages loaded once the site check answered.
    void OpenMapViews();
    // The second of the newest play position a page was given, or -1.
    static int LastPlaySecond(const RecordingMapPage& page);

    RecordingMapPage* googlePage = nullptr;
    RecordingMapPage* baiduPage = nullptr;
};

}  // namespace qrtest
