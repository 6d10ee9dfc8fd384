/*
 * Pulls one named stream out of a compound file whose bytes are already in memory. Open checks the
 * header, then loads the allocation table, the directory and the small-sector stream in that
 * order, because each step uses what the one before it loaded. Stream then finds the entry by name
 * and copies its bytes from normal or small sectors, depending on its size. A failing step puts
 * its reason in the caller's string and returns false, which ends the work.
 */
#include "dataio/readers/compound_file.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace qv {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kDirectoryEntryBytes = 128;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Low byte first: 0x34 0x12 gives 0x1234. The casts to unsigned char prevent sign extension of
// bytes from 0x80 up. Nothing is bounds-checked here, so at + 1 must lie inside b.
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t U32(std::string_view b, std::size_t at) {
  // The upper half is widened before the shift; promoted to int, it could overflow.
  return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

struct DirectoryEntry {
  std::string name;  // ASCII letters lower-cased, other characters as '?'
  std::uint8_t type = 0;
  std::uint32_t start = kEndOfChain;
  std::uint64_t size = 0;
};

// Keeps a view of the file, not a copy, so the bytes must outlive the object. Stream needs an Open
// that has returned true.
class Container {
 public:
  explicit Container(std::string_view file) : file_(file) {}

  bool Open(std::string& reason) {
    // Every header offset read below lies under 512, the list of 109 sector numbers from 0x4C
    // ending exactly there, so this one test covers them all.
    if (file_.size() < kHeaderBytes) return Fail(reason, "it is shorter than its header");
    if (std::memcmp(file_.data(), kSignature, sizeof kSignature) != 0)
      return Fail(reason, "it does not begin like one");
    const std::uint16_t shift = U16(file_, 0x1E);
    if (shift != 9 && shift != 12)
      return Fail(reason, "its sector size 2^" + std::to_string(shift) + " is not 512 or 4096");
    if (U16(file_, 0x20) != 6) return Fail(reason, "its small sectors are not 64 bytes");
    sectorBytes_ = std::size_t{1} << shift;
    version4_ = shift == 12;
    // Sector n starts at (n + 1) sector lengths; the first slot holds the header.
    sectorCount_ = file_.size() > sectorBytes_ ? (file_.size() - sectorBytes_) / sectorBytes_ : 0;
    miniCutoff_ = U32(file_, 0x38);
    return ReadFat(reason) && ReadDirectory(reason) && ReadMiniStream(reason);
  }

  // The stream of the first matching entry.
  bool Stream(std::initializer_list<std::string_view> names, std::string& out,
              std::string& reason) {
    // The list's order decides, not the directory's. Entry names were lower-cased when read, while
    // a wanted name is compared as given.
    for (std::string_view wanted : names)
      for (const DirectoryEntry& e : entries_)
        if (e.type == kStreamEntry && e.name == wanted) return ReadStream(e, out, reason);
    std::string list;
    for (std::string_view n : names) list += (list.empty() ? "\"" : ", \"") + std::string(n) + "\"";
    return Fail(reason, "it holds no stream " + list);
  }

 private:
  static bool Fail(std::string& reason, const std::string& text) {
    reason = text;
    return false;
  }

  // Slot 0 is the header, hence the + 1. The caller must have checked n against sectorCount_,
  // since substr throws when its start lies past the end.
  std::string_view Sector(std::uint32_t n) const {
    return file_.substr((static_cast<std::size_t>(n) + 1) * sectorBytes_, sectorBytes_);
  }

  // The sectors of a chain in `table`, each below `limit`; a chain that leaves the
  // table, points past the limit or comes round a second time is damaged.
  std::optional<std::vector<std::uint32_t>> Chain(std::uint32_t start,
                                                  const std::vector<std::uint32_t>& table,
                                                  std::size_t limit, const char* what,
                                                  std::string& reason) const {
    std::vector<std::uint32_t> chain;
    std::vector<bool> seen(table.size(), false);
    // table[s] is the sector after s: start 3 with table[3] = 5 and table[5] = kEndOfChain gives
    // 3, 5. A start of kEndOfChain gives an empty chain, not an error.
    for (std::uint32_t s = start; s != kEndOfChain; s = table[s]) {
      // The table's size guards table[s] and seen[s]; the limit guards the caller's later read of
      // the sector.
      if (s >= table.size() || s >= limit) {
        Fail(reason, std::string("the chain of ") + what + " points to sector " +
                         std::to_string(s) + ", which the file does not hold");
        return std::nullopt;
      }
      if (seen[s]) {
        Fail(reason,
             std::string("the chain of ") + what + " comes back to sector " + std::to_string(s));
        return std::nullopt;
      }
      seen[s] = true;
      chain.push_back(s);
    }
    return chain;
  }

  // Each count of sectors the header gives, on its own: no more than the file holds.
  bool CountFits(std::size_t at, const char* what, std::string& reason) const {
    const std::uint32_t count = U32(file_, at);
    if (count <= sectorCount_) return true;
    return Fail(reason, "it claims " + std::to_string(count) + " " + what + ", more than its " +
                            std::to_string(sectorCount_) + " sectors");
  }

  bool ReadFat(std::string& reason) {
    // Checked before the counts drive any loop, so that fat_ cannot outgrow the file.
    if (!CountFits(0x2C, "allocation sectors", reason) ||
        !CountFits(0x48, "sectors listing allocation sectors", reason) ||
        !CountFits(0x40, "small-sector table sectors", reason))
      return false;
    const std::uint32_t fatSectors = U32(file_, 0x2C);
    std::vector<std::uint32_t> fatIds;
    for (std::size_t i = 0; i < kHeaderFatEntries && fatIds.size() < fatSectors; ++i)
      fatIds.push_back(U32(file_, 0x4C + 4 * i));
    // The allocation sectors beyond the first 109 are listed in their own chain of
    // sectors, each ending in the number of the next.
    std::uint32_t next = U32(file_, 0x44);
    // 127 for 512-byte sectors, 1023 for 4096-byte ones.
    const std::size_t perSector = sectorBytes_ / 4 - 1;
    std::size_t steps = 0;
    while (fatIds.size() < fatSectors) {
      if (next >= sectorCount_ || ++steps > sectorCount_)
        return Fail(reason, "the list of its allocation sectors is damaged");
      const std::string_view s = Sector(next);
      for (std::size_t i = 0; i < perSector && fatIds.size() < fatSectors; ++i)
        fatIds.push_back(U32(s, 4 * i));
      next = U32(s, 4 * perSector);
    }
    fat_.reserve(fatIds.size() * (sectorBytes_ / 4));
    // Joined in list order, so that fat_[n] is the successor of sector n: with 128 entries per
    // 512-byte sector, sector 130 is entry 2 of the second listed allocation sector.
    for (std::uint32_t id : fatIds) {
      if (id >= sectorCount_)
        return Fail(reason, "allocation sector " + std::to_string(id) + " lies beyond the file");
      const std::string_view s = Sector(id);
      for (std::size_t i = 0; i < sectorBytes_ / 4; ++i) fat_.push_back(U32(s, 4 * i));
    }
    return true;
  }

  bool ReadDirectory(std::string& reason) {
    const auto chain = Chain(U32(file_, 0x30), fat_, sectorCount_, "the directory", reason);
    if (!chain) return false;
    for (std::uint32_t s : *chain) {
      const std::string_view sector = Sector(s);
      for (std::size_t at = 0; at + kDirectoryEntryBytes <= sector.size();
           at += kDirectoryEntryBytes) {
        const std::string_view raw = sector.substr(at, kDirectoryEntryBytes);
        DirectoryEntry e;
        // The name: UTF-16 code units, its length in bytes with the closing zero.
        const std::size_t nameBytes = U16(raw, 0x40);
        // The length counts the closing zero, so a name of 4 letters has 10 bytes and the last
        // pass is i = 6. The bound of 64 keeps a damaged length inside the name field.
        for (std::size_t i = 0; i + 2 < nameBytes && i + 1 < 64; i += 2) {
          const std::uint16_t c = U16(raw, i);
          e.name.push_back(c < 128 ? static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c) : '?');
        }
        e.type = static_cast<std::uint8_t>(raw[0x42]);
        e.start = U32(raw, 0x74);
        e.size = U32(raw, 0x78);
        // The upper half of the size is only kept by the 4096-byte form.
        if (version4_) e.size |= static_cast<std::uint64_t>(U32(raw, 0x7C)) << 32;
        entries_.push_back(std::move(e));
      }
    }
    // ReadMiniStream takes entries_[0] as the root without a further test.
    if (entries_.empty() || entries_[0].type != kRootEntry)
      return Fail(reason, "its directory has no root entry");
    return true;
  }

  // Streams below the cutoff live in 64-byte small sectors of the root entry's stream,
  // chained by their own allocation table.
  bool ReadMiniStream(std::string& reason) {
    const DirectoryEntry& root = entries_[0];
    // A file without small streams is valid. miniStream_ and miniFat_ then stay empty, and
    // ReadStream fails if an entry claims small sectors after all.
    if (root.size == 0 || root.start == kEndOfChain || root.start == kFreeSector) return true;
    if (!ReadChainBytes(root.start, root.size, "the small-sector stream", miniStream_, reason))
      return false;
    const std::uint32_t miniFatSectors = U32(file_, 0x40);
    if (miniFatSectors == 0) return true;
    const auto chain =
        Chain(U32(file_, 0x3C), fat_, sectorCount_, "the small-sector table", reason);
    if (!chain) return false;
    for (std::uint32_t s : *chain) {
      const std::string_view sector = Sector(s);
      for (std::size_t i = 0; i + 4 <= sector.size(); i += 4) miniFat_.push_back(U32(sector, i));
    }
    return true;
  }

  bool ReadChainBytes(std::uint32_t start, std::uint64_t size, const char* what, std::string& out,
                      std::string& reason) const {
    const auto chain = Chain(start, fat_, sectorCount_, what, reason);
    if (!chain) return false;
    // Compared before reserve, so a false size cannot claim memory. Three sectors of 512 bytes
    // allow up to 1536 bytes; a size of 1100 is copied as 512 + 512 + 76.
    if (size > static_cast<std::uint64_t>(chain->size()) * sectorBytes_)
      return Fail(reason, std::string(what) + " claims " + std::to_string(size) +
                              " bytes, more than its " + std::to_string(chain->size()) +
                              " sectors hold");
    out.clear();
    out.reserve(static_cast<std::size_t>(size));
    for (std::uint32_t s : *chain) {
      if (out.size() >= size) break;
      out.append(Sector(s).substr(0, static_cast<std::size_t>(size) - out.size()));
    }
    if (out.size() < size) return Fail(reason, std::string(what) + " is cut short");
    return true;
  }

  bool ReadStream(const DirectoryEntry& e, std::string& out, std::string& reason) const {
    // The start sector of an empty stream is not looked at, whatever it holds.
    if (e.size == 0) {
      out.clear();
      return true;
    }
    if (e.size >= miniCutoff_) return ReadChainBytes(e.start, e.size, "the stream", out, reason);
    constexpr std::size_t kMini = 64;
    // The limit rounds up so that a partly filled last small sector counts: 100 bytes give (100 +
    // 63) / 64 = 2. Sector 1 then holds just 36 bytes, which is why the length is tested again
    // after copying.
    const auto chain = Chain(e.start, miniFat_, (miniStream_.size() + kMini - 1) / kMini,
                             "the small stream", reason);
    if (!chain) return false;
    if (e.size > chain->size() * kMini)
      return Fail(reason, "the stream claims " + std::to_string(e.size) +
                              " bytes, more than its small sectors hold");
    out.clear();
    for (std::uint32_t s : *chain) {
      if (out.size() >= e.size) break;
      out.append(std::string_view(miniStream_)
                     .substr(s * kMini, kMini)
                     .substr(0, static_cast<std::size_t>(e.size) - out.size()));
    }
    if (out.size() < e.size) return Fail(reason, "the stream is cut short");
    return true;
  }

  std::string_view file_;
  std::size_t sectorBytes_ = 512;
  // Whole sectors after the header slot: a file of 1512 bytes with 512-byte sectors counts (1512 -
  // 512) / 512 = 1, and the rest cannot be addressed.
  std::size_t sectorCount_ = 0;
  bool version4_ = false;
  std::uint32_t miniCutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<DirectoryEntry> entries_;
  std::string miniStream_;
};

}  // namespace

// The stream is empty whenever false is returned, even if copying had begun. On success the reason
// is left as it was.
bool ReadCompoundStream(std::string_view file, std::initializer_list<std::string_view> names,
                        std::string& stream, std::string& reason) {
  stream.clear();
  Container c(file);
  if (!c.Open(reason) || !c.Stream(names, stream, reason)) {
    stream.clear();
    return false;
  }
  return true;
}

}  // namespace qv
