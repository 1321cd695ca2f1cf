// The play-folder dialog's folder tree: a plain tree of its own class, so that the
// dialog can give it behaviour without touching other trees.
#pragma once

#include <QTreeWidget>

namespace qrex {

class CTreeFolderListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
};

}  // namespace qrex
