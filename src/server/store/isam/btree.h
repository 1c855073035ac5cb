#pragma once

#include "server/store/isam/node_file.h"

#include <string_view>

namespace kuralim::server {

constexpr size_t kMaxKeyLength = 128;

/// The `...Entry` searches compare the caller's record address as well as the key.
enum class Search {
    First = 0,
    Next = 1,
    Last = 2,
    Previous = 3,
    AtLeast = 4,
    Above = 5,
    Equal = 6,
    AtMost = 7,
    Below = 8,
    AtLeastEntry = 9,
    AboveEntry = 10,
    EqualEntry = 11,
    AtMostEntry = 12,
    BelowEntry = 13,
};

/// An index file: up to 256 B+-trees of (key bytes, record address). Operations work on the selected tree.
/// One caller at a time.
class btree {
public:
    static Code create(const Path& path) { return node_file::create(path); }
    /// Deletes the file, but only when it is an index.
    static Code remove(const Path& path);

    Code open(const Path& path, OpenMode mode);
    void close();
    Code commit() { return m_nodes.commit(); }
    /// Catches up with another process when `changed`. Exclusive files have nothing to catch up with.
    Code sync(bool changed);

    /// Selecting another tree drops the cursor.
    Code select(int tree);
    /// Keeps the cursor, which is usable again once its own tree is selected.
    Code select_keep(int tree);
    Code add_tree(bool duplicates);
    /// The tree's nodes are not reused.
    Code drop_tree();

    /// Moves the cursor; a failed search drops it. `Next` and `Previous` go on from an entry that was deleted, too.
    Code search(Search how, std::string_view key = {}, uint32_t address = 0);
    /// The entry that the last successful search found.
    std::string_view found_key() const { return std::string_view(m_cursor.key).substr(0, m_cursorKeyLength); }
    uint32_t found_address() const { return m_cursor.pointer; }

    Code insert(std::string_view key, uint32_t address);
    Code erase(std::string_view key, uint32_t address);

private:
    static constexpr int kMaxHeight = 6;
    static constexpr int kNoTree = -1;

    enum class Direction { Forward, Backward };

    struct Step {
        Node* node = nullptr;
        size_t index = 0;

        NodeEntry& entry() const { return node->entries[index]; }
        bool at_last() const { return index + 1 == node->entries.size(); }
    };

    const TreeRoot& root() const { return m_nodes.root(m_tree); }
    int root_level() const { return root().height - 1; }
    Step& step_at(int level) { return m_path[static_cast<size_t>(level)]; }
    std::string comparison_key(std::string_view key, uint32_t address) const;
    Code begin_operation();
    Code begin_change(std::string_view key, uint32_t address);
    Code end_change(Code code);

    Code locate(Search how, std::string_view key, uint32_t address);
    Code locate_by_key(Search how, std::string_view key, uint32_t address);
    Code locate_from_cursor(Direction direction);
    Code descend(std::string_view key);
    Code descend_edge(Direction direction);
    Code enter(int level, uint32_t address, Direction direction);
    Code advance(int level, Direction direction);

    bool would_outgrow(NodeEntry entry);
    Code insert_at(int level, NodeEntry entry);
    Code split(int level);
    Code add_level();
    Code erase_at(int level);
    Code replace_at(int level, NodeEntry entry);
    Code merge(int level);

    node_file m_nodes;
    int m_tree = 0;
    std::array<Step, kMaxHeight> m_path;
    NodeEntry m_cursor;
    size_t m_cursorKeyLength = 0;
    int m_cursorTree = kNoTree;
    /// The path still leads to the cursor, so stepping needs no descent.
    bool m_pathAtCursor = false;
};

}  // namespace kuralim::server
