// The document of the spectrum view: it holds no data; the live spectrum lives in
// the link object. Its title is the view kind's.
#pragma once

#include <QString>

namespace qrex {

class CSpectrumDoc {
public:
    static QString Title();
};

}  // namespace qrex
