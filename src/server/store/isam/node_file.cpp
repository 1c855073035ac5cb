#include "server/store/isam/node_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kuralim::server {
namespace {

constexpr uint16_t kMagic = 0xBBBB;
constexpr uint32_t kHeaderOffset = 256;
constexpr size_t kHeaderSize = 18;
constexpr size_t kRootSize = 8;
constexpr uint32_t kFirstNode = 4096;
constexpr uint32_t kGrowthStep = 4096;
constexpr uint32_t kNodeSize = 2048;
constexpr uint16_t kFreeLevel = 0xFFFF;
constexpr size_t kMaxCachedNodes = 1024;

// Offsets in the header, in an entry of the tree table, in a node and in a node's entry.
constexpr size_t kGrowthAt = 2, kFirstFreeAt = 6, kLastUsedAt = 10, kLastAllocatedAt = 14;
constexpr size_t kDuplicatesAt = 4, kHeightAt = 6;
constexpr size_t kUsedAt = 4, kLevelAt = 6, kEntriesAt = 12;
constexpr size_t kLengthAt = 4, kKeyAt = 5;

using NodeImage = std::array<uint8_t, kNodeSize>;
using HeaderImage = std::array<uint8_t, kHeaderSize>;

HeaderImage encode_header(uint32_t growth, uint32_t firstFree, uint32_t lastUsed, uint32_t lastAllocated) {
    HeaderImage image{};
    StoreBe16(&image[0], kMagic);
    StoreBe32(&image[kGrowthAt], growth);
    StoreBe32(&image[kFirstFreeAt], firstFree);
    StoreBe32(&image[kLastUsedAt], lastUsed);
    StoreBe32(&image[kLastAllocatedAt], lastAllocated);
    return image;
}

bool follows(const NodeEntry& entry, const NodeEntry& previous) {
    return !previous.is_sentinel() && (entry.is_sentinel() || previous.key < entry.key);
}

bool decode_entries(const NodeImage& image, std::vector<NodeEntry>& entries) {
    const size_t end = kEntriesAt + LoadBe16(&image[kUsedAt]);
    if (end > image.size()) {
        return false;
    }
    for (size_t at = kEntriesAt; at < end;) {
        const size_t size = at + NodeEntry::kOverhead <= end ? image[at + kLengthAt] : 0;
        if (size < NodeEntry::kOverhead || at + size > end || image[at + size - 1] != size) {
            return false;
        }
        const auto* key = reinterpret_cast<const char*>(&image[at + kKeyAt]);
        NodeEntry entry{LoadLe32(&image[at]), std::string(key, size - NodeEntry::kOverhead)};
        if (!entries.empty() && !follows(entry, entries.back())) {
            return false;
        }
        entries.push_back(std::move(entry));
        at += size;
    }
    return !entries.empty();
}

}  // namespace

size_t Node::used() const {
    size_t total = 0;
    for (const NodeEntry& entry : entries) {
        total += entry.stored_size();
    }
    return total;
}

Code node_file::create(const Path& path) {
    Bytes image(kFirstNode);
    std::ranges::copy(encode_header(kGrowthStep, 0, kFirstNode - 1, kFirstNode - 1), image.begin() + kHeaderOffset);
    const Code code = blkfile::create(path, image);
    return code == Code::FileExists ? Code::IndexExists : report_as(Code::IndexCreateFailed, code);
}

Code node_file::open(const Path& path, OpenMode mode) {
    RETURN_IF_FAILED(
        translate_open_failure(m_file.open(path, mode), Code::IndexNotFound, Code::IndexInUse, Code::IndexOpenFailed));
    const Code code = reload();
    if (failed(code)) {
        close();
    }
    return code;
}

void node_file::close() {
    m_cache.clear();
    m_roots = {};
    m_file.close();
}

Code node_file::reload() {
    m_cache.clear();
    std::array<uint8_t, kHeaderSize + kRootSize * kTreeCount> image{};
    RETURN_IF_FAILED(report_as(Code::IndexHeaderReadFailed, m_file.read(kHeaderOffset, image)));
    m_growth = LoadBe32(&image[kGrowthAt]);
    m_firstFree = LoadBe32(&image[kFirstFreeAt]);
    m_lastUsed = LoadBe32(&image[kLastUsedAt]);
    m_lastAllocated = LoadBe32(&image[kLastAllocatedAt]);
    if (LoadBe16(&image[0]) != kMagic || m_growth != kGrowthStep || m_lastUsed < kFirstNode - 1 ||
        m_lastUsed % kNodeSize != kNodeSize - 1 || m_lastAllocated < m_lastUsed) {
        return Code::NotAnIndex;
    }
    size_t at = kHeaderSize;
    for (TreeRoot& root : m_roots) {
        root = {LoadBe32(&image[at]), LoadBe16(&image[at + kDuplicatesAt]) != 0, LoadBe16(&image[at + kHeightAt])};
        at += kRootSize;
    }
    return Code::Ok;
}

