/*
 * Hosts the page's widget as a child that fills the view, on a dark background. Each show calls
 * OnInitialUpdate. It acts only once the application's map-site check has answered, and navigates
 * only when Reachable returns exactly 1. It then sets m_bNavigated, the flag the derived views
 * test before each script call.
 */
#include "CMapHView.h"

#include <QResizeEvent>

#include "CQuorelExApp.h"

namespace qrex {

CMapHView::CMapHView(CQuorelExApp& app, std::unique_ptr<IMapPage> page, QWidget* parent)
    : QWidget(parent), m_App(app), m_pPage(std::move(page)) {
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x20, 0x24, 0x2a));
    setPalette(p);
    setAutoFillBackground(true);
    // A page may have no widget; resizing and navigation then skip the widget step.
    if (QWidget* w = m_pPage->Widget()) w->setParent(this);
}

CMapHView::~CMapHView() = default;

void CMapHView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    OnInitialUpdate();
}

void CMapHView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Keeps the page widget covering the whole view after each resize.
    if (QWidget* w = m_pPage->Widget()) w->setGeometry(rect());
}

void CMapHView::OnInitialUpdate() {
    if (m_bInitialUpdateDone != 0 || !m_App.MapSitesChecked()) return;
    if (Reachable() == 1) {
        // Set before Navigate, so script calls are allowed from this point on.
        m_bNavigated = 1;
        if (QWidget* w = m_pPage->Widget()) {
            w->setGeometry(rect());
            w->show();
        }
        m_pPage->Navigate();
    }
    // An unreachable site leaves the view blank for the rest of the run.
    m_bInitialUpdateDone = 1;
}

void CMapHView::InvokePageScript(const QString& name, const QString& text) { m_pPage->InvokePageScript(name, text); }

}  // namespace qrex
