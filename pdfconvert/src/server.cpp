// The library as an in-process server: its registration identities, the
// class factory of `clscpdf`, and the exported entry points.

#include "clscpdfclass.h"

#include <com/server.h>

namespace qelm::kestrin {

namespace {

const com::ComServer& kestrinServer() {
    static const com::ComServer server{
        {LIBID_kestrin, kTypeLibVersion, kTypeLibDescription},
        {com::serverClass<Clscpdf>({CLSID_clscpdf, kProgId, "clscpdf", _clscpdf::iid, "_clscpdf"})},
        "Apartment",
    };
    return server;
}

} // namespace

} // namespace qelm::kestrin

QELM_COM_SERVER(qelm::kestrin::kestrinServer)
