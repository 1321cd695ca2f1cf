// The document of the Baidu map view: it holds no data; its title is the view kind's.
#pragma once

#include <QString>

namespace qrex {

class CBaiduMapDoc {
public:
    static QString Title();
};

}  // namespace qrex
