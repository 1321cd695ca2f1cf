// The document of the Gps view: it holds no data (the graph keeps what it was
// given); its title is the view kind's.
#pragma once

#include <QString>

namespace qrex {

class CGpsDoc {
public:
    static QString Title();
};

}  // namespace qrex
