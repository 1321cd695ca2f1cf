// The GPS view: hosts the GPS panel, inside which the graph library draws graph 2 (the
// track). The graph is set up on the panel's first paint and freed with the view.
#pragma once

#include <QWidget>

#include "panels/CDumpGpsDialog.h"

namespace qrex {

class CQuorelExApp;

class CGpsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBottomGap = 4;

    explicit CGpsView(CQuorelExApp& app, QWidget* parent = nullptr);
    ~CGpsView() override;

    CDumpGpsDialog& Panel() { return *m_pPanel; }
    void SetUpGraph();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    CQuorelExApp& m_App;
    CDumpGpsDialog* m_pPanel = nullptr;
};

}  // namespace qrex
