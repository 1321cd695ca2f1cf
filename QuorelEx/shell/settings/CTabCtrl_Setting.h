// The tab control of the settings dialog: it owns the five pages, switches them and
// runs reload, apply and revert across them.
#pragma once

#include <QTabWidget>

namespace qrex {

class CDialogSetting_Graph;
class CDialogSetting_Play;
class CDialogSetting_Record;
class CDialogSetting_System;
class CDialogSetting_Viewer;
class CQuorelExApp;

class CTabCtrl_Setting : public QTabWidget {
    Q_OBJECT
public:
    enum Page { kPageCapture = 0, kPagePlay = 1, kPageViewer = 2, kPageSystem = 3, kPageGraph = 4 };

    // Creates the five pages; they show once Init has placed them in their tabs.
    explicit CTabCtrl_Setting(CQuorelExApp& app, QWidget* parent = nullptr);

    // The tabs "Capture" to "Graph" with their pages, the first one current.
    void Init();
    // Shows page `index` with the keyboard focus; the tab follows.
    void SelectPage(int index);
    void ReloadAllPages();
    void ApplyAllPages();
    // Applies the page now shown; an index outside the pages does nothing.
    void ApplyCurrentPage();
    // Every choice goes back to the value last loaded or sent; nothing is sent but
    // what the System and Graph pages' own revert sends.
    void RevertAllPages();

    int m_nCurPage = 0;
    int m_nPageCount = 5;
    CDialogSetting_Record* m_pPageCapture = nullptr;
    CDialogSetting_Play* m_pPagePlay = nullptr;
    CDialogSetting_Viewer* m_pPageViewer = nullptr;
    CDialogSetting_System* m_pPageSystem = nullptr;
    CDialogSetting_Graph* m_pPageGraph = nullptr;

private:
    void OnSelChange(int index);
};

}  // namespace qrex
