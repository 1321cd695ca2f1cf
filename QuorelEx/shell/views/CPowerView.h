// The power view: hosts the power panel, inside which the graph library draws graph 1
// (channel power over time). The graph is set up on the panel's first paint and freed
// with the view; the wheel steps the level axis texts.
#pragma once

#include <QWidget>

#include "panels/CDumpPowerDialog.h"

namespace qrex {

class CQuorelExApp;

class CPowerView : public QWidget {
    Q_OBJECT
public:
    // Graph texts the wheel steps: level axis bottom, top and centre.
    static constexpr int kTextYMin = 2, kTextYMax = 3, kTextYCentre = 7;
    // The panel leaves this much of the view's height free below it.
    static constexpr int kBottomGap = 4;

    explicit CPowerView(CQuorelExApp& app, QWidget* parent = nullptr);
    ~CPowerView() override;

    CDumpPowerDialog& Panel() { return *m_pPanel; }
    void SetUpGraph();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    CQuorelExApp& m_App;
    CDumpPowerDialog* m_pPanel = nullptr;
};

}  // namespace qrex
