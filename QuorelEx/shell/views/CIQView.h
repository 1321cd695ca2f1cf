// The IQ view: the I panel (graph 3) above the Q panel (graph 4), each given half of
// the view's height less a small gap, by integer halving. Both graphs are set up on
// the first paint and freed with the view.
#pragma once

#include <QWidget>

#include "panels/CDumpIDialog.h"
#include "panels/CDumpQDialog.h"

namespace qrex {

class CQuorelExApp;

class CIQView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBottomGap = 4;
    static constexpr std::int32_t kSamples = 30720;
    // Points shown at first: the narrow bandwidth index shows more of the frame.
    static constexpr std::int32_t kShownNarrow = 3276, kShownWide = 1092;

    explicit CIQView(CQuorelExApp& app, QWidget* parent = nullptr);
    ~CIQView() override;

    CDumpIDialog& IPanel() { return *m_pIPanel; }
    CDumpQDialog& QPanel() { return *m_pQPanel; }
    void SetUpIGraph();
    void SetUpQGraph();
    // Both set-ups, then both graphs drawn where shown.
    void SetUpGraphs();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void SetUpSampleGraph(int g, QWidget* panel);

    CQuorelExApp& m_App;
    CDumpIDialog* m_pIPanel = nullptr;
    CDumpQDialog* m_pQPanel = nullptr;
};

}  // namespace qrex
