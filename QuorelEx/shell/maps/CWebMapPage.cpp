#include "CWebMapPage.h"

#include <QQuickWidget>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "CWebMapRequestInterceptor.h"
#include "WebMapScript.h"

namespace qrex {
namespace {
// Calls queued while loading; beyond this the oldest give way (a track of hours).
constexpr int kMaxWaitingScripts = 100000;
}  // namespace

void CWebMapPage::PrepareWindow(QWidget& window) {
    // The web view draws through a Qt Quick widget; one that is never shown costs no
    // drawing and no graphics context.
    auto* placeholder = new QQuickWidget(&window);
    placeholder->setObjectName(QStringLiteral("QuorelWebSurface"));
    placeholder->hide();
}

CWebMapPage::CWebMapPage(const QString& tileTemplate) : m_strTileTemplate(tileTemplate), m_pView(new QWebEngineView) {
    m_pGuard = new CWebMapRequestInterceptor(m_pView);
    m_pGuard->SetTileTemplates({m_strTileTemplate});
    QWebEnginePage* page = m_pView->page();
    page->setUrlRequestInterceptor(m_pGuard);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    // The page and its tiles are never written to a cache, in memory or on disk.
    page->profile()->setHttpCacheType(QWebEngineProfile::NoCache);
    QObject::connect(m_pView, &QWebEngineView::loadFinished, m_pView, [this](bool ok) { OnLoadFinished(ok); });
}

CWebMapPage::~CWebMapPage() {
    if (!m_pView) return;
    QObject::disconnect(m_pView, nullptr, nullptr, nullptr);
    // The view is the map view's child by now and goes with it; a view never shown is ours.
    if (m_pView->parent() == nullptr) delete m_pView;
}

void CWebMapPage::Navigate() {
    if (!m_pView || m_bLoading || m_bLoaded) return;
    m_bLoading = true;
    m_pView->load(QUrl(QString::fromLatin1(kPageUrl)));
}

void CWebMapPage::OnLoadFinished(bool ok) {
    if (!m_bLoading) return;
    m_bLoading = false;
    m_bLoaded = ok;
    if (!ok) {
        m_Waiting.clear();
        return;
    }
    RunScript(QStringLiteral("quorelMap.setTiles(%1)").arg(JsStringLiteral(m_strTileTemplate)));
    const QStringList waiting = std::exchange(m_Waiting, {});
    for (const QString& script : waiting) RunScript(script);
}

void CWebMapPage::InvokePageScript(const QString& name, const QString& text) {
    const QString script = JsCallWithText(name, text);
    if (m_bLoaded) {
        RunScript(script);
    } else if (m_bLoading) {
        if (m_Waiting.size() >= kMaxWaitingScripts) m_Waiting.removeFirst();
        m_Waiting.append(script);
    }
}

void CWebMapPage::RunScript(const QString& script, const std::function<void(const QVariant&)>& result) {
    if (!m_pView) return;
    if (result)
        m_pView->page()->runJavaScript(script, result);
    else
        m_pView->page()->runJavaScript(script);
}

int CWebMapPage::BlockedRequests() const { return m_pGuard != nullptr ? m_pGuard->BlockedCount() : 0; }

}  // namespace qrex
