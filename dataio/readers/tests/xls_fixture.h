#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Binary workbooks written by the tests, record by record, so that a test can say
// exactly which record is damaged: a BIFF8 workbook stream (globals with the shared
// string table, one worksheet) in a compound file of 512-byte sectors.
namespace qv::testing {

inline void PutU16(std::string& b, std::uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}

inline void PutU32(std::string& b, std::uint32_t v) {
  PutU16(b, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(b, static_cast<std::uint16_t>(v >> 16));
}

inline void PutF64(std::string& b, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof v);
  PutU32(b, static_cast<std::uint32_t>(bits));
  PutU32(b, static_cast<std::uint32_t>(bits >> 32));
}

inline std::string Rec(std::uint16_t type, const std::string& data) {
  std::string r;
  PutU16(r, type);
  PutU16(r, static_cast<std::uint16_t>(data.size()));
  return r + data;
}

// The first bytes of a cell record: row, column, format index 0.
inline std::string CellHead(std::uint16_t row, std::uint16_t column) {
  std::string d;
  PutU16(d, row);
  PutU16(d, column);
  PutU16(d, 0);
  return d;
}

inline std::string NumberRec(std::uint16_t row, std::uint16_t column, double v) {
  std::string d = CellHead(row, column);
  PutF64(d, v);
  return Rec(0x0203, d);
}

inline std::string RkRec(std::uint16_t row, std::uint16_t column, std::uint32_t rk) {
  std::string d = CellHead(row, column);
  PutU32(d, rk);
  return Rec(0x027E, d);
}

inline std::string LabelSstRec(std::uint16_t row, std::uint16_t column, std::uint32_t index) {
  std::string d = CellHead(row, column);
  PutU32(d, index);
  return Rec(0x00FD, d);
}

// A text in BIFF8 form: count, options (0: Latin-1 bytes), characters.
inline std::string Biff8Text(const std::string& latin1) {
  std::string d;
  PutU16(d, static_cast<std::uint16_t>(latin1.size()));
  d.push_back('\0');
  return d + latin1;
}

inline std::string DimensionsRec(std::uint32_t rows, std::uint16_t columns) {
  std::string d;
  PutU32(d, 0);
  PutU32(d, rows);
  PutU16(d, 0);
  PutU16(d, columns);
  PutU16(d, 0);
  return Rec(0x0200, d);
}

inline std::string BofRec(std::uint16_t kind) {
  std::string d;
  PutU16(d, 0x0600);
  PutU16(d, kind);
  PutU16(d, 0);
  PutU16(d, 1997);
  PutU32(d, 0);
  PutU32(d, 0x0600);
  return Rec(0x0809, d);
}

inline std::string EofRec() {
  return Rec(0x000A, {});
}

// A shared string table of Latin-1 strings in one record.
inline std::string SstRecords(const std::vector<std::string>& strings) {
  std::string d;
  PutU32(d, static_cast<std::uint32_t>(strings.size()));
  PutU32(d, static_cast<std::uint32_t>(strings.size()));
  for (const std::string& s : strings) d += Biff8Text(s);
  return Rec(0x00FC, d);
}

// Globals (optionally with the given shared-string records), one worksheet of the given
// records between its BOF and EOF.
inline std::string WorkbookStream(const std::string& sheetRecords,
                                  const std::string& sharedStrings = {}) {
  const auto globals = [&](std::uint32_t sheetAt) {
    std::string boundSheet;
    PutU32(boundSheet, sheetAt);
    boundSheet.push_back('\0');  // visible
    boundSheet.push_back('\0');  // worksheet
    boundSheet.push_back('\6');  // name: 6 Latin-1 characters
    boundSheet.push_back('\0');
    boundSheet += "Sheet1";
    return BofRec(0x0005) + Rec(0x0085, boundSheet) + sharedStrings + EofRec();
  };
  const std::string head = globals(0);
  return globals(static_cast<std::uint32_t>(head.size())) + BofRec(0x0010) + sheetRecords +
         EofRec();
}

// A compound file holding `stream` as "Workbook" in 512-byte sectors: sector 0 the
// allocation table, sector 1 the directory, the stream from sector 2 (padded to the
// 4096 bytes below which a stream would go to the small sectors).
inline std::string CompoundFileOf(std::string stream) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  if (stream.size() < 4096) stream.resize(4096, '\0');
  const std::uint32_t streamSectors = static_cast<std::uint32_t>((stream.size() + 511) / 512);
  std::string header;
  header += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0');
  PutU16(header, 0x003E);
  PutU16(header, 3);
  PutU16(header, 0xFFFE);
  PutU16(header, 9);
  PutU16(header, 6);
  header += std::string(6, '\0');
  PutU32(header, 0);  // directory sectors (none counted in this form)
  PutU32(header, 1);  // allocation sectors
  PutU32(header, 1);  // first directory sector
  PutU32(header, 0);
  PutU32(header, 4096);
  PutU32(header, kEnd);  // small-sector table
  PutU32(header, 0);
  PutU32(header, kEnd);  // further allocation-sector list
  PutU32(header, 0);
  PutU32(header, 0);  // the allocation table is sector 0
  while (header.size() < 512) PutU32(header, kFree);

  std::string fat;
  PutU32(fat, 0xFFFFFFFD);
  PutU32(fat, kEnd);
  for (std::uint32_t s = 0; s < streamSectors; ++s)
    PutU32(fat, s + 1 == streamSectors ? kEnd : 3 + s);
  while (fat.size() < 512) PutU32(fat, kFree);

  const auto entry = [](const std::string& name, std::uint8_t type, std::uint32_t child,
                        std::uint32_t start, std::uint32_t size) {
    std::string e;
    for (char c : name) PutU16(e, static_cast<std::uint8_t>(c));
    e.resize(64, '\0');
    PutU16(e, static_cast<std::uint16_t>(name.empty() ? 0 : 2 * name.size() + 2));
    e.push_back(static_cast<char>(type));
    e.push_back('\1');
    PutU32(e, 0xFFFFFFFF);
    PutU32(e, 0xFFFFFFFF);
    PutU32(e, child);
    e.resize(0x74, '\0');
    PutU32(e, start);
    PutU32(e, size);
    PutU32(e, 0);
    return e;
  };
  std::string directory =
      entry("Root Entry", 5, 1, kEnd, 0) +
      entry("Workbook", 2, 0xFFFFFFFF, 2, static_cast<std::uint32_t>(stream.size())) +
      entry("", 0, 0xFFFFFFFF, 0, 0) + entry("", 0, 0xFFFFFFFF, 0, 0);
  stream.resize(streamSectors * 512, '\0');
  return header + fat + directory + stream;
}

inline std::string WorkbookOf(const std::string& sheetRecords,
                              const std::string& sharedStrings = {}) {
  return CompoundFileOf(WorkbookStream(sheetRecords, sharedStrings));
}

}  // namespace qv::testing
