#pragma once

#include <string>

#include "kit/places.h"

namespace kuralim::kit {

/// A certificate authority of the test's own, made with the openssl program, and the server certificates it signs.
/// A program trusts it where SSL_CERT_FILE names Authority().
class TestCertificates {
public:
    struct Issued {
        Path certificate;
        Path key;
    };

    TestCertificates();

    Path Authority() const { return m_folder / "authority.pem"; }
    /// For the subject alternative names `names`, such as "IP:127.0.0.1,DNS:mail.example".
    Issued Issue(const std::string& name, const std::string& names) const;

private:
    ScratchFolder m_folder;
};

}  // namespace kuralim::kit
