// The object a map page reaches through the web channel: marker clicks and script
// errors come back through it.
#pragma once

#include <QObject>
#include <QString>

namespace qst {

class TTracerMapBridge : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void markerClicked(const QString& title) { emit MarkerClicked(title); }
    void pageError(const QString& message) { emit PageError(message); }

signals:
    void MarkerClicked(const QString& title);
    void PageError(const QString& message);
};

}  // namespace qst
