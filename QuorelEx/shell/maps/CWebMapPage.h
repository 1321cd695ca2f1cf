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

    // To be called before `window` is first shown. A web view draws through the GPU, and
    // the first one inside a window changes that window's native window for one that
    // can take such pictures: the window is destroyed and made again (on X11 under a new
    // id), and a modal box open over it at that moment stays tied to the window that went.
    // A hidden GPU-drawn widget of the same kind, there from the start, has the window
    // made that way at its first show, so it keeps one native window for the whole run.
    static void PrepareWindow(QWidget& window);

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
