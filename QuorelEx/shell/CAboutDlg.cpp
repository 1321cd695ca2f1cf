#include "CAboutDlg.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace qrex {
namespace {

const char* const kMakerUrl = "https://www.dravinol.example/";

}  // namespace

CAboutDlg::CAboutDlg(qr::_QrVer_u version, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About QuorelEx"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("QuorelEx - Quorel receiver control and live display"), this);
    m_pVersion = new QLabel(VersionText(version), this);
    m_pVersion->setObjectName(QStringLiteral("1307"));
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kMakerUrl)), this);
    link->setObjectName(QStringLiteral("1253"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(link, &QLabel::linkActivated, this, [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(title);
    layout->addWidget(m_pVersion);
    layout->addWidget(link);
    layout->addWidget(buttons);
}

QString CAboutDlg::VersionText(qr::_QrVer_u version) {
    return QStringLiteral("QuorelEx, Version : %1.%2.%3.%4")
        .arg(static_cast<unsigned>(version.Major()))
        .arg(static_cast<unsigned>(version.Minor()))
        .arg(static_cast<unsigned>(version.Third()))
        .arg(static_cast<unsigned>(version.Fourth()));
}

QString CAboutDlg::ShownVersionText() const { return m_pVersion->text(); }

}  // namespace qrex
