#pragma once

#include "server/store/isam/blkfile.h"
#include "server/store/isam/keys.h"

#include <vector>

namespace kuralim::server {

/// The parameter file of a file set: its key descriptors. Key number n lies in slot n - 1 and uses tree n.
class par {
public:
    static Code create(const Path& path, uint16_t recordLength, uint16_t flags);

    /// Reads and validates every descriptor.
    Code open(const Path& path, OpenMode mode);

    /// Every slot, dropped ones included.
    const std::vector<key_descriptor>& keys() const { return m_keys; }

    Code check_key(const key_descriptor& key) const;
    /// Stores the key in the first dropped slot, or in a new one. Needs `OpenMode::Exclusive`.
    Code add_key(key_descriptor key, int& keyNumber);
    Code drop_key(int keyNumber);

private:
    Code load();
    Code write_slot(size_t slot, const key_descriptor& key);

    blkfile m_file;
    uint16_t m_recordLength = 0;
    bool m_variableLength = false;
    std::vector<key_descriptor> m_keys;
};

}  // namespace kuralim::server
