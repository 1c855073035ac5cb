#pragma once

#include "server/store/isam/blkfile.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace kuralim::server {

struct NodeEntry {
    /// The record's address in a leaf, the child's address in an inner node.
    uint32_t pointer = 0;
    /// What is compared: the key and, in a tree with duplicates, the big-endian record address. Empty in the
    /// sentinel, which ends the rightmost node of every level and is greater than every key.
    std::string key;

    static constexpr size_t kOverhead = 6;

    bool is_sentinel() const { return key.empty(); }
    size_t stored_size() const { return key.size() + kOverhead; }
};

struct Node {
    uint32_t address = 0;
    uint16_t level = 0;  ///< 0 is a leaf.
    std::vector<NodeEntry> entries;

    /// Bytes that a node offers its entries.
    static constexpr size_t kCapacity = 2036;

    size_t used() const;
};

struct TreeRoot {
    uint32_t address = 0;  ///< 0: the tree is not defined.
    bool duplicates = false;
    uint16_t height = 0;
};

/// The storage under `btree`: an index file's header, tree table, nodes and free list.
///
/// Writes go straight to the file. Decoded nodes are cached; a pointer to one stays valid until that node is
/// released or `reload` or `trim_cache` drops the cache.
class node_file {
public:
    static constexpr int kTreeCount = 256;

    static Code create(const Path& path);

    Code open(const Path& path, OpenMode mode);
    void close();
    Code commit() { return m_file.commit(); }
    OpenMode mode() const { return m_file.mode(); }

    /// Forgets every cached node and reads the header and the tree table again.
    Code reload();
    /// Drops the cache when it has outgrown its bound, and says whether it did.
    bool trim_cache();

    const TreeRoot& root(int tree) const { return m_roots[static_cast<size_t>(tree)]; }
    Code write_root(int tree, const TreeRoot& root);

    /// The node has at least one entry, in ascending order; anything else on disk is `NodeReadFailed`.
    Code read(uint32_t address, int level, Node*& node);
    Code write(const Node& node);
    /// Gives an empty node, which the caller fills and writes.
    Code allocate(int level, Node*& node);
    Code release(uint32_t address);

private:
    Code take_free_node(uint32_t& address);
    Code append_node(uint32_t& address);
    Code write_header();

    blkfile m_file;
    uint32_t m_growth = 0;
    uint32_t m_firstFree = 0;
    uint32_t m_lastUsed = 0;
    uint32_t m_lastAllocated = 0;
    std::array<TreeRoot, kTreeCount> m_roots;
    std::unordered_map<uint32_t, Node> m_cache;
};

}  // namespace kuralim::server
