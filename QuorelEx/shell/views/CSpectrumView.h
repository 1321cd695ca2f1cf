// The live spectrum view: hosts the spectrum panel, inside which the graph library
// draws graph 0. The graph is set up on the panel's first paint and freed with the
// view; keys on the graph's texts go to the main frame's value entry.
#pragma once

#include <QWidget>

#include "DravinGraph/DravinGraphApi.h"
#include "panels/CDumpSpectrumDialog.h"
#include "settings/ISpectrumSettingsSnapshot.h"

namespace qrex {

class CQuorelExApp;

class CSpectrumView : public QWidget, public ISpectrumSettingsSnapshot {
    Q_OBJECT
public:
    // Key codes the value entry knows.
    // The panel leaves this much of the view's height free below it.
    static constexpr int kBottomGap = 4;
    static constexpr int VK_RETURN = 13, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
                         VK_NUMPAD0 = 96, VK_NUMPAD9 = 105, VK_ADD = 107, VK_SUBTRACT = 109,
                         VK_OEM_PLUS = 187, VK_OEM_MINUS = 189;

    explicit CSpectrumView(CQuorelExApp& app, QWidget* parent = nullptr);
    ~CSpectrumView() override;

    CDumpSpectrumDialog& Panel() { return *m_pPanel; }
    const GraphDataInfo_t& DataInfoCopy() const { return m_DataInfo; }
    void SetUpGraph();
    // A settings page changed a live setting: the panel works from the new record.
    void TakeSettingsSnapshot(const qr::DeviceStatus_t& status) override { m_pPanel->m_DevStatus = status; }

    // The key code of a key press: 0 for keys without one here.
    static int KeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
    // A key pressed in the view: posted to the main frame (true, consumed) or left to
    // the base handling after the Ctrl shortcuts (false).
    bool PreTranslateKey(int qtKey, Qt::KeyboardModifiers modifiers, bool leftShift);
    // Control + left Shift + C on a second-generation receiver: the main frame opens
    // its module-calibration dialog (one modeless dialog, made on first use).
    void OpenModuleCalibration();
    int ModuleCalibrationRequests() const { return m_nCalibrationRequests; }

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void PlacePanel();

    CQuorelExApp& m_App;
    CDumpSpectrumDialog* m_pPanel = nullptr;
    GraphDataInfo_t m_DataInfo{};
    // Which Shift key is down where the platform tells: -1 not known, 0 up, 1 down.
    int m_nLeftShift = -1;
    int m_nCalibrationRequests = 0;
};

}  // namespace qrex
