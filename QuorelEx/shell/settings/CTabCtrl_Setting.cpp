/*
 * Creates the five pages as hidden children; Init then adds them as tabs in the order of the Page
 * enum, so a tab index equals its page constant. The page now shown is kept in m_nCurPage, which
 * tab changes and SelectPage set and ApplyCurrentPage dispatches on. Reload, apply and revert call
 * the pages in tab order. The Graph page is applied and reverted one graph at a time, not through
 * ApplyPage or RevertPage.
 */
#include "settings/CTabCtrl_Setting.h"

#include "settings/CDialogSetting_Graph.h"
#include "settings/CDialogSetting_Play.h"
#include "settings/CDialogSetting_Record.h"
#include "settings/CDialogSetting_System.h"
#include "settings/CDialogSetting_Viewer.h"

namespace qrex {

CTabCtrl_Setting::CTabCtrl_Setting(CQuorelExApp& app, QWidget* parent) : QTabWidget(parent) {
    m_pPageCapture = new CDialogSetting_Record(app, this);
    m_pPagePlay = new CDialogSetting_Play(app, this);
    m_pPageViewer = new CDialogSetting_Viewer(app, this);
    m_pPageSystem = new CDialogSetting_System(app, this);
    m_pPageGraph = new CDialogSetting_Graph(app, this);
    for (QWidget* page : std::initializer_list<QWidget*>{m_pPageCapture, m_pPagePlay, m_pPageViewer, m_pPageSystem,
                                                          m_pPageGraph}) {
        page->hide();
    }
}

void CTabCtrl_Setting::Init() {
    addTab(m_pPageCapture, QStringLiteral("Capture"));
    addTab(m_pPagePlay, QStringLiteral("Play"));
    addTab(m_pPageViewer, QStringLiteral("Viewer"));
    addTab(m_pPageSystem, QStringLiteral("System"));
    addTab(m_pPageGraph, QStringLiteral("Graph"));
    // The index is set before currentChanged is connected, so this first selection skips
    // OnSelChange and m_nCurPage is set by hand.
    setCurrentIndex(kPageCapture);
    m_nCurPage = kPageCapture;
    connect(this, &QTabWidget::currentChanged, this, &CTabCtrl_Setting::OnSelChange);
}

void CTabCtrl_Setting::OnSelChange(int index) {
    // An index of -1 comes when no tab is current; it leaves m_nCurPage as it was.
    if (index == m_nCurPage || index < 0) return;
    m_nCurPage = index;
    if (QWidget* page = widget(index)) page->setFocus();
}

void CTabCtrl_Setting::SelectPage(int index) {
    // Out-of-range indices are ignored, so widget(index) below is never null.
    if (index < 0 || index >= count()) return;
    setCurrentIndex(index);
    m_nCurPage = index;
    // The focus moves even when the index was already current, because setCurrentIndex then emits
    // nothing and OnSelChange does not run.
    widget(index)->setFocus();
}

void CTabCtrl_Setting::ReloadAllPages() {
    m_pPageCapture->ReloadPage();
    m_pPagePlay->ReloadPage();
    m_pPageViewer->ReloadPage();
    m_pPageSystem->ReloadPage();
    m_pPageGraph->ReloadPage();
}

void CTabCtrl_Setting::ApplyAllPages() {
    m_pPageCapture->ApplyPage();
    m_pPagePlay->ApplyPage();
    m_pPageViewer->ApplyPage();
    m_pPageSystem->ApplyPage();
    // Each of the kGraphs graphs is applied through the Graph page's own per-graph call.
    for (int g = 0; g < CDialogSetting_Graph::kGraphs; ++g) m_pPageGraph->ApplyGraph(g);
}

void CTabCtrl_Setting::ApplyCurrentPage() {
    switch (m_nCurPage) {
        case kPageCapture:
            m_pPageCapture->ApplyPage();
            break;
        case kPagePlay:
            m_pPagePlay->ApplyPage();
            break;
        case kPageViewer:
            m_pPageViewer->ApplyPage();
            break;
        case kPageSystem:
            m_pPageSystem->ApplyPage();
            break;
        case kPageGraph:
            for (int g = 0; g < CDialogSetting_Graph::kGraphs; ++g) m_pPageGraph->ApplyGraph(g);
            break;
        // An m_nCurPage outside the enum applies nothing.
        default:
            break;
    }
}

void CTabCtrl_Setting::RevertAllPages() {
    m_pPageCapture->RevertPage();
    m_pPagePlay->RevertPage();
    m_pPageViewer->RevertPage();
    m_pPageSystem->RevertPage();
    for (int g = 0; g < CDialogSetting_Graph::kGraphs; ++g) m_pPageGraph->RevertGraph(g);
}

}  // namespace qrex
