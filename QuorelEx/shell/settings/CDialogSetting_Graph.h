// The settings dialog's Graph page: the colours of the four graphs. Its controls come
// later; until then it is an empty page whose per-graph apply and revert do nothing.
#pragma once

#include "settings/CSettingPage.h"

namespace qrex {

class CDialogSetting_Graph : public CSettingPage {
    Q_OBJECT
public:
    static constexpr int kGraphs = 4;

    explicit CDialogSetting_Graph(CQuorelExApp& app, QWidget* parent = nullptr);

    virtual void ApplyGraph(int graph) { (void)graph; }
    virtual void RevertGraph(int graph) { (void)graph; }

protected:
    // Every Enter stops at this page.
    bool OnEnterKey(QWidget* focus) override {
        (void)focus;
        return true;
    }
};

}  // namespace qrex
