// The host window of the live spectrum (graph 0). It forwards the mouse to the graph
// library, steps the graph's texts with the wheel and the arrow keys, applies values
// typed into the value editor, and offers the marker menu.
//
// Every edit changes the working copy `m_DevStatus` and the graph at once; the
// receiver gets the value from a one-shot timer that each further step restarts, so a
// burst of steps sends once. Timers 1-4 serve first-generation receivers, 5-8 second.
#pragma once

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>

#include "CQuorelExApp.h"
#include "DravinGraph/DravinGraphApi.h"
#include "QuorelMFC/DeviceStatus.h"
#include "platform/WindowMessages.h"

class QTimer;

namespace qrex {

class CMainFrame;
class CQtMessageTarget;
class CQuorelExApp;

class CDumpSpectrumDialog : public QWidget {
    Q_OBJECT
public:
    // Graph text ids the panel gives meaning to.
    static constexpr int kTextYMin = 2, kTextYMax = 3, kTextCentre = 4, kTextRecordBW = 6, kTextYCentre = 7,
                         kTextLevel = 9, kTextPreAmp = 10, kTextMarkerFirst = 11, kTextMarkerLast = 14;
    // Marker menu commands, in menu order.
    static constexpr qrplat::UINT ID_PEAK_SEARCH = 32919, ID_MARKER1 = 32921, ID_MARKER2 = 32922,
                                  ID_MARKER3 = 32925, ID_MARKER4 = 32924, ID_HOLD_MAX = 32966,
                                  ID_HOLD_MIN = 32967, ID_CLEAR_HOLD = 32968;
    static constexpr int kQuietMs = 300;
    static constexpr int kQuietPlaybackMs = 900;

    explicit CDumpSpectrumDialog(CQuorelExApp& app, QWidget* parent = nullptr);
    ~CDumpSpectrumDialog() override;

    // Takes the application, the main window and the live settings record.
    void OnInitDialog();
    qrplat::WndHandle Handle() const;

    // The wheel as the view received it; true.
    bool OnMouseWheelEdit(int flags, int zDelta, int x, int y);
    // One step of a text item; only the sign of `step` as a 16-bit value counts.
    void StepFocusedValue(int mode, int index, int step);
    void StepFocusedValue2(int mode, int index, int step);
    // A typed value: dB for items 2, 3 and 9, MHz for item 4.
    void SetFocusedValue(int index, double value);
    void SetFocusedValue2(int index, double value);
    // Second generation: the capture centre, narrowing the IQ rate in LF Normal mode.
    void SetCaptureFreq2(std::int64_t freqHz);
    // A command of the marker menu.
    void OnMarkerCommand(qrplat::UINT id);
    void OnTimer(int id);

    bool IsTimerRunning(int id) const;
    int TimerInterval(int id) const;

    qr::DeviceStatus_t m_DevStatus{};
    CQuorelExApp* m_pApp = nullptr;
    CMainFrame* m_pMainFrame = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

signals:
    // The first paint of a panel whose graph does not exist yet.
    void firstPaint();

private:
    bool GraphExists() const;
    bool SecondGeneration() const;
    void StartTimer(int id, int ms);
    // Read-modify-write of the data record, then a render when rendering is on.
    template <typename F>
    void ChangeDataInfo(F&& change, bool render = true);
    void MoveLevelAxis(double bottomBy, double topBy);
    bool StepLevelAxis(int index, bool up);
    void SetLevelLimit(int index, double value);
    int PlaybackDelay() const;
    // Re-centres the X axis on the working frequency of the mode.
    void RecentreCapture(bool second);
    void RecentrePlay(bool second);
    void RecentreOn(double centreHz, double halfSpanHz);
    void ShowMarkerMenu(const QPoint& at);
    void OnMarker(int k);
    void ToggleHold(bool maxHold);
    void ReloadCapture();
    void ReloadPlay();
    void PostResetAxis();
    void SendTimer1(), SendTimer2(), SendTimer3(), SendTimer4();
    void SendTimer5(), SendTimer6(), SendTimer7(), SendTimer8();

    std::unique_ptr<CQtMessageTarget> m_pTarget;
    std::map<int, QTimer*> m_Timers;
};

template <typename F>
void CDumpSpectrumDialog::ChangeDataInfo(F&& change, bool render) {
    if (!GraphExists()) return;
    const CDravinGraphBinding& graph = m_pApp->Graph();
    GraphDataInfo_t data{};
    if (graph.GetDataInfo(0, &data) != dravin::kGraphTrue) return;
    change(data);
    graph.SetDataInfo(0, &data);
    if (render && m_pApp->m_bRenderEnabled == 1) graph.Render(0, 0.0F);
}

}  // namespace qrex
