/*
 * Turns the first sheet of a workbook into a grid of text cells, with the reader chosen by the
 * file's extension. For .xlsx the needed zip entries are unpacked into memory one at a time. The
 * shared strings are gathered first, because sheet cells refer to them by index; then the sheet's
 * entry is looked up and its cells are placed in the grid as the XML streams past. When the .xlsx
 * reader fails, it empties the grid and gives a reason that begins with the file name.
 */
#include "dataio/ui/spreadsheet_sheet.h"

#include <zip.h>

#include <QXmlStreamReader>
#include <memory>
#include <optional>

#include "dataio/readers/xls_sheet.h"
#include "dataio/text_filters.h"

namespace qv {

namespace {

// The archive is only read, so it is closed by discarding, which writes nothing back.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// An entry's bytes, or std::nullopt with the reason.
std::optional<std::string> ReadEntry(zip_t* zip, const std::string& name, std::string& reason) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip, name.c_str(), 0, &st) != 0) {
    reason = "entry " + name + " is missing";
    return std::nullopt;
  }
  // Both sizes must be known before memory is reserved. An entry of 1000 packed bytes may declare
  // at most 200000 bytes, and never more than 64 MiB; the 1 stands in for a packed size of 0.
  if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) ||
      st.size > kMaxXlsxEntryBytes ||
      st.size > kMaxXlsxRatio * std::max<std::uint64_t>(st.comp_size, 1)) {
    reason = "entry " + name + " is too large (" + std::to_string(st.size) + " bytes from " +
             std::to_string(st.comp_size) + "); save it as .xls or .csv";
    return std::nullopt;
  }
  std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen(zip, name.c_str(), 0));
  if (!file) {
    reason = "entry " + name + " cannot be opened";
    return std::nullopt;
  }
  // The declared size is not trusted: never more than it is read.
  std::string bytes(static_cast<std::size_t>(st.size), '\0');
  std::uint64_t got = 0;
  // zip_fread may deliver less than asked for, so it is repeated; an early end or an error leaves
  // got short, which the test after the loop catches.
  while (got < st.size) {
    const zip_int64_t n = zip_fread(file.get(), bytes.data() + got, st.size - got);
    if (n <= 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  char extra;
  // One more read must return 0, the end of the entry. A 1 would mean more data than declared, a
  // negative result a read error.
  if (got != st.size || zip_fread(file.get(), &extra, 1) != 0) {
    reason = "entry " + name + " is damaged";
    return std::nullopt;
  }
  return bytes;
}

// "BC12" -> column 54 (from 0), row 11; false for anything else.
bool CellReference(QStringView ref, int& column, int& row) {
  int c = 0, r = 0, i = 0;
  // Letters count in base 26 with A as 1 and no zero: B is 2, then C gives 2 * 26 + 3 = 55, column
  // 54 from 0.
  while (i < ref.size() && ref[i].isLetter() && i < 3)
    c = c * 26 + (ref[i++].toUpper().unicode() - 'A' + 1);
  if (c == 0) return false;
  const int digitsFrom = i;
  while (i < ref.size() && ref[i].isDigit() && i - digitsFrom < 7)
    r = r * 10 + (ref[i++].unicode() - '0');
  // A fourth letter or an eighth digit ends its loop early and is refused here as a leftover. A
  // missing row number leaves r at 0 and is refused too. The outputs are set only after this test.
  if (i != ref.size() || r == 0) return false;
  column = c - 1;
  row = r - 1;
  return true;
}

std::string XmlError(const std::string& entry, const QXmlStreamReader& xml) {
  return "entry " + entry + ", line " + std::to_string(xml.lineNumber()) + ": " +
         xml.errorString().toStdString();
}

bool SharedStrings(const std::string& xmlText, std::vector<std::string>& strings,
                   std::string& reason) {
  // fromRawData does not copy the bytes, so xmlText has to outlive the reader.
  QXmlStreamReader xml(
      QByteArray::fromRawData(xmlText.data(), static_cast<qsizetype>(xmlText.size())));
  std::string current;
  bool inItem = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"si") {
      inItem = true;
      current.clear();
    } else if (xml.isStartElement() && xml.name() == u"t" && inItem) {
      // A string with mixed formatting is split over several t elements; their texts are joined
      // into one.
      current += xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
    } else if (xml.isEndElement() && xml.name() == u"si") {
      inItem = false;
      // Empty items are stored too, since leaving one out would shift the index of each string
      // after it.
      strings.push_back(current);
    }
  }
  if (xml.hasError()) {
    reason = XmlError("xl/sharedStrings.xml", xml);
    return false;
  }
  return true;
}

