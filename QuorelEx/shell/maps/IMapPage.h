// What a map view asks of its page: a window, one navigation to the page, and calls
// of the page's named script functions with one text. The web page implements it;
// tests put a recording page in its place.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace qrex {

class IMapPage {
public:
    virtual ~IMapPage() = default;

    // The page's window, which the view shows.
    virtual QWidget* Widget() = 0;
    // Starts loading the page, once: a view navigates only to its one page, and
    // nothing of it is written to a cache.
    virtual void Navigate() = 0;
    // Calls the page's function `name` with `text` as a string; calls made while the
    // page still loads run, in order, once it has loaded. A failing call is silent.
    virtual void InvokePageScript(const QString& name, const QString& text) = 0;
};

// Makes the page of a map view; `baidu` tells the two views apart.
using MapPageFactory = std::function<std::unique_ptr<IMapPage>(bool baidu)>;

}  // namespace qrex
