// Writes the seed corpus of the policy document fuzzer: each seed's first
// byte chooses the kind of file (bit 0 master, bits 1-2 http, https, ftp or
// socket, bit 3 fetched as "xmlsocket://", bit 4 a local peer, bit 5 served
// from a high port).

#include <string>

#include "SeedFolder.h"

namespace {

const std::string kSeeds[] = {
    "\x01<?xml version=\"1.0\"?><!DOCTYPE cross-domain-policy SYSTEM \"p.dtd\"><cross-domain-policy>"
    "<site-control permitted-cross-domain-policies=\"master-only\"/>"
    "<allow-access-from domain=\"*.a.example\" secure=\"false\"/>"
    "<allow-http-request-headers-from domain=\"*\" headers=\"X-A,X-B*\"/></cross-domain-policy>",
    "\x03\xEF\xBB\xBF<cross-domain-policy><!-- c --><allow-access-from domain=\"[::ffff:1.2.3.4]\" secure=\"true\"/>"
    "<other><x/></other></cross-domain-policy>",
    "\x0F<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"80-90,1020-2000,*\"/><tls-required/>"
    "</cross-domain-policy>",
    std::string("\x2E<cross-domain-policy><allow-access-from domain=\"10.0.0.1\" to-ports=\"1024-65535\"/>"
                "</cross-domain-policy>") + std::string(1, '\0'),
    std::string(1, '\0') + "all, none-this-response,by-ftp-filename,master-only",
    "\x05<cross-domain-policy><site-control permitted-cross-domain-policies=\"by-ftp-filename\"/>"
    "<allow-access-from domain=\"a..b\"/>text</cross-domain-policy>",
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const std::string& seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
