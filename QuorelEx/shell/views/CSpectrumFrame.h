// The frame of the live spectrum view. Besides what every live-view frame does it
// owns the spectrum's graph-mode commands, the spectrum undo and the automatic range
// adjustment, and on close or minimise puts the level axis back where set-up left it.
#pragma once

#include <QString>

#include <memory>

#include "CCommandMap.h"
#include "CLiveViewFrame.h"

class QTimer;

namespace qrex {

class CQtMessageTarget;
class CSpectrumView;

class CSpectrumFrame : public CLiveViewFrame {
    Q_OBJECT
public:
    static constexpr int kAutoRangeTimer = 1;
    static constexpr int kAutoRangePeriodMs = 3000;

    CSpectrumFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent = nullptr);
    ~CSpectrumFrame() override;

    CSpectrumView* SpectrumView() const { return m_pView; }
    const CCommandMap* Commands() const override { return &m_Commands; }
    void HideView() override;

    void OnSpectrumUndo();
    // One pass of the automatic range (the command, and timer 1 of the frame).
    void OnAutoRange();
    bool IsAutoRangeTimerRunning() const;
    // The wait box's text and key mode as the automatic range last set them.
    const QString& WaitText() const { return m_strWaitText; }

    int m_nAutoRangeStep = 0;
    CQuorelExApp* m_pApp = nullptr;

private:
    void RegisterCommands();
    void EndAutoRange();
    void SetWaitBox(int keyMode, const QString& text);
    void SetLevelAxis(double top);
    std::int32_t RangeFromLevel(double level) const;

    CSpectrumView* m_pView = nullptr;
    CCommandMap m_Commands;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    QTimer* m_pAutoRangeTimer = nullptr;
    QString m_strWaitText;
};

}  // namespace qrex