bool node_file::trim_cache() {
    if (m_cache.size() <= kMaxCachedNodes) {
        return false;
    }
    m_cache.clear();
    return true;
}

Code node_file::write_root(int tree, const TreeRoot& root) {
    std::array<uint8_t, kRootSize> image{};
    StoreBe32(&image[0], root.address);
    StoreBe16(&image[kDuplicatesAt], root.duplicates ? 1 : 0);
    StoreBe16(&image[kHeightAt], root.height);
    const auto index = static_cast<size_t>(tree);
    const auto offset = static_cast<uint32_t>(kHeaderOffset + kHeaderSize + kRootSize * index);
    RETURN_IF_FAILED(report_as(Code::IndexHeaderWriteFailed, m_file.write(offset, image)));
    m_roots[index] = root;
    return Code::Ok;
}

Code node_file::read(uint32_t address, int level, Node*& node) {
    if (const auto cached = m_cache.find(address); cached != m_cache.end()) {
        node = &cached->second;
        return node->level == level && !node->entries.empty() ? Code::Ok : Code::NodeReadFailed;
    }
    if (address % kNodeSize != 0) {
        return Code::BadNodeAddress;
    }
    NodeImage image;
    Node fresh{address, static_cast<uint16_t>(level), {}};
    if (address < kFirstNode || address > m_lastUsed || failed(m_file.read(address, image)) ||
        LoadBe16(&image[kLevelAt]) != level || !decode_entries(image, fresh.entries)) {
        return Code::NodeReadFailed;
    }
    node = &(m_cache[address] = std::move(fresh));
    return Code::Ok;
}

Code node_file::write(const Node& node) {
    NodeImage image{};
    size_t at = kEntriesAt;
    for (const NodeEntry& entry : node.entries) {
        const size_t size = entry.stored_size();
        if (at + size > image.size()) {
            return Code::NodeWriteFailed;
        }
        StoreLe32(&image[at], entry.pointer);
        image[at + kLengthAt] = image[at + size - 1] = static_cast<uint8_t>(size);
        std::memcpy(&image[at + kKeyAt], entry.key.data(), entry.key.size());
        at += size;
    }
    StoreBe32(&image[0], node.address);
    StoreBe16(&image[kUsedAt], static_cast<uint16_t>(at - kEntriesAt));
    StoreBe16(&image[kLevelAt], node.level);
    return report_as(Code::NodeWriteFailed, m_file.write(node.address, image));
}

Code node_file::allocate(int level, Node*& node) {
    uint32_t address = 0;
    RETURN_IF_FAILED(m_firstFree != 0 ? take_free_node(address) : append_node(address));
    RETURN_IF_FAILED(write_header());
    node = &(m_cache[address] = Node{address, static_cast<uint16_t>(level), {}});
    return Code::Ok;
}

Code node_file::take_free_node(uint32_t& address) {
    if (m_firstFree % kNodeSize != 0) {
        return Code::BadNodeAddress;
    }
    std::array<uint8_t, kEntriesAt> head{};
    RETURN_IF_FAILED(report_as(Code::NodeReadFailed, m_file.read(m_firstFree, head)));
    if (LoadBe16(&head[kLevelAt]) != kFreeLevel || m_firstFree < kFirstNode || m_cache.contains(m_firstFree)) {
        return Code::BadFreeNode;
    }
    address = m_firstFree;
    m_firstFree = LoadBe32(&head[0]);
    return Code::Ok;
}

Code node_file::append_node(uint32_t& address) {
    if (m_lastAllocated > std::numeric_limits<uint32_t>::max() - m_growth) {
        return Code::IndexFull;
    }
    if (m_lastUsed + kNodeSize > m_lastAllocated) {
        RETURN_IF_FAILED(report_as(Code::IndexExtendFailed, m_file.extend_to(m_lastAllocated + m_growth)));
        m_lastAllocated += m_growth;
    }
    address = m_lastUsed + 1;
    m_lastUsed += kNodeSize;
    return Code::Ok;
}

Code node_file::release(uint32_t address) {
    m_cache.erase(address);
    NodeImage image{};
    StoreBe32(&image[0], m_firstFree);
    StoreBe16(&image[kLevelAt], kFreeLevel);
    RETURN_IF_FAILED(report_as(Code::NodeFreeFailed, m_file.write(address, image)));
    m_firstFree = address;
    return write_header();
}

Code node_file::write_header() {
    const HeaderImage image = encode_header(m_growth, m_firstFree, m_lastUsed, m_lastAllocated);
    return report_as(Code::IndexHeaderWriteFailed, m_file.write(kHeaderOffset, image));
}

}  // namespace kuralim::server
