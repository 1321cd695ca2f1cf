/*
 * Builds a dialog that shows the program picture, a version line made from the given version
 * value, a fixed description and the maker's address as a link. Activating the link hands the
 * address to the injected desktop services instead of letting Qt open it.
 */
#include "CAboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

#include "CControlImages.h"
#include "IDesktopServices.h"

namespace qrex {
namespace {

// The version and link labels take these ids in decimal as their object names, so the version
// label is named "1307".
constexpr int kVersionId = 1307;
constexpr int kLinkId = 1253;
constexpr int kSpacing = 12;

}  // namespace

CAboutDlg::CAboutDlg(qr::_QrVer_u version, IDesktopServices& desktop, QWidget* parent)
    : QDialog(parent), m_Desktop(desktop) {
    setWindowTitle(QStringLiteral("About QuorelEx"));
    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(kSpacing);
    m_pPicture = new QLabel(this);
    m_pPicture->setPixmap(QPixmap::fromImage(CControlImages::Image(CControlImages::kProgramIcon)));
    m_pPicture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_pVersion = new QLabel(VersionText(version), this);
    m_pVersion->setObjectName(QString::number(kVersionId));
    auto* text = new QLabel(QStringLiteral("Quorel receiver control and live display"), this);
    const QString url = QString::fromLatin1(kMakerUrl);
    // The same URL fills both %1 places, so the link's target and its shown text are identical.
    m_pLink = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(url), this);
    m_pLink->setObjectName(QString::number(kLinkId));
    m_pLink->setTextFormat(Qt::RichText);
    m_pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link is opened here, not by the label, so that it goes through the desktop services.
    m_pLink->setOpenExternalLinks(false);
    connect(m_pLink, &QLabel::linkActivated, this,
            [this](const QString& target) { m_Desktop.OpenUrl(target.toStdString()); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The picture spans rows 0 to 2 of column 0, beside the three text rows; the OK row spans both
    // columns below.
    layout->addWidget(m_pPicture, 0, 0, 3, 1);
    layout->addWidget(m_pVersion, 0, 1);
    layout->addWidget(text, 1, 1);
    layout->addWidget(m_pLink, 2, 1);
    layout->addWidget(buttons, 3, 0, 1, 2);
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
