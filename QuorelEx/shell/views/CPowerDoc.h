// The document of the Power view: it holds no data (the graph keeps what it was
// given); its title is the view kind's.
#pragma once

#include <QString>

namespace qrex {

class CPowerDoc {
public:
    static QString Title();
};

}  // namespace qrex
