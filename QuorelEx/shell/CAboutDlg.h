// The About box: the program's version and the maker's web address.
#pragma once

#include <QDialog>

#include "QuorelMFC/CQrDeviceModel.h"

class QLabel;

namespace qrex {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(qr::_QrVer_u version, QWidget* parent = nullptr);

    // "QuorelEx, Version : a.b.c.d", most significant part first.
    static QString VersionText(qr::_QrVer_u version);
    QString ShownVersionText() const;

private:
    QLabel* m_pVersion = nullptr;
};

}  // namespace qrex
