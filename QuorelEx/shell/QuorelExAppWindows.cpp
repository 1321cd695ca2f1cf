// Window rectangles: read at start, written at exit, and the layout a preset keeps.
#include <QMdiArea>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CQuorelExApp.h"

namespace qrex {
namespace {

const char* const kEdgeNames[4] = {"Left", "Top", "Right", "Bottom"};

// The live views in the order of the rectangles 1..6.
const char* const kViewNames[6] = {"Spectrum", "Power", "Gps", "IQ", "Google Map", "Baidu Map"};

}  // namespace

void CQuorelExApp::LoadWindowPositions() {
    for (int i = 0; i < kWindowRectCount; ++i) {
        const WindowRectDefault& d = WindowRectDefaults(i);
        const QString section = QString::fromLatin1(d.Section);
        const int defaults[4] = {d.Left, d.Top, d.Right, d.Bottom};
        int values[4];
        bool negative = false;
        for (int e = 0; e < 4; ++e) {
            values[e] = static_cast<int>(m_Profile.GetProfileInt(section, QString::fromLatin1(kEdgeNames[e]),
                                                                 static_cast<std::uint32_t>(defaults[e])));
            negative = negative || values[e] < 0;
        }
        const int* use = negative ? defaults : values;
        m_rcWindow[i] = QrRect{use[0], use[1], use[2], use[3]};
    }
    m_bPositionsLoaded = true;
}

void CQuorelExApp::SaveWindowPositions() {
    // A program that never got as far as reading them has nothing to write back.
    if (!m_bPositionsLoaded) return;
    // One unusable rectangle (a window closed minimised) keeps all the stored ones.
    for (const QrRect& r : m_rcWindow) {
        if (r.HasNegative()) return;
    }
    for (int i = 0; i < kWindowRectCount; ++i) {
        const QString section = QString::fromLatin1(WindowRectDefaults(i).Section);
        const int values[4] = {m_rcWindow[i].left, m_rcWindow[i].top, m_rcWindow[i].right, m_rcWindow[i].bottom};
        for (int e = 0; e < 4; ++e) m_Profile.WriteProfileInt(section, QString::fromLatin1(kEdgeNames[e]), values[e]);
    }
}

void CQuorelExApp::GetViewPlacements(QrRect out[8]) {
    for (int i = 0; i < 8; ++i) out[i] = QrRect{};
    if (CMainFrame* main = MainFrame()) out[0] = QrRect::FromQRect(main->geometry());
    for (int v = 0; v < 6; ++v) {
        const LiveViewTemplate* kind = m_Templates.Find(QString::fromLatin1(kViewNames[v]));
        if (kind != nullptr && kind->Frame && kind->Frame->View() != nullptr) {
            out[v + 1] = QrRect::FromQRect(kind->Frame->NormalRect());
        }
    }
}

void CQuorelExApp::SetViewPlacements(const QrRect in[7]) {
    if (CMainFrame* main = MainFrame()) main->setGeometry(in[0].ToQRect());
    const int* shown[6] = {&m_bGraphShown[0], &m_bGraphShown[1],  &m_bGraphShown[2],
                           &m_bGraphShown[3], &m_bGoogleMapShown, &m_bBaiduMapShown};
    for (int v = 0; v < 6; ++v) {
        const LiveViewTemplate* kind = m_Templates.Find(QString::fromLatin1(kViewNames[v]));
        // Views never opened are not created for a layout.
        if (kind == nullptr || !kind->Frame || kind->Frame->View() == nullptr) continue;
        kind->Frame->setGeometry(in[v + 1].ToQRect());
        if (*shown[v] == 1) {
            kind->Frame->showNormal();
        } else {
            kind->Frame->hide();
        }
    }
}

}  // namespace qrex
