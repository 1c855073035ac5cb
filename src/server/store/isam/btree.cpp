#include "server/store/isam/btree.h"

#include <algorithm>
#include <utility>

namespace kuralim::server {
namespace {

constexpr uint32_t kLowestAddress = 1;
constexpr uint32_t kHighestAddress = 0x7FFFFFFF;
constexpr size_t kAddressSize = 4;
/// A node that holds more than this is not worth merging.
constexpr size_t kMergeLimit = 1017;

bool is_valid_address(uint32_t address) {
    return address >= kLowestAddress && address <= kHighestAddress;
}

/// The number of entries that go left: up to the first that ends at or beyond the middle byte.
size_t split_count(const Node& node) {
    const size_t half = node.used() / 2;
    size_t count = 0;
    for (size_t end = 0; end < half; ++count) {
        end += node.entries[count].stored_size();
    }
    return count;
}

auto position(Node& node, size_t index) {
    return node.entries.begin() + static_cast<ptrdiff_t>(index);
}

}  // namespace

Code btree::remove(const Path& path) {
    btree index;
    RETURN_IF_FAILED(index.open(path, OpenMode::ExclusiveRead));
    index.close();
    return blkfile::remove(path);
}

Code btree::open(const Path& path, OpenMode mode) {
    close();
    return m_nodes.open(path, mode);
}

void btree::close() {
    m_nodes.close();
    m_tree = 0;
    m_cursorTree = kNoTree;
    m_pathAtCursor = false;
}

Code btree::sync(bool changed) {
    if (!changed || is_exclusive(m_nodes.mode())) {
        return Code::Ok;
    }
    m_pathAtCursor = false;
    return m_nodes.reload();
}

Code btree::select(int tree) {
    const int before = m_tree;
    RETURN_IF_FAILED(select_keep(tree));
    if (tree != before) {
        m_cursorTree = kNoTree;
    }
    return Code::Ok;
}

Code btree::select_keep(int tree) {
    if (tree < 0 || tree >= node_file::kTreeCount) {
        return Code::BadTreeNumber;
    }
    m_tree = tree;
    return Code::Ok;
}

Code btree::add_tree(bool duplicates) {
    if (m_nodes.mode() != OpenMode::Exclusive) {
        return Code::IndexReadOnly;
    }
    if (root().address != 0) {
        return Code::TreeExists;
    }
    Node* leaf = nullptr;
    RETURN_IF_FAILED(m_nodes.allocate(0, leaf));
    leaf->entries.push_back({kHighestAddress, {}});
    RETURN_IF_FAILED(m_nodes.write(*leaf));
    return m_nodes.write_root(m_tree, {leaf->address, duplicates, 1});
}

Code btree::drop_tree() {
    if (m_nodes.mode() != OpenMode::Exclusive) {
        return Code::IndexReadOnly;
    }
    if (root().address == 0) {
        return Code::TreeUndefined;
    }
    m_cursorTree = kNoTree;
    return m_nodes.write_root(m_tree, {});
}

std::string btree::comparison_key(std::string_view key, uint32_t address) const {
    std::string result(key);
    if (root().duplicates) {
        std::array<uint8_t, kAddressSize> suffix{};
        StoreBe32(&suffix[0], address);
        result.append(suffix.begin(), suffix.end());
    }
    return result;
}

Code btree::begin_operation() {
    if (m_nodes.trim_cache()) {
        m_pathAtCursor = false;
    }
    if (root().address == 0) {
        return Code::TreeUndefined;
    }
    return root().height >= 1 && root().height <= kMaxHeight ? Code::Ok : Code::NodeReadFailed;
}

// Searching

Code btree::search(Search how, std::string_view key, uint32_t address) {
    const Code code = locate(how, key, address);
    m_cursorTree = kNoTree;
    m_pathAtCursor = false;
    RETURN_IF_FAILED(code);

    const NodeEntry& found = step_at(0).entry();
    if (found.is_sentinel()) {
        return Code::EntryNotFound;
    }
    // In a damaged tree a walk could otherwise go round for ever.
    const size_t suffix = root().duplicates ? kAddressSize : 0;
    if ((how == Search::Next && found.key <= m_cursor.key) || (how == Search::Previous && found.key >= m_cursor.key) ||
        found.key.size() < suffix) {
        return Code::NodeReadFailed;
    }
    m_cursor = found;
    m_cursorKeyLength = found.key.size() - suffix;
    m_cursorTree = m_tree;
    m_pathAtCursor = true;
    return Code::Ok;
}

Code btree::locate(Search how, std::string_view key, uint32_t address) {
    RETURN_IF_FAILED(begin_operation());
    switch (how) {
    case Search::First: return descend_edge(Direction::Forward);
    case Search::Last: RETURN_IF_FAILED(descend_edge(Direction::Backward)); return advance(0, Direction::Backward);
    case Search::Next: return locate_from_cursor(Direction::Forward);
    case Search::Previous: return locate_from_cursor(Direction::Backward);
    case Search::AtLeast:
    case Search::Equal:
    case Search::Below: return locate_by_key(how, key, kLowestAddress);
    case Search::Above:
    case Search::AtMost: return locate_by_key(how, key, kHighestAddress);
    case Search::AtLeastEntry:
    case Search::AboveEntry:
    case Search::EqualEntry:
    case Search::AtMostEntry:
    case Search::BelowEntry: return locate_by_key(how, key, address);
    }
    return Code::BadSearch;
}

Code btree::locate_by_key(Search how, std::string_view key, uint32_t address) {
    if (key.size() > kMaxKeyLength) {
        return Code::BadKeyLength;
    }
    if (!is_valid_address(address)) {
        return Code::BadEntryAddress;
    }
    const std::string wanted = comparison_key(key, address);
    RETURN_IF_FAILED(descend(wanted));
    const std::string& found = step_at(0).entry().key;
    const bool equal = !found.empty() && found == wanted;
    switch (how) {
    case Search::Above:
    case Search::AboveEntry: return equal ? advance(0, Direction::Forward) : Code::Ok;
    case Search::Equal: return found.size() == wanted.size() && found.starts_with(key) ? Code::Ok : Code::EntryNotFound;
    case Search::EqualEntry: return equal && step_at(0).entry().pointer == address ? Code::Ok : Code::EntryNotFound;
    case Search::AtMost:
    case Search::AtMostEntry: return equal ? Code::Ok : advance(0, Direction::Backward);
    case Search::Below:
    case Search::BelowEntry: return advance(0, Direction::Backward);
    default: return Code::Ok;
    }
}

Code btree::locate_from_cursor(Direction direction) {
    if (m_cursorTree != m_tree) {
        return Code::NoCursor;
    }
    if (!m_pathAtCursor) {
        RETURN_IF_FAILED(descend(m_cursor.key));
        if (direction == Direction::Forward && step_at(0).entry().key != m_cursor.key) {
            return Code::Ok;  // The cursor's entry is gone, and this is the one that followed it.
        }
    }
    return advance(0, direction);
}

/// Leads the path to the first entry that is not below `key`. An empty key ranks with the sentinel.
Code btree::descend(std::string_view key) {
    const auto isBelow = [key](const NodeEntry& entry) {
        return !entry.is_sentinel() && (key.empty() || std::string_view(entry.key) < key);
    };
    uint32_t address = root().address;
    for (int level = root_level(); level >= 0; --level) {
        Step& step = step_at(level);
        RETURN_IF_FAILED(m_nodes.read(address, level, step.node));
        const auto found = std::ranges::partition_point(step.node->entries, isBelow);
        if (found == step.node->entries.end()) {
            return Code::NodeReadFailed;  // The parent promised a greater key.
        }
        step.index = static_cast<size_t>(found - step.node->entries.begin());
        address = found->pointer;
    }
    return Code::Ok;
}

Code btree::descend_edge(Direction direction) {
    uint32_t address = root().address;
    for (int level = root_level(); level >= 0; --level) {
        RETURN_IF_FAILED(enter(level, address, direction));
        address = step_at(level).entry().pointer;
    }
    return Code::Ok;
}

/// Puts the path on the entry of a node that a walk in `direction` meets first.
Code btree::enter(int level, uint32_t address, Direction direction) {
    Step& step = step_at(level);
    RETURN_IF_FAILED(m_nodes.read(address, level, step.node));
    step.index = direction == Direction::Forward ? 0 : step.node->entries.size() - 1;
    return Code::Ok;
}

/// Moves the path by one entry at `level`; the levels below are left alone.
Code btree::advance(int level, Direction direction) {
    Step& step = step_at(level);
    if (direction == Direction::Forward ? !step.at_last() : step.index > 0) {
        step.index = direction == Direction::Forward ? step.index + 1 : step.index - 1;
        return Code::Ok;
    }
    if (level == root_level()) {
        return Code::EntryNotFound;
    }
    RETURN_IF_FAILED(advance(level + 1, direction));
    return enter(level, step_at(level + 1).entry().pointer, direction);
}

// Changing

Code btree::begin_change(std::string_view key, uint32_t address) {
    m_pathAtCursor = false;
    RETURN_IF_FAILED(begin_operation());
    if (!may_write(m_nodes.mode())) {
        return Code::IndexReadOnly;
    }
    if (key.size() > kMaxKeyLength || (key.empty() && !root().duplicates)) {
        return Code::BadKeyLength;
    }
    return is_valid_address(address) ? Code::Ok : Code::BadEntryAddress;
}

/// Nodes are changed in the cache before they are written, so after a failure only the file can be believed.
Code btree::end_change(Code code) {
    if (failed(code)) {
        best_effort(m_nodes.reload());
    }
    return code;
}

Code btree::insert(std::string_view key, uint32_t address) {
    RETURN_IF_FAILED(begin_change(key, address));
    NodeEntry entry{address, comparison_key(key, address)};
    RETURN_IF_FAILED(descend(entry.key));
    if (step_at(0).entry().key == entry.key) {
        return Code::EntryExists;
    }
    if (root().height == kMaxHeight && would_outgrow(entry)) {
        return Code::TreeTooHigh;
    }
    return end_change(insert_at(0, std::move(entry)));
}

/// A dry run of the splits that inserting `entry` at the path would cause: do they reach the root?
bool btree::would_outgrow(NodeEntry entry) {
    for (int level = 0; level <= root_level(); ++level) {
        Node trial = *step_at(level).node;
        trial.entries.insert(position(trial, step_at(level).index), entry);
        if (trial.used() <= Node::kCapacity) {
            return false;
        }
        entry = trial.entries[split_count(trial) - 1];
    }
    return true;
}

/// Inserts in front of the path's entry and leaves the path on the new one.
Code btree::insert_at(int level, NodeEntry entry) {
    Node& node = *step_at(level).node;
    node.entries.insert(position(node, step_at(level).index), std::move(entry));
    return node.used() <= Node::kCapacity ? m_nodes.write(node) : split(level);
}

Code btree::split(int level) {
    if (level == root_level()) {
        RETURN_IF_FAILED(add_level());
    }
    Step& step = step_at(level);
    Node& right = *step.node;
    Node* left = nullptr;
    RETURN_IF_FAILED(m_nodes.allocate(level, left));
    const size_t count = split_count(right);
    left->entries.assign(right.entries.begin(), position(right, count));

    // The old node gives up its left half last: until then a failure loses no entry.
    Code code = m_nodes.write(*left);
    if (!failed(code)) {
        code = insert_at(level + 1, {left->address, left->entries.back().key});
    }
    if (failed(code)) {
        best_effort(m_nodes.release(left->address));
        return code;
    }
    right.entries.erase(right.entries.begin(), position(right, count));
    RETURN_IF_FAILED(m_nodes.write(right));

    if (step.index < count) {
        step.node = left;
        return Code::Ok;
    }
    step.index -= count;
    return advance(level + 1, Direction::Forward);
}

Code btree::add_level() {
    const TreeRoot old = root();
    if (old.height == kMaxHeight) {
        return Code::TreeTooHigh;
    }
    Node* top = nullptr;
    RETURN_IF_FAILED(m_nodes.allocate(old.height, top));
    top->entries.push_back({old.address, {}});
    RETURN_IF_FAILED(m_nodes.write(*top));
    step_at(old.height) = {top, 0};
    return m_nodes.write_root(m_tree, {top->address, old.duplicates, static_cast<uint16_t>(old.height + 1)});
}

Code btree::erase(std::string_view key, uint32_t address) {
    RETURN_IF_FAILED(begin_change(key, address));
    RETURN_IF_FAILED(locate_by_key(Search::EqualEntry, key, address));
    return end_change(erase_at(0));
}

Code btree::erase_at(int level) {
    Step& step = step_at(level);
    Node& node = *step.node;
    const bool wasLast = step.at_last();
    node.entries.erase(position(node, step.index));
    if (level == root_level()) {
        return m_nodes.write(node);
    }
    if (node.entries.empty()) {
        RETURN_IF_FAILED(m_nodes.release(node.address));
        return erase_at(level + 1);
    }
    RETURN_IF_FAILED(m_nodes.write(node));
    if (wasLast) {
        RETURN_IF_FAILED(replace_at(level + 1, {node.address, node.entries.back().key}));
    }
    return node.used() > kMergeLimit ? Code::Ok : merge(level);
}

/// Gives the path's entry of an inner node a new key, which may be longer than the old one and split the node.
Code btree::replace_at(int level, NodeEntry entry) {
    Step& step = step_at(level);
    if (step.at_last() && level < root_level()) {
        RETURN_IF_FAILED(replace_at(level + 1, {step.node->address, entry.key}));
    }
    step.node->entries.erase(position(*step.node, step.index));
    return insert_at(level, std::move(entry));
}

/// Joins the path's node with a sibling when they fit in one. The right one of the two lives on, because the
/// parent's entry for it stays true.
Code btree::merge(int level) {
    Step& parent = step_at(level + 1);
    const size_t firstPair = parent.index > 0 ? parent.index - 1 : 0;
    for (size_t pair = firstPair; pair <= parent.index && pair + 1 < parent.node->entries.size(); ++pair) {
        Node* left = nullptr;
        Node* right = nullptr;
        RETURN_IF_FAILED(m_nodes.read(parent.node->entries[pair].pointer, level, left));
        RETURN_IF_FAILED(m_nodes.read(parent.node->entries[pair + 1].pointer, level, right));
        if (left == right) {
            return Code::NodeReadFailed;
        }
        if (left->used() + right->used() <= Node::kCapacity) {
            right->entries.insert(right->entries.begin(), left->entries.begin(), left->entries.end());
            RETURN_IF_FAILED(m_nodes.write(*right));
            RETURN_IF_FAILED(m_nodes.release(left->address));
            parent.index = pair;
            return erase_at(level + 1);
        }
    }
    return Code::Ok;
}

}  // namespace kuralim::server
