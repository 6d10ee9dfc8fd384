#include "dataio/readers/biff_sheet.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dataio/readers/code_page_text.h"
#include "dataio/readers/reader_fields.h"

namespace qv {

namespace {

enum RecordType : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kBlank = 0x0201,
  kMulBlank = 0x00BE,
  kDimensions = 0x0200,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kBof = 0x0809,
};

constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint16_t kWorksheetSubstream = 0x0010;
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kBiff5 = 0x0500;
constexpr std::uint32_t kMaxColumns = 256;

std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

double F64(std::string_view b, std::size_t at) {
  const std::uint64_t bits =
      static_cast<std::uint64_t>(U32(b, at)) | static_cast<std::uint64_t>(U32(b, at + 4)) << 32;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

struct Record {
  std::uint16_t type = 0;
  std::string_view data;
  std::size_t offset = 0;  // of its header in the stream
};

// The records of the stream from a given offset: a 2-byte type, a 2-byte length and
// that many bytes.
class Records {
 public:
  Records(std::string_view stream, std::size_t at) : stream_(stream), at_(at) {}

  // False at the end of the stream, or (with `damaged` set) when a record runs past it.
  bool Next(Record& r, bool& damaged) {
    damaged = false;
    if (at_ >= stream_.size()) return false;
    if (stream_.size() - at_ < 4 || stream_.size() - at_ - 4 < U16(stream_, at_ + 2)) {
      damaged = true;
      return false;
    }
    const std::size_t length = U16(stream_, at_ + 2);
    r.type = U16(stream_, at_);
    r.offset = at_;
    r.data = stream_.substr(at_ + 4, length);
    at_ += 4 + length;
    return true;
  }

  bool NextIs(std::uint16_t type) const {
    return at_ < stream_.size() && stream_.size() - at_ >= 4 && U16(stream_, at_) == type;
  }

  std::size_t Offset() const { return at_; }

 private:
  std::string_view stream_;
  std::size_t at_;
};

// A record's bytes and those of the CONTINUE records after it, read as one: a text
// whose characters go on in the next part starts that part with a new option byte.
class Parts {
 public:
  explicit Parts(std::string_view first) { parts_.push_back(first); }
  void Add(std::string_view more) { parts_.push_back(more); }

  bool Bytes(std::size_t n, std::string* out = nullptr) {
    while (n > 0) {
      if (!Advance()) return false;
      const std::size_t take = std::min(n, parts_[part_].size() - at_);
      if (out) out->append(parts_[part_].substr(at_, take));
      at_ += take;
      n -= take;
    }
    return true;
  }
  bool Byte(std::uint8_t& v) {
    std::string b;
    if (!Bytes(1, &b)) return false;
    v = static_cast<std::uint8_t>(b[0]);
    return true;
  }
  bool Word(std::uint16_t& v) {
    std::string b;
    if (!Bytes(2, &b)) return false;
    v = U16(b, 0);
    return true;
  }
  bool Long(std::uint32_t& v) {
    std::string b;
    if (!Bytes(4, &b)) return false;
    v = U32(b, 0);
    return true;
  }
  bool AtEnd() {
    while (part_ < parts_.size() && at_ >= parts_[part_].size()) {
      ++part_;
      at_ = 0;
    }
    return part_ >= parts_.size();
  }

  // `count` characters, 2 bytes each when `wide`, else 1 byte each (Latin-1).
  bool Characters(std::size_t count, bool wide, std::string& out) {
    Utf16ToUtf8 utf8(out);
    while (count > 0) {
      if (at_ >= parts_[part_].size()) {
        // The characters go on in the next part, behind its own option byte.
        if (part_ + 1 >= parts_.size()) return false;
        ++part_;
        at_ = 0;
        std::uint8_t options;
        if (!Byte(options)) return false;
        wide = options & 1;
        continue;
      }
      const std::string_view p = parts_[part_];
      if (wide) {
        if (p.size() - at_ < 2) return false;
        utf8.Add(U16(p, at_));
        at_ += 2;
      } else {
        utf8.Add(static_cast<unsigned char>(p[at_]));
        ++at_;
      }
      --count;
    }
    return true;
  }

 private:
  // Moves to the next part when this one is used up; false when none is left.
  bool Advance() {
    while (at_ >= parts_[part_].size()) {
      if (part_ + 1 >= parts_.size()) return false;
      ++part_;
      at_ = 0;
    }
    return true;
  }

  std::vector<std::string_view> parts_;
  std::size_t part_ = 0;
  std::size_t at_ = 0;
};

struct Cell {
  std::uint32_t row;
  std::uint32_t column;
  std::string text;
};

class SheetReader {
 public:
  explicit SheetReader(std::string_view stream) : stream_(stream) {}

  bool Read(ImportGrid& rows, std::string& reason) {
    if (!ReadGlobals()) return Done(reason);
    if (!ReadWorksheet()) return Done(reason);
    return BuildGrid(rows) || Done(reason);
  }

 private:
  bool Done(std::string& reason) {
    reason = reason_;
    return false;
  }
  bool Fail(const std::string& text) {
    if (reason_.empty()) reason_ = text;
    return false;
  }
  std::string At(const Record& r) const {
    return "the record at byte " + std::to_string(r.offset) + " of the workbook";
  }

  // A text of the BIFF8 form: its 2-byte character count, an option byte, the counts of
  // formatting runs and of extra bytes when the options say so, the characters, then
  // the runs and the extra bytes, which are skipped.
  static bool Biff8Text(Parts& p, std::string& out) {
    std::uint16_t count;
    if (!p.Word(count)) return false;
    std::uint8_t options;
    if (!p.Byte(options)) return false;
    std::uint16_t runs = 0;
    std::uint32_t extra = 0;
    if ((options & 0x08) && !p.Word(runs)) return false;
    if ((options & 0x04) && !p.Long(extra)) return false;
    return p.Characters(count, options & 1, out) && p.Bytes(4u * runs) && p.Bytes(extra);
  }

  // A text of the BIFF5 form: a 2-byte count and that many bytes of the code page.
  bool Biff5Text(std::string_view data, std::size_t at, std::string& out) const {
    if (data.size() < at + 2) return false;
    const std::size_t count = U16(data, at);
    if (data.size() - at - 2 < count) return false;
    AppendCodePageText(out, data.substr(at + 2, count), codePage_);
    return true;
  }

  // The text of a LABEL or RSTRING cell.
  bool LabelText(const Record& r, std::string& out) const {
    constexpr std::size_t kAt = 6;
    if (!biff8_) return Biff5Text(r.data, kAt, out);
    if (r.data.size() < kAt) return false;
    Parts p(r.data.substr(kAt));
    return Biff8Text(p, out);
  }

  bool ReadGlobals() {
    Records records(stream_, 0);
    Record r;
    bool damaged = false;
    if (!records.Next(r, damaged) || r.type != kBof || r.data.size() < 4)
      return Fail("its workbook stream does not begin with a BOF record");
    const std::uint16_t version = U16(r.data, 0);
    if (version != kBiff8 && version != kBiff5)
      return Fail("its format (BIFF version 0x" + Hex(version) +
                  ") is not read; save it as .xls of Excel 97-2003");
    if (U16(r.data, 2) != kGlobalsSubstream)
      return Fail("its workbook stream does not begin with the workbook's globals");
    biff8_ = version == kBiff8;
    maxRows_ = biff8_ ? 65536 : 16384;
    while (records.Next(r, damaged)) {
      if (r.type == kEof) return true;
      if (r.type == kCodePage && r.data.size() >= 2) codePage_ = U16(r.data, 0);
      if (r.type == kBoundSheet && r.data.size() >= 6) {
        // The first worksheet: sheet kind 0 (charts and macro sheets are passed over).
        if (!haveSheet_ && static_cast<unsigned char>(r.data[5]) == 0) {
          haveSheet_ = true;
          sheetOffset_ = U32(r.data, 0);
        }
      }
      if (r.type == kSst && biff8_) {
        Parts p(r.data);
        while (records.NextIs(kContinue)) {
          Record c;
          if (!records.Next(c, damaged)) break;
          p.Add(c.data);
        }
        if (!ReadSharedStrings(p, r)) return false;
      }
    }
    if (damaged) return RunsPast(records);
    return Fail("the workbook's globals have no end (EOF record)");
  }

  bool RunsPast(const Records& records) {
    return Fail("the record at byte " + std::to_string(records.Offset()) +
                " of the workbook runs past the end of the stream");
  }

  bool ReadSharedStrings(Parts& p, const Record& r) {
    std::uint32_t total = 0, unique = 0;
    if (!p.Long(total) || !p.Long(unique)) return Fail("its shared string table is cut short");
    std::size_t text = 0;
    for (std::uint32_t i = 0; i < unique && !p.AtEnd(); ++i) {
      // Empty strings take 3 bytes of the file each and far more to hold.
      if (strings_.size() >= static_cast<std::size_t>(kMaxSheetCells))
        return Fail("its shared string table holds more than " + std::to_string(kMaxSheetCells) +
                    " strings; save the sheet as .csv");
      std::string s;
      if (!Biff8Text(p, s))
        return Fail("string " + std::to_string(i + 1) + " of its shared string table (" + At(r) +
                    ") runs past the table");
      text += s.size();
      if (text > kMaxSheetTextBytes) return TooMuchText();
      strings_.push_back(std::move(s));
    }
    return true;
  }

  bool TooMuchText() {
    return Fail("it holds more than " + std::to_string(kMaxSheetTextBytes >> 20) +
                " MB of text; save the sheet as .csv");
  }

  bool ReadWorksheet() {
    if (!haveSheet_) return Fail("it holds no worksheet");
    if (sheetOffset_ >= stream_.size())
      return Fail("its first worksheet starts at byte " + std::to_string(sheetOffset_) +
                  ", beyond the workbook's " + std::to_string(stream_.size()) + " bytes");
    Records records(stream_, sheetOffset_);
    Record r;
    bool damaged = false;
    if (!records.Next(r, damaged) || r.type != kBof || r.data.size() < 4 ||
        U16(r.data, 2) != kWorksheetSubstream)
      return Fail("its first worksheet does not begin with a BOF record");
    int nested = 0;  // substreams inside the sheet (embedded charts)
    while (records.Next(r, damaged)) {
      if (r.type == kBof) ++nested;
      if (r.type == kEof) {
        if (nested-- == 0) return true;
        continue;
      }
      if (nested > 0) continue;
      if (r.type == kString) {
        Parts p(r.data);
        while (records.NextIs(kContinue)) {
          Record c;
          if (!records.Next(c, damaged)) break;
          p.Add(c.data);
        }
        if (!StringResult(r, p)) return false;
        continue;
      }
      if (!ReadCellRecord(r)) return false;
    }
    if (damaged) return RunsPast(records);
    return Fail("its first worksheet has no end (EOF record)");
  }

  // The text result of the last formula whose result is a text.
  bool StringResult(const Record& r, Parts& p) {
    if (!formulaText_) return true;
    formulaText_ = false;
    std::string text;
    if (!(biff8_ ? Biff8Text(p, text) : Biff5Text(r.data, 0, text))) return Short(r, "STRING");
    return Put(r, formulaRow_, formulaColumn_, std::move(text));
  }

  bool ReadCellRecord(const Record& r) {
    const std::string_view d = r.data;
    switch (r.type) {
      case kDimensions:
        return Dimensions(r);
      case kNumber:
        if (d.size() < 14) return Short(r, "NUMBER");
        return Put(r, U16(d, 0), U16(d, 2), NumberToken(F64(d, 6)));
      case kRk:
        if (d.size() < 10) return Short(r, "RK");
        return Put(r, U16(d, 0), U16(d, 2), RkText(U32(d, 6)));
      case kMulRk: {
        if (d.size() < 6) return Short(r, "MULRK");
        const std::uint32_t row = U16(d, 0), first = U16(d, 2);
        const std::size_t count = (d.size() - 6) / 6;
        for (std::size_t k = 0; k < count; ++k)
          if (!Put(r, row, first + static_cast<std::uint32_t>(k), RkText(U32(d, 4 + 6 * k + 2))))
            return false;
        return true;
      }
      case kLabelSst: {
        if (d.size() < 10) return Short(r, "LABELSST");
        const std::uint32_t index = U32(d, 6);
        if (index >= strings_.size())
          return Fail(At(r) + " names shared string " + std::to_string(index + 1) + " of " +
                      std::to_string(strings_.size()));
        return Put(r, U16(d, 0), U16(d, 2), strings_[index]);
      }
      case kLabel:
      case kRString: {
        std::string text;
        if (!LabelText(r, text)) return Short(r, "LABEL");
        return Put(r, U16(d, 0), U16(d, 2), std::move(text));
      }
      case kBoolErr:
        if (d.size() < 8) return Short(r, "BOOLERR");
        // A boolean as 1 or 0; an error value leaves the cell empty.
        return Put(r, U16(d, 0), U16(d, 2),
                   d[7] == 0 ? std::to_string(static_cast<unsigned char>(d[6])) : std::string());
      case kFormula:
        return Formula(r);
      case kBlank:
        if (d.size() < 6) return Short(r, "BLANK");
        return Put(r, U16(d, 0), U16(d, 2), {});
      case kMulBlank: {
        if (d.size() < 6) return Short(r, "MULBLANK");
        const std::uint32_t row = U16(d, 0), first = U16(d, 2);
        const std::size_t count = (d.size() - 6) / 2;
        return count == 0 || Put(r, row, first + static_cast<std::uint32_t>(count - 1), {});
      }
      default:
        return true;
    }
  }

  // The cached result of a formula: a number, or the marks of a text (in the STRING
  // record that follows), a boolean, an error or an empty text.
  bool Formula(const Record& r) {
    const std::string_view d = r.data;
    if (d.size() < 14) return Short(r, "FORMULA");
    const std::uint32_t row = U16(d, 0), column = U16(d, 2);
    if (U16(d, 12) != 0xFFFF) return Put(r, row, column, NumberToken(F64(d, 6)));
    switch (static_cast<unsigned char>(d[6])) {
      case 0:
        formulaRow_ = row;
        formulaColumn_ = column;
        formulaText_ = true;
        return Place(r, row, column);
      case 1:
        return Put(r, row, column, std::to_string(static_cast<unsigned char>(d[8])));
      default:
        return Put(r, row, column, {});
    }
  }

  bool Short(const Record& r, const char* kind) {
    return Fail(At(r) + " (" + kind + ") is cut short");
  }

  // The used range the sheet declares: each bound on its own within the format's sheet.
  bool Dimensions(const Record& r) {
    const std::string_view d = r.data;
    const std::size_t need = biff8_ ? 12 : 8;
    if (d.size() < need) return Short(r, "DIMENSIONS");
    const std::uint32_t lastRow = biff8_ ? U32(d, 4) : U16(d, 2);
    const std::uint32_t lastColumn = U16(d, biff8_ ? 10 : 6);
    if (lastRow > maxRows_)
      return Fail("its first sheet declares " + std::to_string(lastRow) +
                  " rows, more than an .xls sheet holds (" + std::to_string(maxRows_) + ")");
    if (lastColumn > kMaxColumns)
      return Fail("its first sheet declares " + std::to_string(lastColumn) +
                  " columns, more than an .xls sheet holds (" + std::to_string(kMaxColumns) + ")");
    if (static_cast<long long>(lastRow) * lastColumn > kMaxSheetCells) return TooManyCells();
    return true;
  }

  bool TooManyCells() {
    return Fail("its first sheet has more than " + std::to_string(kMaxSheetCells) +
                " cells; save the sheet as .csv");
  }

  // A cell's place: within the format's sheet, and the grid it spans within the limit.
  bool Place(const Record& r, std::uint32_t row, std::uint32_t column) {
    if (row >= maxRows_ || column >= kMaxColumns)
      return Fail(At(r) + " puts a cell at row " + std::to_string(row + 1) + ", column " +
                  std::to_string(column + 1) + ", outside any .xls sheet");
    rowCount_ = std::max(rowCount_, row + 1);
    columnCount_ = std::max(columnCount_, column + 1);
    if (static_cast<long long>(rowCount_) * columnCount_ > kMaxSheetCells) return TooManyCells();
    return true;
  }

  bool Put(const Record& r, std::uint32_t row, std::uint32_t column, std::string text) {
    if (!Place(r, row, column)) return false;
    if (text.empty()) return true;
    text_ += text.size();
    if (text_ > kMaxSheetTextBytes) return TooMuchText();
    // Every cell record of a sound sheet is one cell; more records than the grid has
    // cells can only be repeats.
    if (cells_.size() >= static_cast<std::size_t>(kMaxSheetCells)) return TooManyCells();
    cells_.push_back({row, column, std::move(text)});
    return true;
  }

  bool BuildGrid(ImportGrid& rows) {
    if (cells_.empty()) return true;
    rows.assign(rowCount_, std::vector<std::string>(columnCount_));
    for (Cell& c : cells_) rows[c.row][c.column] = std::move(c.text);
    return true;
  }

  // An RK number: a 30-bit integer or the upper 30 bits of a double, divided by 100
  // when the lowest bit says so.
  static std::string RkText(std::uint32_t rk) {
    const bool hundredths = rk & 1;
    if (rk & 2) {
      const std::int32_t whole = static_cast<std::int32_t>(rk) >> 2;
      if (!hundredths) return std::to_string(whole);
      return NumberToken(whole / 100.0);
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return NumberToken(hundredths ? v / 100.0 : v);
  }

  static std::string Hex(std::uint16_t v) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 3; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
    return s;
  }

  std::string_view stream_;
  std::string reason_;
  bool biff8_ = true;
  std::uint32_t maxRows_ = 65536;
  int codePage_ = 1252;
  bool haveSheet_ = false;
  std::uint32_t sheetOffset_ = 0;
  std::vector<std::string> strings_;
  std::vector<Cell> cells_;
  std::size_t text_ = 0;
  std::uint32_t rowCount_ = 0;
  std::uint32_t columnCount_ = 0;
  std::uint32_t formulaRow_ = 0;
  std::uint32_t formulaColumn_ = 0;
  bool formulaText_ = false;  // a STRING record will give the formula's text
};

}  // namespace

bool ReadBiffFirstSheet(std::string_view stream, ImportGrid& rows, std::string& reason) {
  rows.clear();
  SheetReader reader(stream);
  if (!reader.Read(rows, reason)) {
    rows.clear();
    return false;
  }
  return true;
}

}  // namespace qv
