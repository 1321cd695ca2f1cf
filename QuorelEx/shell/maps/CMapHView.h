// What the two map views share: a page (see IMapPage) requested at most once, and
// only when its site answered the start-up check; script calls are skipped on a page
// that was never requested.
#pragma once

#include <QWidget>

#include <memory>

#include "IMapPage.h"
#include "MapPoint.h"

namespace qrex {

class CQuorelExApp;

class CMapHView : public QWidget {
    Q_OBJECT
public:
    CMapHView(CQuorelExApp& app, std::unique_ptr<IMapPage> page, QWidget* parent = nullptr);
    ~CMapHView() override;

    // Once per view: navigates when the site was reachable. While the start-up check
    // has not answered yet it does nothing; the application calls it again then.
    void OnInitialUpdate();
    // The page's function `name` with `text`; the page's answer is not used.
    void InvokePageScript(const QString& name, const QString& text);

    virtual void ClearMap() = 0;
    virtual void AddRoutePoint(const MapPoint& p) = 0;
    virtual void UpdateCapturePoint(const MapPoint& p) = 0;
    virtual void UpdatePlayPoint(const MapPoint& p) = 0;

    IMapPage& Page() { return *m_pPage; }

    int m_bInitialUpdateDone = 0;
    int m_bNavigated = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The control context's answer for this view's site.
    virtual int Reachable() const = 0;

    CQuorelExApp& m_App;

private:
    std::unique_ptr<IMapPage> m_pPage;
};

}  // namespace qrex
