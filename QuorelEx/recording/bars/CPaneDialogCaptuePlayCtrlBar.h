// The pane at the bottom of the main frame that holds the record bar and the play bar
// on top of each other, shows one at a time and paints its own background. It is the
// frame's way to the bars and to the play list behind them.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "CDialogPlayFolderList.h"
#include "IControlBarPane.h"

namespace qrex {

class CDumpPlayBar;
class CDumpRecordBar;
class CMainFrame;
class CQuorelExApp;
class CReportRun;

class CPaneDialogCaptuePlayCtrlBar : public QWidget, public IControlBarPane {
    Q_OBJECT
public:
    CPaneDialogCaptuePlayCtrlBar(CQuorelExApp& app, CMainFrame& frame, QWidget* parent = nullptr);
    ~CPaneDialogCaptuePlayCtrlBar() override;

    // Where the tiles go right of the bars' background in a pane this wide.
    static std::vector<int> TilePositions(int width);

    CDumpRecordBar& m_dlgRecordBar;
    CDumpPlayBar& m_dlgPlayBar;
    CDialogPlayFolderList* PlayFolderList() const { return m_pPlayFolderList; }

    // IControlBarPane
    QWidget* Widget() override { return this; }
    void ShowRecordBar() override;
    void ShowRecordBarDisabled() override;
    void ShowPlayBar() override;
    void EnterRecordMode(bool secondGeneration) override;
    void EnterPlayMode(bool secondGeneration) override;
    void ShowRecordState() override;
    void HidePlayDialogs() override;
    void EnableBars() override;
    void ResetBars() override;
    void StorageChanged() override;
    void SetElapsedTime(std::uint32_t seconds) override;
    void SetPlayPosition(std::uint32_t seconds) override;
    bool PlayFileLoaded() override;
    void PlayStopped() override;
    void PressNext() override;
    void PressPlay() override;
    void SetDiskSizes(std::uint32_t totalGB, std::uint32_t freeGB, bool playMode) override;
    void PlayFileSelected() override;
    void PlayPrevFile() override;
    void PlayNextFile() override;
    void DeviceError(std::uint32_t code) override;
    bool ShowBackupFolders() override;
    bool StartReport() override;
    CReportRun& Report() { return *m_pReport; }
    qrplat::WndHandle PlayBarHandle() override;
    std::uint32_t PlayTotalSeconds() override;
    void ShowPlaySeek(std::uint32_t seconds) override;

    // The factory the application object is given.
    static ControlBarPaneFactory Factory(CQuorelExApp& app);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsConnected() const;
    // The record bar replaces the play bar: what was under way in play ends.
    void LeavePlay();

    CQuorelExApp& m_App;
    QImage m_bmpTile;
    QImage m_bmpBar;
    QPointer<CDialogPlayFolderList> m_pPlayFolderList;
    std::unique_ptr<CReportRun> m_pReport;
};

}  // namespace qrex
