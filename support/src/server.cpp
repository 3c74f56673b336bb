// The library as an in-process server: its registration identities, the
// class factory of `clsdbole`, and the exported entry points.

#include "clsdboleclass.h"

#include <com/server.h>

namespace qelm::halvik {

namespace {

const com::ComServer& halvikServer() {
    static const com::ComServer server{
        {LIBID_halvik, kTypeLibVersion, kTypeLibDescription},
        {com::serverClass<Clsdbole>({CLSID_clsdbole, kProgId, "clsdbole", _clsdbole::iid, "_clsdbole"})},
        "Apartment",
    };
    return server;
}

} // namespace

} // namespace qelm::halvik

QELM_COM_SERVER(qelm::halvik::halvikServer)
