// The document of the Google map view: it holds no data; its title is the view kind's.
#pragma once

#include <QString>

namespace qrex {

class CGoogleMapDoc {
public:
    static QString Title();
};

}  // namespace qrex