// The first sheet's entry through the workbook and its relations; the usual name when
// they do not say.
std::string FirstSheetEntry(zip_t* zip) {
  // The reason is dropped on purpose: the caller reads the entry named here and reports its own
  // failure.
  std::string reason;
  const std::optional<std::string> workbook = ReadEntry(zip, "xl/workbook.xml", reason);
  const std::optional<std::string> rels = ReadEntry(zip, "xl/_rels/workbook.xml.rels", reason);
  if (!workbook || !rels) return "xl/worksheets/sheet1.xml";
  QString id;
  QXmlStreamReader wb(QByteArray::fromStdString(*workbook));
  while (!wb.atEnd() && id.isEmpty()) {
    wb.readNext();
    if (wb.isStartElement() && wb.name() == u"sheet")
      for (const QXmlStreamAttribute& a : wb.attributes())
        if (a.qualifiedName().endsWith(u":id")) id = a.value().toString();
  }
  QXmlStreamReader rel(QByteArray::fromStdString(*rels));
  while (!rel.atEnd() && !id.isEmpty()) {
    rel.readNext();
    if (rel.isStartElement() && rel.name() == u"Relationship" &&
        rel.attributes().value("Id") == id) {
      // A target with a leading slash counts from the root of the archive, where entry names carry
      // no slash; others are relative to xl/, so "worksheets/sheet2.xml" becomes
      // "xl/worksheets/sheet2.xml". One with ".." is not resolved, and the usual name is used.
      QString target = rel.attributes().value("Target").toString();
      if (target.startsWith('/')) return target.mid(1).toStdString();
      if (target.contains("..")) break;
      return "xl/" + target.toStdString();
    }
  }
  return "xl/worksheets/sheet1.xml";
}

}  // namespace

bool ReadXlsxSheet(const std::string& fileName, ImportGrid& rows, std::string& error) {
  rows.clear();
  auto fail = [&](const std::string& reason) {
    rows.clear();
    error = fileName + ": " + reason;
    return false;
  };
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(
      zip_open(fileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!zip) return fail("the file is no readable Excel workbook (.xlsx); save it as .xls or .csv");
  std::string reason;
  std::vector<std::string> strings;
  // A workbook without this entry is accepted; only a cell of type "s" would then fail.
  if (zip_name_locate(zip.get(), "xl/sharedStrings.xml", 0) >= 0) {
    const std::optional<std::string> shared = ReadEntry(zip.get(), "xl/sharedStrings.xml", reason);
    if (!shared || !SharedStrings(*shared, strings, reason)) return fail(reason);
  }
  const std::string entry = FirstSheetEntry(zip.get());
  const std::optional<std::string> sheet = ReadEntry(zip.get(), entry, reason);
  if (!sheet) return fail(reason);

  QXmlStreamReader xml(
      QByteArray::fromRawData(sheet->data(), static_cast<qsizetype>(sheet->size())));
  long long cells = 0;
  int column = -1, row = -1;
  QString type;
  int nextColumn = 0, currentRow = -1;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"row") {
      bool ok = false;
      const int r = xml.attributes().value("r").toInt(&ok);
      // A row without a usable number follows the one before: after r="5" (index 4) comes index 5.
      // Starting at -1 makes the first such row 0.
      currentRow = ok && r >= 1 ? r - 1 : currentRow + 1;
      nextColumn = 0;
      continue;
    }
    if (xml.name() != u"c") continue;
    const QStringView ref = xml.attributes().value("r");
    // A cell may leave out its reference; it then stands right after the previous cell of its row.
    if (ref.isEmpty()) {
      column = nextColumn;
      row = std::max(currentRow, 0);
    } else if (!CellReference(ref, column, row)) {
      return fail("entry " + entry + ", line " + std::to_string(xml.lineNumber()) +
                  ": the cell reference \"" + ref.toString().toStdString() + "\" is no cell");
    }
    nextColumn = column + 1;
    type = xml.attributes().value("t").toString();
    std::string text;
    // Collects the v and t texts up to the end of the cell, so plain values and inline strings
    // both arrive, while a formula's own text is passed over.
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement() && xml.name() == u"c") break;
      if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t"))
        text += xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
    }
    if (type == u"s") {
      // For type "s" the text is an index into the shared strings; with 3 strings, 3 is already
      // out of range.
      const double index = std::strtod(text.c_str(), nullptr);
      if (text.empty() || index < 0 || index >= static_cast<double>(strings.size()))
        return fail("entry " + entry + ", line " + std::to_string(xml.lineNumber()) +
                    ": shared string " + text + " does not exist");
      text = strings[static_cast<std::size_t>(index)];
    }
    // The product needs long long: the largest reference, ZZZ9999999, gives 9999999 * 18278, far
    // beyond int.
    if (static_cast<long long>(row + 1) * (column + 1) > kMaxSheetCells || ++cells > kMaxSheetCells)
      return fail("the first sheet has more than " + std::to_string(kMaxSheetCells) + " cells");
    // Rows and cells are only ever widened, so cells may come in any order; a repeated reference
    // overwrites the earlier text.
    if (row >= static_cast<int>(rows.size())) rows.resize(static_cast<std::size_t>(row) + 1);
    auto& cellsOfRow = rows[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(cellsOfRow.size()))
      cellsOfRow.resize(static_cast<std::size_t>(column) + 1);
    cellsOfRow[static_cast<std::size_t>(column)] = text;
  }
  // atEnd is also true after a parse error, so a broken or cut-off sheet shows itself only here.
  if (xml.hasError()) return fail(XmlError(entry, xml));
  // Every row as wide as the widest.
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  for (auto& r : rows) r.resize(width);
  return true;
}

bool ReadSpreadsheetSheet(const std::string& fileName, ImportGrid& rows, std::string& error) {
  const std::string extension = LowerExtension(fileName);
  if (extension == ".xlsx") return ReadXlsxSheet(fileName, rows, error);
  // Any extension other than .xlsx, or none, goes to the .xls reader.
  return ReadXlsSheet(fileName, rows, error);
}

}  // namespace qv
