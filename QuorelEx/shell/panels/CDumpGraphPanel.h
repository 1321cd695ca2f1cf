// The host window of one of the smaller graphs (power, GPS, I, Q). It forwards the
// mouse to its graph; the power and GPS panels also turn a click on the recorded
// curve or track into a seek of the receiver's playback (see the subclasses).
//
// A panel keeps no state of its own: it reads the application object, and reaches
// the play bar through the main frame's control-bar pane.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/WindowMessages.h"

namespace qrex {

class CQtMessageTarget;
class CQuorelExApp;
class IControlBarPane;

class CDumpGraphPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPower = 1, kGps = 2, kGraphI = 3, kGraphQ = 4;

    // `seekMessage` is 0 for panels that do not seek; `dragReport` the last argument
    // a mouse move hands the graph.
    CDumpGraphPanel(CQuorelExApp& app, int graph, qrplat::UINT seekMessage, int dragReport, QWidget* parent);
    ~CDumpGraphPanel() override;

    int Graph() const { return m_nGraph; }
    qrplat::WndHandle Handle() const;

    // The whole second of a mark time in ms, or nothing when the time is not a number.
    // A negative time counts as 0; a time beyond any file stays beyond it.
    static std::optional<double> MarkSecond(float markMs);

signals:
    // The panel is painted while its graph does not exist yet.
    void firstPaint();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    // The panel's seek, run from its own message.
    virtual void OnGraphSeek() {}

    CQuorelExApp& App() const { return *m_pApp; }
    bool Exists(int g) const;
    void RenderIfShown(int g) const;
    // The play bar, or null while the frame has no control-bar pane.
    IControlBarPane* PlayBarPane() const;
    // The mark time of graph g (item 2 of mark 0) as a whole second within the play
    // file, or nothing.
    std::optional<std::uint32_t> SeekSecond(int g) const;
    // Moves the receiver's playback to s - 1 (at least 0) and shows it on the play bar.
    void SeekReceiver(std::uint32_t second);

private:
    CQuorelExApp* m_pApp;
    int m_nGraph;
    qrplat::UINT m_nSeekMessage;
    int m_nDragReport;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
};

}  // namespace qrex
