// The map page of QuorelEx's map views in a web view: our own page (Leaflet, bundled)
// over tiles from one XYZ template. It loads nothing but its own resources and that
// template's tiles.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWebEngineView>

#include <functional>

#include "IMapPage.h"

namespace qrex {

class CWebMapRequestInterceptor;

class CWebMapPage : public IMapPage {
public:
    static constexpr const char* kPageUrl = "qrc:/quorelex-map/quorelex-map.html";

    explicit CWebMapPage(const QString& tileTemplate);
    ~CWebMapPage() override;

    QWidget* Widget() override { return m_pView; }
    void Navigate() override;
    void InvokePageScript(const QString& name, const QString& text) override;

    bool IsLoaded() const { return m_bLoaded; }
    // Runs a script on the loaded page; the result arrives later on the GUI thread.
    void RunScript(const QString& script, const std::function<void(const QVariant&)>& result = {});
    QWebEngineView* View() const { return m_pView; }
    int BlockedRequests() const;

private:
    void OnLoadFinished(bool ok);

    QString m_strTileTemplate;
    QPointer<QWebEngineView> m_pView;
    CWebMapRequestInterceptor* m_pGuard = nullptr;
    bool m_bLoading = false;
    bool m_bLoaded = false;
    QStringList m_Waiting;  // scripts called before the page had loaded
};

}  // namespace qrex
