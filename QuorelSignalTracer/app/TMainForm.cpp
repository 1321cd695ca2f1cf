/*
 * Runs the tracer's main window. The constructor wires two maps, the replay timer and two Qt
 * timers. OpenFile loads a project through fQPJ, copies its records into a shared vector used by
 * both the chart and the field panel, and resets the controls through UpdateQPJInfo. The track bar
 * value is the zero-based current record; UpdateQPJDataInfo turns it into field values, the chart
 * cursor and map markers. PlayTimerTimer advances it while fPlaying is set. Chart drags only leave
 * a wanted position in fWantedProgress, which MonitoringTimerTimer applies every half second. Map
 * start-up chains from the road map to the satellite map in OnMapLaunched, and SlowTimerTimer
 * retries it every five seconds until it succeeds.
 */
#include "TMainForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QScreen>
#include <QStatusBar>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

#include "IPrompter.h"
#include "QuorelSignalTracer/Fnc.h"
#include "TGraphPaintBox.h"
#include "TLogForm.h"
#include "TWebTracerMap.h"
#include "CTileSettings.h"
#include "FncUi.h"

namespace qst {

namespace {

constexpr int kPositionDecimals = 2;
constexpr int kSpeedFieldDecimals = 3;
constexpr int kFreqDigits = 2;
constexpr double kFullCircle = 360.0;
constexpr double kHalfCircle = 180.0;
constexpr const char* kOpenCaption = "Open";
constexpr const char* kSaveCaption = "Save to CSV";
constexpr const char* kOpenDefaultExt = "qpj";
constexpr const char* kSaveDefaultExt = "csv";

// "Name (*.x)|*.x|..." as a dialog filter ("Name (*.x);;...").
QString DialogFilter(const QString& pipes) {
    // Keeps every even-indexed part as a filter name: the open filter splits into four parts and
    // becomes "Quorel project files (*.qpj);;All formats (*.*)". An unpaired last part is dropped.
    const QStringList parts = pipes.split('|');
    QStringList names;
    for (int i = 0; i + 1 < parts.size(); i += 2) names.append(parts[i]);
    return names.join(QStringLiteral(";;"));
}

// The model keeps a west longitude as 360 - L; maps want -180..180.
double MapLongitude(double Longitude) { return Longitude > kHalfCircle ? Longitude - kFullCircle : Longitude; }

// rightJustified never truncates, so Pad(7, 2) gives "07" and Pad(12345, 4) stays "12345".
QString Pad(int v, int digits) { return QString::number(v).rightJustified(digits, '0'); }

}  // namespace

TMainForm::TMainForm(TDeps Deps, QWidget* Parent)
    : QMainWindow(Parent),
      fPrompter(Deps.Prompter),
      fLogForm(Deps.LogForm),
      fRoadMap(std::move(Deps.RoadMap)),
      fSatelliteMap(std::move(Deps.SatelliteMap)),
      fLogoUrl(Deps.LogoUrl) {
    // FormCreate.
    fWantedProgress = -1;
    QGuiApplication::setApplicationDisplayName(QString());
    QCoreApplication::setApplicationName("Quorel Signal Tracer");
    setWindowTitle("Quorel Signal Tracer ver " + QString::fromStdString(Fnc::GetFileVersion()));
    // A map not supplied through TDeps becomes a web map with the stored tile settings; the second
    // argument is true only for the satellite map.
    if (!fRoadMap) fRoadMap = std::make_unique<TWebTracerMap>(qrex::CTileSettings::ReadRoad(), false);
    if (!fSatelliteMap) fSatelliteMap = std::make_unique<TWebTracerMap>(qrex::CTileSettings::ReadSatellite(), true);
    // Both launch results go to OnMapLaunched, tagged with which map reported.
    fRoadMap->OnLaunched = [this](bool ok) { OnMapLaunched(true, ok); };
    fSatelliteMap->OnLaunched = [this](bool ok) { OnMapLaunched(false, ok); };
    // Only the road map reports clicks and errors.
    fRoadMap->OnMarkerClick = [this](const QString& title) { WebGMaps1MarkerClick(title); };
    fRoadMap->OnError = [this](const QString&) { WebGMaps1WebGMapsError(); };

    // The interval set here holds only until PlaySpeedEditBoxChange runs at the end of the
    // constructor.
    fPlayTimer = std::make_unique<TTimer2>(this, Deps.Clock);
    fPlayTimer->SetUseSynchronize(true);
    fPlayTimer->SetInterval(TTimerBase::kDefaultInterval);
    fPlayTimer->SetOnTimer([this](TTimerBase*, int) { PlayTimerTimer(); });

    // The examples shipped beside the program, else the user's home: the program's own
    // folder is no place to look for recordings or to put a CSV file.
    const QString appDir = QString::fromStdString(Fnc::GetAppDir());
    // cleanPath resolves the ".." against the program folder, and the trailing '/' keeps the
    // result usable as a folder prefix.
    const QString example = QDir::cleanPath(appDir + "../example") + '/';
    fPath_Example = QFileInfo(example).isDir() ? example : QDir::homePath() + '/';
    fOpenDir = fPath_Example;

    auto* central = new QWidget(this);
    setCentralWidget(central);
    BuildCommandBar(central);
    statusBar()->setSizeGripEnabled(true);
    // The status bar's height is added so the area above it is kClientHeight tall.
    resize(kClientWidth, kClientHeight + statusBar()->sizeHint().height());
    setMinimumSize(kMinClientWidth, kMinClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    fMonitoringTimer.setInterval(kMonitoringIntervalMs);
    connect(&fMonitoringTimer, &QTimer::timeout, this, &TMainForm::MonitoringTimerTimer);
    fMonitoringTimer.start();
    fSlowTimer.setInterval(kSlowIntervalMs);
    connect(&fSlowTimer, &QTimer::timeout, this, &TMainForm::SlowTimerTimer);
    fSlowTimer.start();

    PlaySpeedEditBoxChange();
    // The wheel reaches the widget under the pointer; while the speed box has the focus,
    // a wheel anywhere over the window steps it, so the filter sits on the application.
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    // The replay timer's thread ends before anything it reaches goes.
    fPlayTimer->SetOnTimer(nullptr);
    fPlayTimer->SetEnabled(false);
    fMarkerAdded.clear();
}

void TMainForm::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    // FormShow runs on the first show only; later show events, such as restoring from minimised,
    // skip it.
    if (!fShown) {
        fShown = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    if (fLogForm != nullptr) {
        TLogForm* logForm = fLogForm;
        // The log callback is installed here, so fQPJ sends nothing to the log window before the
        // first show.
        fQPJ.SetOnLog([logForm](const std::string& s) { logForm->Queue().Log(s); });
    }
    fPlayTimer->SetEnabled(true);
    fFileNameEdit->setFocus();
    // true means this first attempt reports a failure in a message box; retries from
    // SlowTimerTimer only log.
    TryGMapLaunch(true);
}

void TMainForm::closeEvent(QCloseEvent* Event) {
    // Pausing first leaves fPlaying false, so a tick that still arrives does nothing.
    Pause();
    fMonitoringTimer.stop();
    fPlayTimer->SetOnTimer(nullptr);
    // Disabled and joined now, so closing mid-replay returns at once and no tick comes late.
    fPlayTimer->SetEnabled(false);
    if (fLogForm != nullptr) fLogForm->hide();
    Event->accept();
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
    // The filter is installed on the application, so it sees every object's events, and this
    // branch consumes a wheel over any widget of this window while the speed box has the focus.
    if (Event->type() == QEvent::Wheel && fPlaySpeedEditBox->hasFocus()) {
        const auto* widget = qobject_cast<const QWidget*>(Watched);
        const int delta = static_cast<const QWheelEvent*>(Event)->angleDelta().y();
        // window() == this leaves the log window and other top-level windows alone.
        if (widget != nullptr && widget->window() == this && delta != 0) {
            FormMouseWheel(delta);
            return true;
        }
    }
    // Pressing the track bar pauses replay, so timer ticks do not move it against the user's drag.
    if (Watched == fTrackBar && Event->type() == QEvent::MouseButtonPress) Pause();
    if (Watched == fPlaySpeedEditBox) {
        // The wheel steps the speed only while the box has the focus.
        if (Event->type() == QEvent::Wheel && !fPlaySpeedEditBox->hasFocus()) return true;
        // Enter ends the edit by itself; Esc ends it the same way.
        if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape)
            PlaySpeedEditBoxExit();
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TMainForm::ShowHint(const QString& S) {
    fLastHint = S;
    statusBar()->showMessage(S, kHintMs);
    if (isVisible()) {
        // The tooltip is placed three status-bar heights above the bottom centre, and both it and
        // the status message expire after kHintMs.
        const QPoint at = mapToGlobal(QPoint(width() / 2, height() - statusBar()->height() * 3));
        QToolTip::showText(at, S, this, QRect(), kHintMs);
    }
}

void TMainForm::Log(const QString& S, bool ShowHint_) {
    if (fLogForm != nullptr) fLogForm->Log(S);
    // No hint while the log window is open, because the line already shows there.
    if (ShowHint_ && (fLogForm == nullptr || !fLogForm->isVisible())) ShowHint(S);
}

// A first launch reports failure in a message box; a retry announces success in the log. If the
// road map is already up, the chain goes straight on to the satellite map.
void TMainForm::TryGMapLaunch(bool ShowError) {
    fWebGMapsLaunched = false;
    fLaunchShowError = ShowError;
    fLaunchIsRetry = !ShowError;
    if (fRoadMap->Launched())
        OnMapLaunched(true, true);
    else
        fRoadMap->Launch();
}

// Success on the road map starts the satellite map; success on the satellite map marks both as
// launched and draws the current record; a failure from either clears the flag and is reported.
void TMainForm::OnMapLaunched(bool Road, bool Ok) {
    if (Ok && Road) {
        if (fSatelliteMap->Launched())
            OnMapLaunched(false, true);
        else
            fSatelliteMap->Launch();
        return;
    }
    if (Ok) {
        fWebGMapsLaunched = true;
        if (fLaunchIsRetry) Log("Google map is connected.", true);
        UpdateWebGMap();
        return;
    }
    fWebGMapsLaunched = false;
    const QString text = "Google map connection is failed.";
    if (fLaunchShowError && fPrompter != nullptr)
        fPrompter->MessageBox(text, qrex::IPrompter::Icon::Error, qrex::IPrompter::Buttons::Ok, this);
    else
        Log(text, true);
}

void TMainForm::Pause() {
    // The guard stops an already paused window from logging "Paused." again; checking the button
    // and calling its handler has the same effect as a click.
    if (fPauseBtn->isChecked()) return;
    fPauseBtn->setChecked(true);
    PauseBtnClick();
}

void TMainForm::Stop() {
    if (fStopBtn->isChecked()) return;
    fStopBtn->setChecked(true);
    StopBtnClick();
    // The track bar goes back to the first record.
    fTrackBar->setValue(0);
}

void TMainForm::MarkerClear() {
    fRoadMap->ClearMarkers();
    // The flags are reset but the vector keeps its size, so UpdateWebGMap adds each marker again
    // when its record is revisited.
    std::fill(fMarkerAdded.begin(), fMarkerAdded.end(), false);
}

// On a failed load, the previous records, fields and buttons stay as they were.
bool TMainForm::OpenFile(const QString& FileName) {
    if (!fQPJ.LoadFromFile(FileName.toStdString())) {
        Log("File load failed.", true);
        return false;
    }
    fFileNameEdit->setText(FileName);
    // The records are copied out of fQPJ into a fresh vector, and the chart and field panel share
    // it read-only until the next load replaces fRecords.
    auto records = std::make_shared<std::vector<TQPJFile_Data>>();
    const int count = fQPJ.GetDataCount();
    records->reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) records->push_back(fQPJ.GetData(i));
    fRecords = records;
    fRanges = ComputeChartRanges(*records);
    fGraphPaintBox->SetRecords(fRecords, fRanges);
    UpdateQPJInfo();
    Log("File load succeeded.", true);
    // A file without records loads, but there is nothing to replay.
    const bool any = count > 0;
    // Replay controls are enabled only when there are records, while saving stays enabled for any
    // loaded file.
    for (QWidget* w : {static_cast<QWidget*>(fPlayBtn), static_cast<QWidget*>(fPauseBtn),
                       static_cast<QWidget*>(fStopBtn), static_cast<QWidget*>(fDataPositionEdit),
                       static_cast<QWidget*>(fTrackBar)})
        w->setEnabled(any);
    fSaveToCSVBtn->setEnabled(true);
    fOpenDir = QFileInfo(FileName).absolutePath();
    return true;
}

void TMainForm::OpenBtnClick() {
    Stop();
    // The replay is stopped even when there is no prompter to show a dialog.
    if (fPrompter == nullptr) return;
    QString name = fPrompter->GetOpenFileName(kOpenCaption, fOpenDir, DialogFilter(kOpenFilter), this);
    if (name.isEmpty()) return;
    const QFileInfo info(name);
    // ".qpj" is appended only when the typed name has no suffix, does not exist, and the name with
    // ".qpj" does exist: "trip" becomes "trip.qpj".
    if (info.suffix().isEmpty() && !info.exists() && QFileInfo::exists(name + '.' + kOpenDefaultExt))
        name += QString('.') + kOpenDefaultExt;
    OpenFile(name);
}

void TMainForm::SaveToCSVBtnClick() {
    Pause();
    if (fPrompter == nullptr) return;
    const QString folder = SaveDialogFolder();
    QString proposal = folder;
    // Once a file is loaded, the proposal is its base name from ExtractFileNameWithoutExt with
    // ".csv", placed in the start folder.
    if (!fQPJ.FileName().empty()) {
        const QString base = QString::fromStdString(Fnc::ExtractFileNameWithoutExt(fQPJ.FileName()));
        proposal = QDir(folder).filePath(base + '.' + kSaveDefaultExt);
    }
    QString name = fPrompter->GetSaveFileName(kSaveCaption, proposal, DialogFilter(kSaveFilter), this);
    if (name.isEmpty()) return;
    // A name without a suffix is given ".csv" before saving.
    if (QFileInfo(name).suffix().isEmpty()) name += QString('.') + kSaveDefaultExt;
    // Only a successful save moves the next dialog's start folder.
    if (fQPJ.SaveToFile(name.toStdString())) {
        Log("File save succeeded.", true);
        fSaveDir = QFileInfo(name).absolutePath();
    } else {
        Log("File save failed.", true);
    }
}

// The start folder comes from the last successful save, then the loaded file's folder, then the
// examples folder or home.
QString TMainForm::SaveDialogFolder() const {
    if (!fSaveDir.isEmpty()) return fSaveDir;
    // Until a CSV file has been saved, beside the loaded recording.
    if (!fQPJ.FileName().empty()) return QFileInfo(QString::fromStdString(fQPJ.FileName().string())).absolutePath();
    return fPath_Example;
}

// Play, pause and stop only set the flag and log; the replay timer's ticks do the stepping.
void TMainForm::PlayBtnClick() {
    fPlaying = true;
    Log("Playing...", true);
}

void TMainForm::PauseBtnClick() {
    fPlaying = false;
    Log("Paused.", true);
}

void TMainForm::StopBtnClick() {
    fPlaying = false;
    fTrackBar->setValue(0);
    Log("Stopped.", true);
}

// The track bar is zero-based and the position field one-based, so track value 0 shows as record
// 1.
void TMainForm::TrackBarChange() {
    fDataPositionEdit->setValue(fTrackBar->value() + 1);
    UpdateQPJDataInfo();
}

// Qt sliders and spin boxes emit nothing when given their current value, so these two handlers
// settle after one round.
void TMainForm::DataPositionEditChange() { fTrackBar->setValue(fDataPositionEdit->value() - 1); }

void TMainForm::PlaySpeedEditBoxChange() {
    fPlayTimer->SetInterval(PlayIntervalMs(fPlaySpeedEditBox->value()));
}

// Each wheel event is one step whatever its size: a delta of 120 or 240 both give +1.
void TMainForm::FormMouseWheel(int Delta) {
    // One step per wheel event, whatever its size; the box keeps its limits.
    fPlaySpeedEditBox->stepBy(Delta > 0 ? 1 : -1);
}

void TMainForm::PlaySpeedEditBoxExit() {
    // What was typed counts, limited to the box's range, however the edit ends (Esc too).
    fPlaySpeedEditBox->interpretText();
    // Assigning the value again rewrites a text that does not show it.
    const QString shown = fPlaySpeedEditBox->textFromValue(fPlaySpeedEditBox->value());
    // The value is assigned again only when the visible text does not read as the value's own
    // text, so the box then shows the accepted value.
    if (fPlaySpeedEditBox->cleanText() != shown) fPlaySpeedEditBox->setValue(fPlaySpeedEditBox->value());
}

void TMainForm::CleanBtnClick() { MarkerClear(); }

void TMainForm::WebGMaps1MarkerClick(const QString& MarkerTitle) {
    Pause();
    // Marker titles are one-based record numbers, so "12" selects track value 11; a title that is
    // not a number gives 0 and is ignored.
    const int n = Fnc::StrToIntDef(MarkerTitle.toStdString(), 0);
    if (n >= 1) fTrackBar->setValue(n - 1);
}

void TMainForm::WebGMaps1WebGMapsError() {
    fWebGMapsLaunched = false;
    Log("Google map error...", true);
}

void TMainForm::MonitoringTimerTimer() {
    // -1 means nothing is pending. A wanted value is applied and cleared only when it lies within
    // the track bar's range.
    if (fWantedProgress >= fTrackBar->minimum() && fWantedProgress <= fTrackBar->maximum()) {
        fTrackBar->setValue(fWantedProgress);
        fWantedProgress = -1;
    }
    // Clean is enabled only while the road map has markers.
    fCleanBtn->setEnabled(fRoadMap->MarkerCount() > 0);
}

void TMainForm::SlowTimerTimer() {
    // Once the maps are launched, this timer does nothing until a map error clears the flag.
    if (fWebGMapsLaunched) return;
    // One attempt at a time: a page still loading answers later.
    if (fRoadMap->LaunchState() == ITracerMap::TLaunchState::Loading ||
        fSatelliteMap->LaunchState() == ITracerMap::TLaunchState::Loading)
        return;
    // false routes any failure to the log, not a message box.
    TryGMapLaunch(false);
}

void TMainForm::PlayTimerTimer() {
    if (!fPlaying) return;
    // At the last record, looping clears the road markers and starts again at record 0; otherwise
    // replay stops.
    if (fTrackBar->value() < fTrackBar->maximum()) {
        fTrackBar->setValue(fTrackBar->value() + 1);
    } else if (fLoopCheckBox->isChecked()) {
        MarkerClear();
        fTrackBar->setValue(0);
    } else {
        Stop();
    }
}

void TMainForm::GraphPaintBoxMouseMove(int X, Qt::MouseButtons Buttons) {
    const std::optional<int> wanted =
        DragToRecord(X, fGraphPaintBox->width(), fTrackBar->maximum(), Count(), Buttons.testFlag(Qt::LeftButton));
    // DragToRecord gives no value when the drag should be ignored; otherwise replay pauses and the
    // record waits for the monitoring timer.
    if (!wanted) return;
    Pause();
    fWantedProgress = *wanted;
}

void TMainForm::DravinolLogoImageClick() {
    if (!fLogoUrl.isEmpty()) Fnc::WinRun(fLogoUrl);
}

void TMainForm::LogButtonClick() {
    if (fLogForm == nullptr) return;
    if (fLogForm->isVisible()) {
        fLogForm->hide();
    } else {
        // Each opening centres the log window on this window again.
        fLogForm->SetCentreOn(this);
        fLogForm->show();
    }
}

void TMainForm::UpdateQPJInfo() {
    fVersionEdit->setText(QString::number(fQPJ.Version()));
    fIQFileNameEdit->setText(QString::fromStdString(fQPJ.IQFileName()));
    fIQRateEdit->setText(QString::fromStdString(Fnc::FreqToStr(fQPJ.IQRate(), kFreqDigits)));
    fCenterFreqEdit->setText(QString::fromStdString(Fnc::FreqToStr(fQPJ.CenterFreq(), kFreqDigits)));
    fTrackingCheckBox->setChecked(fQPJ.Tracking());
    fAGCCheckBox->setChecked(fQPJ.AGC());
    const int count = Count();
    {
        // The signals are blocked so that resetting ranges and values runs no handlers on a
        // half-set state; UpdateQPJDataInfo is called once at the end. With no records, the field
        // range is 1..1 and the track range 0..0.
        const QSignalBlocker block(fDataPositionEdit);
        fDataPositionEdit->setRange(1, std::max(count, 1));
        fDataPositionEdit->setValue(1);
    }
    {
        const QSignalBlocker block(fTrackBar);
        fTrackBar->setRange(0, std::max(count - 1, 0));
        fTrackBar->setValue(0);
    }
    // The marker flags only grow, so after a shorter file the extra flags stay false and unused.
    if (fMarkerAdded.size() < static_cast<std::size_t>(count)) fMarkerAdded.resize(static_cast<std::size_t>(count));
    // Road markers of the previous file are cleared along with the flags.
    MarkerClear();
    // The moving marker belongs to the file before; this file's first fix sets its own.
    fSatelliteMap->ClearMarkers();
    UpdateQPJDataInfo();
}

void TMainForm::UpdateQPJDataInfo() {
    const int p = fTrackBar->value();
    // With no records, track value 0 is not below Count(), so every field is cleared and the
    // cursor still moves.
    if (!Loaded() || p < 0 || p >= Count()) {
        // No record to show (a file without records): no values of an earlier file either.
        for (QLineEdit* e : {fDataTimeEdit, fDataDateTimeEdit, fDataGainEdit, fDataPowerEdit, fDataLatitudeEdit,
                             fDataLongitudeEdit, fDataSpeedEdit})
            e->clear();
        fDataAvailableCheckBox->setChecked(false);
        fGraphPaintBox->SetPosition(p);
        return;
    }
    const TQPJFile_Data& d = (*fRecords)[static_cast<std::size_t>(p)];
    fDataTimeEdit->setText(QString::number(d.fdTime));
    fDataGainEdit->setText(QString::number(d.fdGain, 'f', kPositionDecimals) + " dB");
    fDataPowerEdit->setText(QString::number(d.fdPower, 'f', kPositionDecimals) + " dB");
    fDataAvailableCheckBox->setChecked(d.fdAvailable);
    const QString text = QString::fromStdString(d.ToString());
    if (d.fdAvailable) {
        // Each date and time part is zero-padded, so month 3 shows as "03" and milliseconds 7 as
        // "007".
        fDataDateTimeEdit->setText(QStringLiteral("%1/%2/%3, %4:%5:%6.%7")
                                       .arg(Pad(d.fdYear, 4), Pad(d.fdMonth, 2), Pad(d.fdDay, 2), Pad(d.fdHour, 2),
                                            Pad(d.fdMin, 2), Pad(d.fdSec, 2), Pad(d.fdmSec, 3)));
        fDataLatitudeEdit->setText(QString::fromStdString(Fnc::LatitudeToStr(d.fdLatitude)));
        fDataLongitudeEdit->setText(QString::fromStdString(Fnc::LongitudeToStr(d.fdLongitude)));
        fDataSpeedEdit->setText(QString::number(d.fdSpeedKMH, 'f', kSpeedFieldDecimals) + " km/h");
        UpdateWebGMap();
        // A record with a fix hides any tooltip still showing the "not available" hint.
        QToolTip::hideText();
        Log(text, false);
    } else {
        fDataDateTimeEdit->clear();
        fDataLatitudeEdit->clear();
        fDataLongitudeEdit->clear();
        fDataSpeedEdit->clear();
        // The hint is not logged with a hint while a tooltip is still up, but the record's own
        // line is always logged.
        if (!QToolTip::isVisible()) Log("GPS data is not available.", true);
        Log(text, false);
    }
    fGraphPaintBox->SetPosition(p);
}

void TMainForm::UpdateWebGMap() {
    const int p = fTrackBar->value();
    // Maps stay untouched until both are launched and the position is a real record.
    if (!fWebGMapsLaunched || !Loaded() || p < 0 || p >= Count()) return;
    const TQPJFile_Data& d = (*fRecords)[static_cast<std::size_t>(p)];
    if (!d.fdAvailable) return;
    const double lat = d.fdLatitude;
    const double lon = MapLongitude(d.fdLongitude);
    const QString title = QString::number(p + 1);
    // The road map gets one marker per record index, the first time that record is shown with a
    // fix; record index 41 gets the title "42".
    if (static_cast<std::size_t>(p) < fMarkerAdded.size() && !fMarkerAdded[static_cast<std::size_t>(p)]) {
        fRoadMap->AddMarker(title, lat, lon);
        fMarkerAdded[static_cast<std::size_t>(p)] = true;
    }
    fRoadMap->PanTo(lat, lon);
    // The satellite map keeps a single marker that follows the position; it is added only when the
    // map has none.
    if (fSatelliteMap->MarkerCount() > 0)
        fSatelliteMap->MoveMarker(lat, lon);
    else
        fSatelliteMap->AddMarker(title, lat, lon);
    fSatelliteMap->PanTo(lat, lon);
}

}  // namespace qst
