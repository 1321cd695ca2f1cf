// The About box: the program's picture and version, and the maker's web address,
// which opens in the desktop's browser.
#pragma once

#include <QDialog>

#include "QuorelMFC/CQrDeviceModel.h"

class QLabel;

namespace qrex {

class IDesktopServices;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kMakerUrl = "https://www.dravinol.example/";

    CAboutDlg(qr::_QrVer_u version, IDesktopServices& desktop, QWidget* parent = nullptr);

    // "QuorelEx, Version : a.b.c.d", most significant part first.
    static QString VersionText(qr::_QrVer_u version);
    QString ShownVersionText() const;
    QLabel* Picture() const { return m_pPicture; }
    QLabel* Link() const { return m_pLink; }

private:
    IDesktopServices& m_Desktop;
    QLabel* m_pPicture = nullptr;
    QLabel* m_pVersion = nullptr;
    QLabel* m_pLink = nullptr;
};

}  // namespace qrex
