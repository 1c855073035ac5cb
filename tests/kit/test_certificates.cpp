#include "kit/test_certificates.h"

#include <stdexcept>

#include "base/process.h"

namespace kuralim::kit {
namespace {

void RunOpenssl(const std::vector<std::string>& arguments, const Path& output) {
    if (Process::Start("/usr/bin/openssl", arguments, {.output = output})->Wait() != 0) {
        throw std::runtime_error("openssl " + arguments.at(0) + " failed");
    }
}

}  // namespace

TestCertificates::TestCertificates() {
    RunOpenssl(
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
         "/CN=Kuralim test authority", "-keyout", (m_folder / "authority.key").Native(), "-out", Authority().Native()},
        m_folder / "output");
}

TestCertificates::Issued TestCertificates::Issue(const std::string& name, const std::string& names) const {
    const Issued issued{m_folder / Path::FromUtf8(name + ".pem"), m_folder / Path::FromUtf8(name + ".key")};
    const Path request = m_folder / Path::FromUtf8(name + ".csr");
    const Path extensions = m_folder.Put(
        Path::FromUtf8(name + ".ext"),
        Sjis::FromUtf8("subjectAltName=" + names + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"));
    RunOpenssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=" + name,
                "-keyout", issued.key.Native(), "-out", request.Native()},
               m_folder / "output");
    RunOpenssl({"x509", "-req", "-in", request.Native(), "-CA", Authority().Native(), "-CAkey",
                (m_folder / "authority.key").Native(), "-CAcreateserial", "-days", "2", "-extfile", extensions.Native(),
                "-out", issued.certificate.Native()},
               m_folder / "output");
    return issued;
}

}  // namespace kuralim::kit
