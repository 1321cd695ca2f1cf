// The signal tracer's main window: opens one project file, shows its header, and
// replays its records one per timer tick: a track bar and position field for the
// current record, a field panel with its values, a strip chart of the whole
// recording with a cursor, a road map with one numbered marker per visited record
// with a fix, and a satellite map following the current position. The records can
// be saved as CSV.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

#include "ITracerMap.h"
#include "QuorelSignalTracer/TQuorelQPJ.h"
#include "QuorelSignalTracer/TReplayChart.h"
#include "QuorelSignalTracer/TTimer2.h"
#include "QuorelSignalTracer/TTimerClock.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QSlider;
class QSpinBox;
class QSplitter;

namespace qrex {
class IPrompter;
}

namespace qst {

class TDravinolLogo;
class TGraphPaintBox;
class TLogForm;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 910;
    static constexpr int kClientHeight = 519;
    static constexpr int kMinClientWidth = 884;
    static constexpr int kMinClientHeight = 460;
    static constexpr int kMonitoringIntervalMs = 500;
    static constexpr int kSlowIntervalMs = 5000;
    static constexpr int kHintMs = 5000;
    static constexpr const char* kOpenFilter = "Quorel project files (*.qpj)|*.qpj|All formats (*.*)|*.*";
    static constexpr const char* kSaveFilter = "CSV Files (*.csv)|*.csv|All formats (*.*)|*.*";

    // What the window is built with. Maps left empty are web maps on our page with the
    // configured tiles; no clock means the steady clock.
    struct TDeps {
        qrex::IPrompter* Prompter = nullptr;
        TLogForm* LogForm = nullptr;
        std::unique_ptr<ITracerMap> RoadMap;
        std::unique_ptr<ITracerMap> SatelliteMap;
        std::shared_ptr<TTimerClock> Clock;
        QString LogoUrl;
    };

    explicit TMainForm(TDeps Deps, QWidget* Parent = nullptr);
    ~TMainForm() override;

    // Helpers.
    void Log(const QString& S, bool ShowHint);
    void TryGMapLaunch(bool ShowError);
    void Pause();
    void Stop();
    void MarkerClear();
    void UpdateQPJInfo();
    void UpdateQPJDataInfo();
    void UpdateWebGMap();
    // Loads a project file as the open command does after its dialog.
    bool OpenFile(const QString& FileName);

    // Event handlers.
    void OpenBtnClick();
    void SaveToCSVBtnClick();
    void PlayBtnClick();
    void PauseBtnClick();
    void StopBtnClick();
    void TrackBarChange();
    void DataPositionEditChange();
    void PlaySpeedEditBoxChange();
    void PlaySpeedEditBoxExit();
    // A wheel event over the window while the speed box has the focus.
    void FormMouseWheel(int Delta);
    void CleanBtnClick();
    void WebGMaps1MarkerClick(const QString& MarkerTitle);
    void WebGMaps1WebGMapsError();
    void MonitoringTimerTimer();
    void SlowTimerTimer();
    void PlayTimerTimer();
    void GraphPaintBoxMouseMove(int X, Qt::MouseButtons Buttons);
    void DravinolLogoImageClick();
    void LogButtonClick();

    // State, for the program's hooks and its tests.
    int WantedProgress() const { return fWantedProgress; }
    bool Playing() const { return fPlaying; }
    bool WebGMapsLaunched() const { return fWebGMapsLaunched; }
    const std::vector<bool>& MarkerAdded() const { return fMarkerAdded; }
    const TChartRanges& ChartRanges() const { return fRanges; }
    QString PathExample() const { return fPath_Example; }
    TQuorelQPJ& QPJ() { return fQPJ; }
    TTimer2& PlayTimer() { return *fPlayTimer; }
    ITracerMap& RoadMap() { return *fRoadMap; }
    ITracerMap& SatelliteMap() { return *fSatelliteMap; }
    TGraphPaintBox* GraphPaintBox() const { return fGraphPaintBox; }
    QSlider* TrackBar() const { return fTrackBar; }
    QDoubleSpinBox* PlaySpeedEditBox() const { return fPlaySpeedEditBox; }
    QCheckBox* LoopCheckBox() const { return fLoopCheckBox; }
    QAbstractButton* PlayButton() const { return fPlayBtn; }
    QAction* LogAction() const { return fLogAction; }
    QString LastHint() const { return fLastHint; }

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildCommandBar(QWidget* Parent);
    QWidget* BuildHeaderPanel();
    QWidget* BuildMapArea();
    QWidget* BuildFieldPanel();
    void FormShow();
    void OnMapLaunched(bool Road, bool Ok);
    void ShowHint(const QString& S);
    // Where the save dialog starts: the last save's folder, else the loaded file's.
    QString SaveDialogFolder() const;
    bool Loaded() const { return fRecords && !fRecords->empty(); }
    int Count() const { return fRecords ? static_cast<int>(fRecords->size()) : 0; }

    qrex::IPrompter* fPrompter;
    TLogForm* fLogForm;
    std::unique_ptr<ITracerMap> fRoadMap;
    std::unique_ptr<ITracerMap> fSatelliteMap;
    QString fLogoUrl;

    TQuorelQPJ fQPJ;
    std::shared_ptr<const std::vector<TQPJFile_Data>> fRecords;  // the loaded records, for the chart
    int fWantedProgress = -1;
    bool fPlaying = false;
    bool fWebGMapsLaunched = false;
    bool fLaunchShowError = false;
    bool fLaunchIsRetry = false;
    std::vector<bool> fMarkerAdded;
    QString fPath_Example;
    QString fOpenDir;
    QString fSaveDir;  // the folder of the last CSV saved
    TChartRanges fRanges;
    bool fShown = false;
    QString fLastHint;

    QLineEdit* fFileNameEdit = nullptr;
    QAbstractButton* fOpenBtn = nullptr;
    QAbstractButton* fPlayBtn = nullptr;
    QAbstractButton* fPauseBtn = nullptr;
    QAbstractButton* fStopBtn = nullptr;
    QDoubleSpinBox* fPlaySpeedEditBox = nullptr;
    QCheckBox* fLoopCheckBox = nullptr;
    QAbstractButton* fCleanBtn = nullptr;
    QAbstractButton* fSaveToCSVBtn = nullptr;
    TDravinolLogo* fLogo = nullptr;
    QAction* fLogAction = nullptr;

    QLineEdit* fVersionEdit = nullptr;
    QLineEdit* fIQFileNameEdit = nullptr;
    QLineEdit* fIQRateEdit = nullptr;
    QLineEdit* fCenterFreqEdit = nullptr;
    QCheckBox* fTrackingCheckBox = nullptr;
    QCheckBox* fAGCCheckBox = nullptr;

    QSpinBox* fDataPositionEdit = nullptr;
    QSlider* fTrackBar = nullptr;
    TGraphPaintBox* fGraphPaintBox = nullptr;
    QSplitter* fRightSplitter = nullptr;

    QLineEdit* fDataTimeEdit = nullptr;
    QLineEdit* fDataDateTimeEdit = nullptr;
    QLineEdit* fDataGainEdit = nullptr;
    QLineEdit* fDataPowerEdit = nullptr;
    QLineEdit* fDataLatitudeEdit = nullptr;
    QLineEdit* fDataLongitudeEdit = nullptr;
    QLineEdit* fDataSpeedEdit = nullptr;
    QCheckBox* fDataAvailableCheckBox = nullptr;

    std::unique_ptr<TTimer2> fPlayTimer;
    QTimer fMonitoringTimer;
    QTimer fSlowTimer;
};

}  // namespace qst
